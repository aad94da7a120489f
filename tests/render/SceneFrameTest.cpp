#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/SceneFrame.h"

using namespace engine;

namespace {

class SceneFrames : public ::testing::Test, protected rendertest::FrameSetup {
 protected:
  SceneFrames() : FrameSetup("frames") {}
  Camera* camera = nullptr;

  void SetUp() override {
    Start(R"({ "materials": { "Materials/Concrete": { "color": "#808080" }, "Glass": { "color": "#FFFFFF40", "transparent": true } } })");
    Node* cam = world->Add("Camera");
    camera = cam->AddComponent<Camera>();
    cam->SetPosition({0, 0, -20});
  }
  MeshRenderer* Prop(const char* mesh, const char* material, Vec3 at) {
    Node* n = world->Add("Prop");
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material = material;
    n->SetPosition(at);
    return r;
  }
};

TEST_F(SceneFrames, SameMeshAndMaterialShareOneInstancedBatchOpaqueFirst) {
  for (int i = 0; i < 300; ++i) Prop("Primitives/Cube", "Materials/Concrete", {float(i % 20) - 10, float(i / 20) - 7, 0});
  for (int i = 0; i < 50; ++i) Prop("Sphere", "Concrete", {float(i % 10) - 5, 2, 5});  // bare name finds the entry
  Prop("Box", "Glass", {0, 0, -5});
  builder->Build(*world->scene, 1, frame);
  ASSERT_EQ(frame.passes.size(), 1u);
  ASSERT_EQ(frame.batches.size(), 3u);
  EXPECT_EQ(frame.batches[0].instanceCount + frame.batches[1].instanceCount, 350u);
  EXPECT_FALSE(frame.batches[0].material->transparent);
  EXPECT_TRUE(frame.batches[2].material->transparent) << "transparent batches come last";
  EXPECT_EQ(frame.instances.size(), 351u);
  EXPECT_EQ(frame.drawCalls, 3 + 1) << "three batches and the sky";
}

// A point light is summed only for what it reaches: the props within its
// range get their own batch naming it, the rest keep one batch without it,
// and the preset's cap on lights per object holds however many reach.
TEST_F(SceneFrames, LightsAreHandedOnlyToTheBatchesTheyReach) {
  for (int i = 0; i < 10; ++i) Prop("Box", "Materials/Concrete", {float(i) * 3 - 15, 0, 0});
  auto addLight = [&](Vec3 at, float range) {
    Node* n = world->Add("Lamp");
    auto* l = n->AddComponent<Light>();
    l->type = LightType::Point;
    l->range = range;
    n->SetPosition(at);
  };
  addLight({-15, 1, 0}, 2);  // reaches the first box only
  addLight({-13.5f, 1, 0}, 2);  // the first two
  builder->Build(*world->scene, 1, frame);
  ASSERT_EQ(frame.passes[0].lights.count, 2);
  std::vector<std::pair<uint32_t, uint32_t>> seen;  // (lights reaching, instances)
  for (const MeshBatch& b : frame.batches) seen.push_back({uint32_t(__builtin_popcount(b.lightMask)), b.instanceCount});
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 8}, {1, 1}, {2, 1}}));

  builder->SetLimits(1, true);
  builder->Build(*world->scene, 1, frame);
  for (const MeshBatch& b : frame.batches) EXPECT_LE(__builtin_popcount(b.lightMask), 1);
  builder->SetLimits(0, true);
  builder->Build(*world->scene, 1, frame);
  EXPECT_EQ(frame.batches.size(), 1u) << "no lights at all: the ten boxes are one batch again";
}

TEST_F(SceneFrames, WhatIsBehindTheCameraOrOffItsLayersIsNotDrawn) {
  Prop("Box", "Materials/Concrete", {0, 0, 0});
  Prop("Box", "Materials/Concrete", {0, 0, -40});  // behind the camera
  MeshRenderer* weapon = Prop("Box", "Materials/Concrete", {0, 0, 5});
  weapon->node().layer = 8;
  camera->cullingMask.bits = ~(1u << 8);
  builder->Build(*world->scene, 1, frame);
  EXPECT_EQ(frame.instances.size(), 1u);
  EXPECT_EQ(frame.culled, 1);
}

TEST_F(SceneFrames, UnknownNamesAreLoggedOnceAndDrawnWithFallbacks) {
  rendertest::LogCapture log;
  Prop("Meshes/NoSuchThing", "Materials/NoSuchPaint", {0, 0, 0});
  Prop("Meshes/NoSuchThing", "Materials/NoSuchPaint", {1, 0, 0});
  builder->Build(*world->scene, 1, frame);
  builder->Build(*world->scene, 1, frame);
  EXPECT_EQ(log.Count("NoSuchPaint"), 1);
  EXPECT_EQ(log.Count("NoSuchThing"), 1);
  ASSERT_EQ(frame.batches.size(), 1u);
  EXPECT_TRUE(frame.batches[0].material->fallback);
  EXPECT_EQ(frame.batches[0].mesh->triangleCount(), 12u) << "a box stands in";
}

TEST_F(SceneFrames, ABodyMovedByPhysicsStepsIsDrawnBetweenItsLastTwoPoses) {
  MeshRenderer* r = Prop("Box", "Materials/Concrete", {0, 0, 0});
  r->CapturePose();
  r->node().SetPosition({1, 0, 0});
  r->CapturePose();  // the step that moved it
  EXPECT_NEAR(r->DrawMatrix(0.25f)[3][0], 0.25f, 1e-5);
  EXPECT_NEAR(r->DrawMatrix(1)[3][0], 1, 1e-5);
  // Moved again outside a step (by Update): drawn where it is.
  r->node().SetPosition({3, 0, 0});
  EXPECT_NEAR(r->DrawMatrix(0.25f)[3][0], 3, 1e-5);
}

TEST_F(SceneFrames, ParticlesBecomeCameraFacingQuads) {
  Node* n = world->Add("Smoke");
  auto* e = n->AddComponent<ParticleEmitter>();
  e->emissionRate = 0;
  e->burstCount = 0;
  e->Emit(5);
  builder->Build(*world->scene, 1, frame);
  EXPECT_EQ(frame.quadVertices.size(), 20u);
  ASSERT_EQ(frame.quadBatches.size(), 1u);
  // The camera looks along +Z, so each quad lies in a plane of constant z.
  for (const auto& v : frame.quadVertices) EXPECT_NEAR(v.position.z, frame.quadVertices[0].position.z, 0.5f);
  e->Simulate(10);
  EXPECT_EQ(e->particleCount(), 0) << "past their lifetime";
}

}  // namespace

namespace {

TEST_F(SceneFrames, ShadowCastersAreListedOnlyWhenTheKeptMapIsStale) {
  Prop("Box", "Materials/Concrete", {0, 0, 0});
  Prop("Box", "Materials/Concrete", {40, 0, 0});  // off camera, still casts
  Prop("Box", "Glass", {0, 2, 0});                // see-through: no shadow
  MeshRenderer* ferry = Prop("Box", "Materials/Concrete", {3, 0, 0});
  ferry->castShadows = false;
  builder->Build(*world->scene, 1, frame);
  ASSERT_TRUE(frame.shadow.enabled);
  const uint64_t first = frame.shadow.version;
  ASSERT_EQ(frame.shadow.casters.size(), 1u);
  EXPECT_EQ(frame.shadow.casters[0].instanceCount, 2u);
  // Every caster lies inside the light's box.
  for (const InstanceData& i : frame.shadow.instances) {
    const Vec4 p = frame.shadow.viewProjection * Vec4(Vec3(i.model[3]), 1);
    EXPECT_LE(std::abs(p.x / p.w), 1.0f);
    EXPECT_LE(std::abs(p.y / p.w), 1.0f);
    EXPECT_LE(std::abs(p.z / p.w), 1.0f);
  }

  builder->Build(*world->scene, 1, frame);
  EXPECT_EQ(frame.shadow.version, first) << "nothing changed: the kept map holds";
  EXPECT_TRUE(frame.shadow.casters.empty()) << "and the casters are not listed again";

  MeshRenderer* crate = Prop("Box", "Materials/Concrete", {-5, 0, 0});
  builder->Build(*world->scene, 1, frame);
  EXPECT_NE(frame.shadow.version, first) << "a new caster redraws the map";
  EXPECT_EQ(frame.shadow.instances.size(), 3u);

  const uint64_t withCrate = frame.shadow.version;
  crate->node().SetActive(false);
  builder->Build(*world->scene, 1, frame);
  EXPECT_NE(frame.shadow.version, withCrate) << "a caster gone redraws it too";
}

// The kept map is drawn once: what moves with a rig (a soldier's rifle and
// the flash at its muzzle) would leave its shadow where it stood, and a flash
// shown and hidden with every shot would redraw the map each time.
TEST_F(SceneFrames, WhatARigCarriesStaysOutOfTheKeptShadowMap) {
  Prop("Box", "Materials/Concrete", {0, 0, 0});
  Node* soldier = world->Add("Soldier");
  soldier->AddComponent<Animator>();
  Node* rifle = world->Add("Rifle", soldier);
  rifle->AddComponent<MeshRenderer>()->material = "Materials/Concrete";
  Node* flash = world->Add("Flash", rifle);
  flash->AddComponent<MeshRenderer>()->material = "Materials/Concrete";
  builder->Build(*world->scene, 1, frame);
  ASSERT_EQ(frame.shadow.casters.size(), 1u);
  EXPECT_EQ(frame.shadow.instances.size(), 1u) << "only the box; the rig's rifle and flash are left out";
  const uint64_t kept = frame.shadow.version;
  for (int shot = 0; shot < 3; ++shot) {
    flash->SetActive(shot % 2 == 0);
    builder->Build(*world->scene, 1, frame);
    EXPECT_EQ(frame.shadow.version, kept) << "shot " << shot;
  }
}

}  // namespace
