#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/SceneFile.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/SceneFrame.h"
#include "engine/render/StaticLod.h"

using namespace engine;

namespace {

using D = StaticDetail;

// Distances round the thresholds (35 m to the reduced mesh, 60 m to
// nothing), from each state a renderer can be in: inside the band it keeps
// what it drew, past it it switches.
TEST(StaticLodPick, SwitchesOnlyOncePastTheBandRoundEachThreshold) {
  struct Case {
    float distance, reducedAt, hiddenAt;
    bool hasReduced;
    D last, expected;
  };
  const Case cases[] = {
      {30, 35, 60, true, D::Full, D::Full},
      {37, 35, 60, true, D::Full, D::Full},        // inside the band going out
      {38.5f, 35, 60, true, D::Full, D::Reduced},  // past it
      {33, 35, 60, true, D::Reduced, D::Reduced},  // inside the band coming back
      {31.5f, 35, 60, true, D::Reduced, D::Full},
      {62, 35, 60, true, D::Reduced, D::Reduced},
      {66, 35, 60, true, D::Reduced, D::Hidden},
      {57, 35, 60, true, D::Hidden, D::Hidden},
      {54, 35, 60, true, D::Hidden, D::Reduced},
      {20, 35, 60, true, D::Hidden, D::Full},  // a teleport back in
      {500, 35, 60, true, D::Full, D::Hidden},
      {80, 35, 0, false, D::Full, D::Full},  // no reduced mesh, no draw distance
      {80, 35, 0, true, D::Full, D::Reduced},
      {50, 0, 45, false, D::Full, D::Hidden},
      {1e6f, 0, 0, true, D::Full, D::Full},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StaticLod::Pick(c.distance, c.reducedAt, c.hiddenAt, c.hasReduced, c.last), c.expected)
        << c.distance << " m, last " << int(c.last);
}

TEST(StaticLodPick, APlayerSwayingOnAThresholdSeesOneSwitchAtMost) {
  D detail = D::Full;
  int switches = 0;
  for (int frame = 0; frame < 600; ++frame) {
    const float distance = 35 + 2.0f * std::sin(frame * 0.1f);  // two metres either side
    const D next = StaticLod::Pick(distance, 35, 0, true, detail);
    switches += next != detail;
    detail = next;
  }
  EXPECT_LE(switches, 1);
}

TEST(StaticLodDistance, ANarrowViewBringsFarThingsNear) {
  const auto yScale = [](float fov) { return 1.0f / std::tan(glm::radians(fov) * 0.5f); };
  EXPECT_NEAR(StaticLod::EffectiveDistance(100, yScale(StaticLod::kReferenceFov)), 100, 1e-3);
  // The sniper rifle's 12 degrees: 200 m looks like 33 m.
  EXPECT_NEAR(StaticLod::EffectiveDistance(200, yScale(12)), 200 * std::tan(glm::radians(6.0f)) /
                                                                      std::tan(glm::radians(32.5f)),
              1e-2);
  EXPECT_GT(StaticLod::EffectiveDistance(100, yScale(80)), 100) << "sprinting's wider view sees less";
  EXPECT_EQ(StaticLod::EffectiveDistance(40, 0), 40) << "a broken projection keeps the plain distance";
}

TEST(StaticLodBudget, DropsFarthestFirstUntilTheExcessIsGone) {
  std::vector<StaticLod::Candidate> c = {{10, 100, 0}, {50, 100, 1}, {30, 300, 2}, {50, 400, 3}, {20, 100, 4}};
  std::vector<uint32_t> dropped;
  EXPECT_EQ(StaticLod::Drop(c, 450, dropped), 500u);
  EXPECT_EQ(dropped, (std::vector<uint32_t>{3, 1})) << "the two at 50 m, the larger first";
  dropped.clear();
  EXPECT_EQ(StaticLod::Drop(c, 5000, dropped), 1000u) << "all there is, and no more";
  EXPECT_EQ(dropped.size(), 5u);
  dropped.clear();
  EXPECT_EQ(StaticLod::Drop(c, 0, dropped), 0u);
  EXPECT_TRUE(dropped.empty());
}

// A mesh of `triangles` triangles in a 1 m square facing -z.
void WriteStrip(const std::filesystem::path& file, int triangles) {
  std::ofstream out(file);
  const int columns = (triangles + 1) / 2;
  for (int i = 0; i <= columns; ++i) out << "v " << (float(i) / columns - 0.5f) << " -0.5 0\nv " << (float(i) / columns - 0.5f) << " 0.5 0\n";
  for (int t = 0; t < triangles; ++t) {
    const int i = t / 2;
    const int a = 2 * i + 1, b = a + 1, c = a + 2, d = a + 3;
    if (t % 2 == 0) out << "f " << a << " " << c << " " << b << "\n";
    else out << "f " << b << " " << c << " " << d << "\n";
  }
}

class StaticDetailFrames : public ::testing::Test, protected rendertest::FrameSetup {
 protected:
  StaticDetailFrames() : FrameSetup("lod") {}
  Camera* camera = nullptr;

  void SetUp() override {
    std::filesystem::create_directories(content.path / "meshes");
    WriteStrip(content.path / "meshes" / "Fine.obj", 200);
    WriteStrip(content.path / "meshes" / "Coarse.obj", 20);
    Start(R"({ "materials": { "Paint": { "color": "#808080" } } })");
    Node* cam = world->Add("Camera");
    camera = cam->AddComponent<Camera>();
    camera->fieldOfView = StaticLod::kReferenceFov;
    camera->farClipPlane = 1000;
  }
  // A renderer `z` metres in front of the camera (at the origin, looking +z).
  MeshRenderer* Detail(float z, float lodDistance, float drawDistance, const char* lodMesh = "Coarse") {
    Node* n = world->Add("Detail " + std::to_string(int(z)));
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = "Fine";
    r->material = "Paint";
    r->lodMesh = lodDistance > 0 ? lodMesh : "";
    r->lodDistance = lodDistance;
    r->drawDistance = drawDistance;
    n->SetPosition({0, 0, z});
    return r;
  }
  std::vector<size_t> DrawnTriangles() {
    std::vector<size_t> t;
    for (const MeshBatch& b : frame.batches)
      for (uint32_t i = 0; i < b.instanceCount; ++i) t.push_back(b.mesh->triangleCount());
    return t;
  }
  size_t Sum(const std::vector<size_t>& v) {
    size_t s = 0;
    for (size_t x : v) s += x;
    return s;
  }
};

TEST_F(StaticDetailFrames, FarDetailDrawsCoarseTheScopeBringsItBackAndTheShadowKeepsItFull) {
  MeshRenderer* r = Detail(60, 35, 0);
  builder->Build(*world->scene, 1, frame);
  EXPECT_EQ(DrawnTriangles(), std::vector<size_t>{20});
  EXPECT_EQ(frame.triangles, 20u);
  EXPECT_EQ(r->lastDetail(), StaticDetail::Reduced);
  ASSERT_EQ(frame.shadow.casters.size(), 1u);
  EXPECT_EQ(frame.shadow.casters[0].mesh->triangleCount(), 200u) << "the kept shadow map draws the full mesh";

  camera->fieldOfView = 12;  // the scope: 60 m looks like 10
  builder->Build(*world->scene, 1, frame);
  EXPECT_EQ(DrawnTriangles(), std::vector<size_t>{200});
  EXPECT_EQ(r->lastDetail(), StaticDetail::Full);
}

TEST_F(StaticDetailFrames, PastItsDrawDistanceNothingIsDrawnAndLowGivesDetailUpSooner) {
  Detail(40, 0, 45);
  Detail(100, 0, 45);
  builder->Build(*world->scene, 1, frame);
  EXPECT_EQ(DrawnTriangles(), std::vector<size_t>{200});
  EXPECT_EQ(frame.distant, 1);

  const RenderQuality low = RenderQuality::For(GraphicsPreset::Low);
  ASSERT_LT(low.detailDistance, 40.0f / (45 * (1 + StaticLod::kBand))) << "Low's share hides the one at 40 m";
  builder->SetDetailLimits(0, low.detailDistance);
  builder->Build(*world->scene, 1, frame);
  EXPECT_TRUE(frame.batches.empty());
  EXPECT_EQ(frame.distant, 2);
}

// Four pieces of detail at 40..85 m (a draw distance of 100 m) and a shell
// with none: over budget the farthest detail goes first, the shell never,
// nor detail within half its draw distance, and the frame's count is what is
// drawn.
TEST_F(StaticDetailFrames, OverBudgetTheFarthestDetailGoesFirstAndTheShellsNever) {
  for (float z : {40.0f, 55.0f, 70.0f, 85.0f}) Detail(z, 0, 100);
  MeshRenderer* shell = Detail(90, 0, 0);
  struct Case {
    size_t budget;
    std::vector<size_t> drawnAtZ;  // which stay, by distance
  };
  const Case cases[] = {
      {0, {40, 55, 70, 85, 90}},     // no budget
      {1000, {40, 55, 70, 85, 90}},  // under it
      {800, {40, 55, 70, 90}},       // 1000 - 800 = 200: the farthest goes
      {700, {40, 55, 90}},           // 300: two of 200 go
      {500, {40, 90}},
      {1, {40, 90}},  // the shell stays however small the budget, and so does the near detail
  };
  for (const Case& c : cases) {
    builder->SetDetailLimits(c.budget, 1);
    builder->Build(*world->scene, 1, frame);
    std::vector<size_t> at;
    for (const InstanceData& i : frame.instances) at.push_back(size_t(std::lround(i.model[3][2])));
    std::sort(at.begin(), at.end());
    EXPECT_EQ(at, c.drawnAtZ) << "budget " << c.budget;
    EXPECT_EQ(frame.triangles, Sum(DrawnTriangles())) << "the count is what is drawn";
    EXPECT_EQ(frame.dropped, int(5 - c.drawnAtZ.size()));
  }
  EXPECT_EQ(shell->lastDetail(), StaticDetail::Full);
}

TEST_F(StaticDetailFrames, BadDetailFieldsAreNamedAndPutBackToTheirDefaults) {
  rendertest::LogCapture log(LogLevel::Warning);
  // Loaded as the game loads its props: fields first, then the renderer wakes.
  std::ofstream(content.path / "bad.json") << R"({ "nodes": [ { "name": "Props", "children": [
      { "name": "Crate", "components": [ { "type": "MeshRenderer", "mesh": "Fine", "material": "Paint",
          "lodDistance": -4, "drawDistance": -1 } ] },
      { "name": "Drum", "components": [ { "type": "MeshRenderer", "mesh": "Fine", "material": "Paint",
          "lodMesh": "Missing", "lodDistance": 20 } ] } ] } ] })";
  SceneFileError error;
  ASSERT_TRUE(InstantiatePrefab(content.path / "bad.json", *world->scene, nullptr, &error)) << error.ToString();
  auto* crate = world->scene->FindByName("Crate")->GetComponent<MeshRenderer>();
  EXPECT_TRUE(log.Has(LogLevel::Warning, "/Props/Crate: lodDistance must be a distance of 0 or more metres"));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "/Props/Crate: drawDistance must be a distance"));
  EXPECT_EQ(crate->lodDistance, 0);
  EXPECT_EQ(crate->drawDistance, 0);

  // A lower-detail mesh that is not there: the full one is drawn at every
  // distance, not a stand-in box.
  world->scene->FindByName("Drum")->SetPosition({0, 0, 80});
  builder->Build(*world->scene, 1, frame);
  builder->Build(*world->scene, 1, frame);
  EXPECT_EQ(log.Count("/Props/Drum: lodMesh \"Missing\" cannot be loaded"), 1);
  EXPECT_EQ(Sum(DrawnTriangles()), 400u);
}

}  // namespace
