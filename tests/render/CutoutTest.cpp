// Cutout materials (leaves, fences): the flag read from the materials file,
// the shader variant it picks, where its batches fall in the frame, the
// shadow casters it makes, and the smaller pictures that keep a card dense.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <fstream>
#include <random>

#include "RenderTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/CutoutMips.h"
#include "engine/render/GLMeshShader.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneFrame.h"

using namespace engine;

namespace {

TEST(CutoutMaterial, TheFlagIsReadAndABadValueIsReportedAndLeftOff) {
  rendertest::LogCapture log;
  MaterialLibrary lib{std::filesystem::path("/nonexistent")};
  const bool ok = lib.LoadText(R"({ "materials": {
      "Leaves": { "texture": "Textures/LeafCard", "cutout": true },
      "Plain":  { "texture": "Textures/Grass" },
      "Broken": { "texture": "Textures/LeafCard", "cutout": "yes" } } })",
                               "test.json");
  EXPECT_FALSE(ok) << "one entry is malformed";
  EXPECT_TRUE(lib.Get("Leaves").cutout);
  EXPECT_FALSE(lib.Get("Leaves").transparent) << "cutout is not blended";
  EXPECT_FALSE(lib.Get("Plain").cutout);
  EXPECT_FALSE(lib.Get("Broken").cutout);
  EXPECT_EQ(log.Count("\"Broken\" field \"cutout\""), 1) << "the message names the material and the field";
}

TEST(CutoutShaderKey, OnlyATexturedVariantDropsTexelsAndItsProgramIsItsOwn) {
  GLMeshShaderKey plain;
  plain.textured = true;
  plain.shadow = true;
  plain.fog = 2;
  GLMeshShaderKey cut = plain;
  cut.cutout = true;
  const GLMeshShaderKey a = plain.Normalised(), b = cut.Normalised();
  EXPECT_NE(a.Packed(), b.Packed()) << "a cutout batch must not reuse the plain program";
  EXPECT_NE(b.Defines().find("#define CUTOUT 1"), std::string::npos);
  EXPECT_EQ(a.Defines().find("CUTOUT"), std::string::npos);
  // The flag must not collide with the other fields' bits.
  for (int lights : {0, 1, 2, 4, 8}) {
    GLMeshShaderKey l = plain;
    l.lights = lights;
    GLMeshShaderKey lc = l;
    lc.cutout = true;
    EXPECT_EQ(lc.Normalised().Packed(), (l.Normalised().Packed() | (b.Packed() ^ a.Packed())));
  }
  // Without a picture there are no holes: the untextured variant is shared.
  GLMeshShaderKey flat = cut;
  flat.textured = false;
  GLMeshShaderKey flatPlain = plain;
  flatPlain.textured = false;
  EXPECT_EQ(flat.Normalised().Packed(), flatPlain.Normalised().Packed());
  EXPECT_FALSE(flat.Normalised().cutout);
}

class CutoutFrames : public ::testing::Test, protected rendertest::FrameSetup {
 protected:
  CutoutFrames() : FrameSetup("cutout") {}

  void SetUp() override {
    Start(R"({ "materials": {
        "Stone":  { "color": "#808080" },
        "Leaves": { "texture": "Textures/LeafCard", "cutout": true },
        "Wire":   { "texture": "Textures/ChainLink", "cutout": true },
        "Glass":  { "color": "#FFFFFF40", "transparent": true } } })");
    Node* cam = world->Add("Camera");
    cam->AddComponent<Camera>();
    cam->SetPosition({0, 0, -20});
  }
  void Prop(const char* mesh, const char* material, Vec3 at) {
    Node* n = world->Add("Prop");
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material = material;
    n->SetPosition(at);
  }
};

// Cutout batches come after every other opaque batch (however near, since
// their discards keep early depth rejection from working) and before the
// blended ones, and they are drawn in the opaque pass.
TEST_F(CutoutFrames, CutoutBatchesFollowTheOpaqueOnesAndPrecedeTheBlended) {
  Prop("Box", "Leaves", {0, 0, -15});  // nearest of all
  Prop("Box", "Stone", {0, 0, 5});
  Prop("Sphere", "Stone", {0, 0, 10});
  Prop("Box", "Glass", {0, 0, 0});
  Prop("Box", "Wire", {2, 0, -12});
  builder->Build(*world->scene, 1, frame);
  ASSERT_EQ(frame.batches.size(), 5u);
  EXPECT_FALSE(frame.batches[0].material->cutout);
  EXPECT_FALSE(frame.batches[1].material->cutout);
  EXPECT_TRUE(frame.batches[2].material->cutout);
  EXPECT_TRUE(frame.batches[3].material->cutout);
  EXPECT_TRUE(frame.batches[4].material->transparent);
  EXPECT_NE(frame.batches[2].texture, nullptr);
}

// A cutout caster keeps its picture (the shadow pass drops the same texels)
// and its own batch, even on a mesh a solid caster uses too.
TEST_F(CutoutFrames, CutoutCastersKeepTheirPictureAndTheirOwnBatch) {
  Prop("Box", "Stone", {0, 0, 0});
  Prop("Box", "Stone", {4, 0, 0});
  Prop("Box", "Leaves", {8, 0, 0});
  Prop("Box", "Wire", {12, 0, 0});
  builder->Build(*world->scene, 1, frame);
  ASSERT_EQ(frame.shadow.casters.size(), 3u);
  int cutouts = 0;
  for (const MeshBatch& b : frame.shadow.casters) {
    if (b.material->cutout) {
      ++cutouts;
      EXPECT_EQ(b.instanceCount, 1u);
      ASSERT_NE(b.texture, nullptr);
      EXPECT_EQ(b.texture->path, b.material->texture);
    } else {
      EXPECT_EQ(b.instanceCount, 2u);
    }
  }
  EXPECT_EQ(cutouts, 2);
}

// A leaf card: a disc of scattered leaves, `density` of the disc's texels
// covered, in a picture whose see-through texels are black.
MipLevel LeafDisc(int size, float density) {
  MipLevel p{size, size, std::vector<uint8_t>(size_t(size * size * 4), 0)};
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(0, 1);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (x + 0.5f) / size - 0.5f, dy = (y + 0.5f) / size - 0.5f;
      if (dx * dx + dy * dy > 0.16f || u(rng) > density) continue;
      uint8_t* px = &p.rgba[size_t(y * size + x) * 4];
      px[0] = 60, px[1] = 140, px[2] = 40, px[3] = 255;
    }
  return p;
}

// The same card through a plain 2x2 box filter, `levels` times.
MipLevel BoxFiltered(MipLevel p, int levels) {
  for (int level = 0; level < levels; ++level) {
    const int half = p.width / 2;
    MipLevel next{half, half, std::vector<uint8_t>(size_t(half * half * 4))};
    for (int y = 0; y < half; ++y)
      for (int x = 0; x < half; ++x)
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int d = 0; d < 4; ++d) sum += p.rgba[size_t(((y * 2 + d / 2) * p.width + x * 2 + d % 2) * 4 + c)];
          next.rgba[size_t((y * half + x) * 4 + c)] = uint8_t(sum / 4);
        }
    p = std::move(next);
  }
  return p;
}

// A plain filter averages the leaves' alpha: a sparse card falls below the
// cut and thins away with distance, a dense one fills in to a solid disc.
// Every level of the chain keeps the card's own share, and its covered
// texels keep the leaves' colour (the black holes do not darken them).
TEST(CutoutMipChain, EveryLevelKeepsTheCardsCoverageAndItsLeafColour) {
  for (const float density : {0.35f, 0.75f}) {
    SCOPED_TRACE(density);
    const MipLevel card = LeafDisc(128, density);
    const float coverage = CutoutCoverage(card);
    ASSERT_NEAR(coverage, 0.5f * density, 0.03f);
    const float plain = CutoutCoverage(BoxFiltered(card, 3));
    EXPECT_GT(std::abs(plain - coverage), 0.08f) << "the fault the chain mends: " << plain << " of " << coverage;
    const std::vector<MipLevel> chain = CutoutMipChain(card.width, card.height, card.rgba);
    ASSERT_EQ(chain.size(), 7u) << "64 down to 1";
    EXPECT_EQ(chain.back().width, 1);
    EXPECT_EQ(chain.back().height, 1);
    for (size_t i = 0; i + 3 < chain.size(); ++i) {  // down to 8x8
      EXPECT_NEAR(CutoutCoverage(chain[i]), coverage, 0.06f) << "level " << i + 1;
      for (size_t t = 0; t < chain[i].rgba.size(); t += 4)
        if (chain[i].rgba[t + 3] >= 128) {
          ASSERT_EQ(chain[i].rgba[t + 1], 140) << "level " << i + 1 << ": a covered texel darkened by the holes";
        }
    }
  }
}

// Wire one texel thick every fourth texel: two levels down every texel
// holds the same alpha, which no scale can split. A plain filter drops the
// whole fence there (or fills it in); the chain sprinkles it evenly.
TEST(CutoutMipChain, AnEvenLevelIsSprinkledNotDroppedOrFilled) {
  MipLevel wire{64, 64, std::vector<uint8_t>(64 * 64 * 4, 200)};
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) wire.rgba[size_t(y * 64 + x) * 4 + 3] = (x % 4 == 0 || y % 4 == 0) ? 255 : 0;
  const float coverage = CutoutCoverage(wire);
  ASSERT_NEAR(coverage, 7.0f / 16, 1e-4f);
  const MipLevel plain = BoxFiltered(wire, 2);
  EXPECT_EQ(CutoutCoverage(plain), 0.0f) << "alpha 7/16 everywhere, under the cut";
  const std::vector<MipLevel> chain = CutoutMipChain(64, 64, wire.rgba);
  ASSERT_GE(chain.size(), 4u);
  for (size_t i = 1; i < 4; ++i) {  // 16x16 down to 4x4
    SCOPED_TRACE(i);
    EXPECT_NEAR(CutoutCoverage(chain[i]), coverage, 0.07f);
  }
}

TEST(CutoutMipChain, OddAndEmptyPicturesAreHandled) {
  std::vector<uint8_t> px(5 * 3 * 4, 255);
  const std::vector<MipLevel> chain = CutoutMipChain(5, 3, px);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].width, 2);
  EXPECT_EQ(chain[0].height, 1);
  EXPECT_EQ(chain[1].width, 1);
  EXPECT_FLOAT_EQ(CutoutCoverage(chain[1]), 1.0f);
  EXPECT_TRUE(CutoutMipChain(0, 0, {}).empty());
  EXPECT_TRUE(CutoutMipChain(4, 4, std::vector<uint8_t>(8)).empty()) << "too few pixels for the size";
}

}  // namespace

namespace {

// Drawn for real: a cutout box whose picture is see-through on its left
// half, in front of a blue wall and behind nothing; a pane of glass behind
// the box is drawn after it. Through the holes the wall and the glass show;
// where the leaves are, the box hides the glass, as an opaque surface must.
class CutoutDrawing : public ::testing::Test {
 protected:
  rendertest::TempDir content{"cutout-draw"};
  std::unique_ptr<rendertest::World> world;
  std::unique_ptr<RenderDevice> device;

  void SetUp() override {
    std::filesystem::create_directories(content.path / "pictures/Test");
    std::vector<uint8_t> px(16 * 16 * 4);
    for (int i = 0; i < 16 * 16; ++i) {
      px[size_t(i) * 4 + 0] = 255;
      px[size_t(i) * 4 + 3] = (i % 16) < 8 ? 0 : 255;
    }
    stbi_write_png((content.path / "pictures/Test/Half.png").c_str(), 16, 16, 4, px.data(), 16 * 4);
    std::ofstream(content.path / "materials.json") << R"({ "materials": {
        "Card":  { "texture": "Test/Half", "unlit": true, "cutout": true },
        "Solid": { "texture": "Test/Half", "unlit": true },
        "Wall":  { "color": "#0000FF", "unlit": true },
        "Glass": { "color": "#00FF0080", "unlit": true, "transparent": true } } })";
    world = std::make_unique<rendertest::World>(content.path);
    RenderOptions o;
    o.mode = RenderMode::Offscreen;
    o.width = 160;
    o.height = 90;
    o.contentDir = content.path;
    std::string error;
    device = RenderDevice::Create(o, &error);
    if (!device) GTEST_SKIP() << "no GL context can be created here (" << error << ")";
    Node* cam = world->Add("Camera");
    auto* c = cam->AddComponent<Camera>();
    c->clearFlags = CameraClear::SolidColor;
    c->backgroundColor = {0, 0, 0, 1};
    cam->SetPosition({0, 0, -5});
    Add("Wall", {0, 0, 6}, {20, 20, 0.2f});
    Add("Glass", {0, 0, 3}, {20, 20, 0.2f});
  }
  MeshRenderer* Add(const char* material, Vec3 at, Vec3 size) {
    Node* n = world->Add(material);
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = "Box";
    r->material = material;
    n->SetPosition(at);
    n->SetLocalScale(size);
    return r;
  }
  // Of the pixels in the box's middle, how many show the card (red), and
  // how many show the wall through the glass (green and blue).
  std::pair<int, int> CardAndThrough() {
    device->RenderFrame(world->scene, 1);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(device->ReadPixels(rgba, w, h));
    int card = 0, through = 0;
    for (int y = 35; y < 55; ++y)
      for (int x = 65; x < 95; ++x) {
        const uint8_t* p = &rgba[size_t(y * w + x) * 4];
        if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++card;
        if (p[0] < 60 && p[1] > 80 && p[2] > 80) ++through;
      }
    return {card, through};
  }
};

TEST_F(CutoutDrawing, HolesShowWhatIsBehindAndTheRestHidesTheGlass) {
  MeshRenderer* box = Add("Card", {0, 0, 0}, {2, 2, 2});
  const auto [card, through] = CardAndThrough();
  EXPECT_GT(card, 150) << "the leaves' half is drawn, opaque";
  EXPECT_GT(through, 150) << "the holes show the wall and the glass behind";
  EXPECT_EQ(card + through, 600) << "nothing else: no blend of the card with the glass";

  box->material = "Solid";  // the same picture without the flag: no holes
  const auto [solid, none] = CardAndThrough();
  EXPECT_EQ(none, 0);
  EXPECT_GT(solid, 500);
}

}  // namespace
