// The surface look in rendered frames: the sun's highlight by roughness and
// metal, normal maps in both of their frames (world-mapped and by the
// mesh's coordinates), and the edge-smoothing pass, each with the preset
// that leaves it out.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "RenderTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderQuality.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

constexpr int kW = 320, kH = 180;

struct Rgb {
  double r, g, b;
  double Luma() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

// A 16x16 picture of one colour.
void WritePicture(const std::filesystem::path& file, uint8_t r, uint8_t g, uint8_t b) {
  std::filesystem::create_directories(file.parent_path());
  std::vector<uint8_t> px(16 * 16 * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  stbi_write_png(file.c_str(), 16, 16, 4, px.data(), 16 * 4);
}

// A normal map leaning every normal by the same amount toward +u and +v
// (x and y of the stored normal).
void WriteNormalMap(const std::filesystem::path& file, float x, float y) {
  const float z = std::sqrt(std::max(0.0f, 1 - x * x - y * y));
  auto byte = [](float c) { return uint8_t(std::lround((c * 0.5f + 0.5f) * 255)); };
  WritePicture(file, byte(x), byte(y), byte(z));
}

class SurfaceLook : public ::testing::Test {
 protected:
  rendertest::TempDir content{"surface"};
  std::unique_ptr<rendertest::World> world;
  std::unique_ptr<RenderDevice> device;
  std::vector<uint8_t> rgba;
  Node* sun = nullptr;

  void SetUp() override {
    const auto pictures = content.path / "pictures/Textures";
    WritePicture(pictures / "Grey.png", 150, 150, 150);
    WriteNormalMap(pictures / "Level.png", 0, 0);
    WriteNormalMap(pictures / "LeanU.png", 0.6f, 0);
    WriteNormalMap(pictures / "LeanV.png", 0, 0.6f);
    WritePicture(pictures / "Plain.png", 150, 150, 150);  // no Plain_Normal: none on purpose
    std::ofstream(content.path / "materials.json") << R"({ "materials": {
      "Matte":      { "color": "#808080" },
      "Pond":       { "color": "#808080", "roughness": 0.2 },
      "RedMetal":   { "color": "#C02020", "roughness": 0.3, "metal": 1 },
      "RedPaint":   { "color": "#C02020", "roughness": 0.3 },
      "Unmapped":   { "texture": "Textures/Grey", "world": true, "normal": "" },
      "Level":      { "texture": "Textures/Grey", "world": true, "normal": "Textures/Level" },
      "WorldLeanU": { "texture": "Textures/Grey", "world": true, "normal": "Textures/LeanU" },
      "WorldLeanV": { "texture": "Textures/Grey", "world": true, "normal": "Textures/LeanV" },
      "SheetLeanU": { "texture": "Textures/Grey", "normal": "Textures/LeanU" },
      "SheetLeanV": { "texture": "Textures/Grey", "normal": "Textures/LeanV" },
      "Plain":      { "texture": "Textures/Plain", "world": true },
      "Lost":       { "texture": "Textures/Grey", "world": true, "normal": "Textures/Nowhere" },
      "White":      { "color": "#FFFFFF", "unlit": true } } })";
    world = std::make_unique<rendertest::World>(content.path);
    RenderOptions o;
    o.mode = RenderMode::Offscreen;
    o.width = kW;
    o.height = kH;
    o.contentDir = content.path;
    std::string error;
    device = RenderDevice::Create(o, &error);
    if (!device) GTEST_SKIP() << "no GL context can be created here (" << error << ")";
    SetPreset(GraphicsPreset::High);
  }

  void SetPreset(GraphicsPreset p, bool fxaa = true) {
    RenderQuality q = RenderQuality::For(p);
    q.fxaa = q.fxaa && fxaa;
    q.shadows = false;  // one flat plane: nothing to cast onto
    device->SetQuality(q);
  }
  Node* AddCamera(Vec3 at, Vec3 euler) {
    Node* cam = world->Add("Camera");
    auto* c = cam->AddComponent<Camera>();
    c->clearFlags = CameraClear::SolidColor;
    c->backgroundColor = {0, 0, 0, 1};
    cam->SetPosition(at);
    cam->SetEulerAngles(euler);
    return cam;
  }
  void AddSun(Vec3 euler) {
    sun = world->Add("Sun");
    sun->AddComponent<Light>()->type = LightType::Directional;
    sun->SetEulerAngles(euler);
  }
  MeshRenderer* AddPlane(const char* material) {
    Node* n = world->Add("Plane");
    auto* mr = n->AddComponent<MeshRenderer>();
    mr->mesh = "Plane";
    mr->material = material;
    return mr;
  }
  void Render() {
    device->RenderFrame(world->scene, 1);
    int w = 0, h = 0;
    ASSERT_TRUE(device->ReadPixels(rgba, w, h));
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
  }
  double LumaAt(int x, int y) const {
    const uint8_t* p = &rgba[size_t(y * kW + x) * 4];
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
  }
  Rgb Mean(int x0, int y0, int w, int h) const {
    Rgb m{0, 0, 0};
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        const uint8_t* p = &rgba[size_t(y * kW + x) * 4];
        m.r += p[0];
        m.g += p[1];
        m.b += p[2];
      }
    const double n = double(w) * h;
    return {m.r / n, m.g / n, m.b / n};
  }
  Rgb Centre() const { return Mean(kW / 2 - 6, kH / 2 - 6, 12, 12); }
};

// The camera looks down at the plane at 60 degrees and the sun comes toward
// it from 60 degrees above the horizon: the sun's mirror image lies in the
// middle of the picture.
TEST_F(SurfaceLook, TheSunLeavesAHighlightWhoseColourFollowsMetal) {
  AddCamera({0, 4, -2.309f}, {60, 0, 0});
  AddSun({60, 180, 0});
  MeshRenderer* plane = AddPlane("Matte");
  Render();
  const double matte = Centre().Luma();
  plane->material = "Pond";
  Render();
  const double glossy = Centre().Luma();
  EXPECT_GT(glossy, matte + 60) << "the glossy plane's middle against the matte one's";
  // Away from the mirror image the glossy plane is as matte as the other.
  const double sideGlossy = Mean(8, 150, 20, 20).Luma();
  plane->material = "Matte";
  Render();
  EXPECT_NEAR(sideGlossy, Mean(8, 150, 20, 20).Luma(), 12);

  SetPreset(GraphicsPreset::Medium);
  plane->material = "Pond";
  Render();
  EXPECT_NEAR(Centre().Luma(), matte, 6) << "Medium draws no highlight";

  SetPreset(GraphicsPreset::High);
  plane->material = "RedMetal";
  Render();
  const Rgb metal = Centre();
  plane->material = "RedPaint";
  Render();
  const Rgb paint = Centre();
  EXPECT_GT(paint.g, 150) << "paint's highlight is the sun's own colour";
  EXPECT_GT(metal.r, metal.g + 60) << "a metal's highlight takes its colour";
}

// Straight down on the plane under a sun 30 degrees up: a normal map leaning
// toward the sun brightens it, one leaning away darkens it, a level one
// changes nothing. The plane's own coordinates run u along +X and v along
// -Z; world mapping of a floor runs u along +X and v along +Z.
TEST_F(SurfaceLook, NormalMapsBendTheSunsLightAlongTheirTextureDirections) {
  AddCamera({0, 4, 0}, {90, 0, 0});
  MeshRenderer* plane = AddPlane("Unmapped");
  AddSun({45, 0, 0});
  struct Case {
    const char* material;
    Vec3 towardSun;  // where the sun stands, seen from the plane
  } cases[] = {
      {"WorldLeanU", {1, 0, 0}},
      {"WorldLeanV", {0, 0, 1}},
      {"SheetLeanU", {1, 0, 0}},
      {"SheetLeanV", {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    for (float side : {1.0f, -1.0f}) {
      // The sun travels down and away from where it stands.
      const float yaw = glm::degrees(std::atan2(-c.towardSun.x * side, -c.towardSun.z * side));
      sun->SetEulerAngles({30, yaw, 0});
      plane->material = "Unmapped";
      Render();
      const double flat = Centre().Luma();
      plane->material = "Level";
      Render();
      EXPECT_NEAR(Centre().Luma(), flat, 3) << "a level normal map matches the mesh's normal";
      plane->material = c.material;
      Render();
      const double bent = Centre().Luma();
      if (side > 0) EXPECT_GT(bent, flat + 15) << "leaning toward the sun";
      else EXPECT_LT(bent, flat - 25) << "leaning away from the sun";
      SetPreset(GraphicsPreset::Medium);
      Render();
      EXPECT_NEAR(Centre().Luma(), flat, 3) << "Medium reads no normal map";
      SetPreset(GraphicsPreset::High);
    }
  }
}

TEST_F(SurfaceLook, AMissingNormalMapIsToldOnceOnlyWhenTheMaterialNamesIt) {
  rendertest::LogCapture log(LogLevel::Warning);
  AddCamera({0, 4, 0}, {90, 0, 0});
  AddSun({45, 0, 0});
  MeshRenderer* plane = AddPlane("Plain");
  Render();
  Render();
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  plane->material = "Lost";
  Render();
  Render();
  Render();
  EXPECT_EQ(log.Count("Textures/Nowhere"), 1) << "one line, however many frames";
  EXPECT_EQ(log.Count("\"Lost\""), 1);
  EXPECT_GT(Centre().Luma(), 40) << "still drawn, lit by its own normal";
}

// A white square turned 20 degrees on black: along its slanted edges the
// smoothing pass leaves far fewer hard black-to-white steps between
// neighbouring pixels; inside and outside, and over the UI drawn after it,
// nothing changes.
TEST_F(SurfaceLook, EdgeSmoothingSoftensSlantedEdgesOnly) {
  AddCamera({0, 0, -5}, {0, 0, 0});
  Node* box = world->Add("Box");
  auto* mr = box->AddComponent<MeshRenderer>();
  mr->mesh = "Box";
  mr->material = "White";
  box->SetLocalScale({2.4f, 2.4f, 0.1f});
  box->SetEulerAngles({0, 0, 20});
  Node* canvas = world->Add("Canvas");
  canvas->AddComponent<Canvas>()->referenceResolution = {float(kW), float(kH)};
  Node* img = world->Add("Patch", canvas);
  auto* rt = img->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 1};
  rt->pivot = {0, 1};
  rt->sizeDelta = {40, 20};
  img->AddComponent<Image>()->sprite = "Textures/Plain";

  auto hardSteps = [&] {
    int steps = 0;
    for (int y = 30; y < kH - 30; ++y)
      for (int x = 60; x + 1 < kW - 60; ++x) steps += std::abs(LumaAt(x, y) - LumaAt(x + 1, y)) > 200;
    return steps;
  };
  SetPreset(GraphicsPreset::High, false);
  Render();
  const int sharp = hardSteps();
  const double insideSharp = LumaAt(kW / 2, kH / 2), uiEdgeSharp = LumaAt(39, 10) - LumaAt(41, 10);
  SetPreset(GraphicsPreset::High, true);
  Render();
  const int smoothed = hardSteps();
  EXPECT_GT(sharp, 100) << "the square's two slanted sides step on every row";
  EXPECT_LT(smoothed, sharp / 4) << "smoothed " << smoothed << " of " << sharp;
  EXPECT_NEAR(LumaAt(kW / 2, kH / 2), insideSharp, 1);
  EXPECT_LT(LumaAt(5, kH - 5), 2) << "the background stays black";
  EXPECT_NEAR(LumaAt(39, 10) - LumaAt(41, 10), uiEdgeSharp, 1) << "the UI is drawn after the pass, sharp";
}

}  // namespace
