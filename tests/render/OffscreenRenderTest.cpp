#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "RenderTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/ScreenFade.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

struct Pixel {
  int r, g, b;
};

class OffscreenRender : public ::testing::Test {
 protected:
  rendertest::TempDir content{"content"};
  std::unique_ptr<rendertest::World> world;
  std::unique_ptr<RenderDevice> device;
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;

  void SetUp() override {
    // A picture of our own: left half pure green, right half pure blue.
    std::filesystem::create_directories(content.path / "pictures/Graphics/Test");
    std::vector<uint8_t> px(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        uint8_t* p = &px[size_t(y * 16 + x) * 4];
        p[0] = 0;
        p[1] = x < 8 ? 255 : 0;
        p[2] = x < 8 ? 0 : 255;
        p[3] = 255;
      }
    stbi_write_png((content.path / "pictures/Graphics/Test/Halves.png").c_str(), 16, 16, 4, px.data(), 16 * 4);
    std::ofstream(content.path / "materials.json")
        << R"({ "materials": { "Red": { "color": "#FF0000", "unlit": true } } })";

    world = std::make_unique<rendertest::World>(content.path);
    RenderOptions o;
    o.mode = RenderMode::Offscreen;
    o.width = 320;
    o.height = 180;
    o.contentDir = content.path;
    std::string error;
    device = RenderDevice::Create(o, &error);
    if (!device) GTEST_SKIP() << "no GL context can be created here (" << error << ")";
  }

  void Render() {
    device->RenderFrame(world->scene, 1);
    ASSERT_TRUE(device->ReadPixels(rgba, width, height));
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 180);
  }
  Pixel At(int x, int y) const {
    const uint8_t* p = &rgba[size_t(y * width + x) * 4];
    return {p[0], p[1], p[2]};
  }

  Node* AddCamera(CameraClear clear, Color background) {
    Node* cam = world->Add("Camera");
    auto* c = cam->AddComponent<Camera>();
    c->clearFlags = clear;
    c->backgroundColor = background;
    cam->SetPosition({0, 0, -5});  // looking along +Z at the origin
    return cam;
  }
  // A sunlit ball before a sky, and a canvas over it; returns the canvas.
  Node* AddLitBallUnderCanvas() {
    AddCamera(CameraClear::Skybox, {0, 0, 0, 1});
    Node* sun = world->Add("Sun");
    sun->AddComponent<Light>()->type = LightType::Directional;
    sun->SetEulerAngles({30, 60, 0});
    Node* ball = world->Add("Ball");
    ball->AddComponent<MeshRenderer>()->mesh = "Sphere";
    ball->SetLocalScale({3, 3, 3});
    Node* canvas = world->Add("Canvas");
    canvas->AddComponent<Canvas>()->referenceResolution = {320, 180};
    return canvas;
  }
  // A plain rectangle of `c` between the canvas's anchors `from` and `to`.
  Node* AddPlainImage(Node* canvas, const char* name, Vec2 from, Vec2 to, Color c) {
    Node* n = world->Add(name, canvas);
    auto* rt = n->AddComponent<RectTransform>();
    rt->anchorMin = from;
    rt->anchorMax = to;
    rt->sizeDelta = {0, 0};
    n->AddComponent<Image>()->color = c;
    return n;
  }
  Node* AddBox(const char* material, Vec3 at = {0, 0, 0}, float size = 2) {
    Node* box = world->Add("Box");
    auto* mr = box->AddComponent<MeshRenderer>();
    mr->mesh = "Box";
    mr->material = material;
    box->SetPosition(at);
    box->SetLocalScale({size, size, size});
    return box;
  }
  // A canvas at the frame's size with the green-and-blue picture in its
  // top-left 64x32 corner.
  Node* AddCanvasWithPicture() {
    Node* canvas = world->Add("Canvas");
    canvas->AddComponent<Canvas>()->referenceResolution = {320, 180};
    Node* img = world->Add("Picture", canvas);
    auto* rt = img->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->sizeDelta = {64, 32};
    img->AddComponent<Image>()->sprite = "Graphics/Test/Halves";
    return canvas;
  }
};

TEST_F(OffscreenRender, DrawsTheSceneThenTheUiOnTop) {
  AddCamera(CameraClear::SolidColor, {0, 0, 0, 1});
  AddBox("Red");
  Node* canvas = AddCanvasWithPicture();
  Node* label = world->Add("Label", canvas);
  auto* lrt = label->AddComponent<RectTransform>();
  lrt->anchorMin = {0, 0};
  lrt->anchorMax = {1, 0};
  lrt->pivot = {0.5f, 0};
  lrt->sizeDelta = {0, 40};
  auto* text = label->AddComponent<Text>();
  text->text = "<color=#FFFF00>YELLOW</color>";
  text->fontSize = 36;
  text->bold = true;
  Render();

  // The box fills the middle in its unlit red; the clear colour is outside.
  const Pixel centre = At(160, 90);
  EXPECT_GT(centre.r, 240);
  EXPECT_LT(centre.g + centre.b, 20);
  const Pixel side = At(300, 90);
  EXPECT_LT(side.r + side.g + side.b, 20);
  // The picture's green half, then blue half, in the top-left corner.
  const Pixel left = At(10, 16), right = At(54, 16);
  EXPECT_GT(left.g, 240);
  EXPECT_LT(left.r + left.b, 20);
  EXPECT_GT(right.b, 240);
  EXPECT_LT(right.r + right.g, 20);
  // Somewhere along the bottom strip the text is drawn in yellow.
  int yellow = 0;
  for (int y = 140; y < 180; ++y)
    for (int x = 0; x < 320; ++x) {
      const Pixel p = At(x, y);
      yellow += p.r > 200 && p.g > 200 && p.b < 60;
    }
  EXPECT_GT(yellow, 60) << "yellow text pixels in the bottom strip";

  const auto shot = content.path / "shots/frame.png";
  std::string error;
  ASSERT_TRUE(device->Screenshot(shot, &error)) << error;
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(shot.c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(data);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 180);
  EXPECT_EQ(data[(90 * 320 + 160) * 4], rgba[(90 * 320 + 160) * 4]) << "the file holds the frame";
  stbi_image_free(data);
  if (const char* keep = std::getenv("LONGSHOT_KEEP_SHOT")) std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(OffscreenRender, LitSphereIsBrighterOnTheSunSideAndFadeCoversAll) {
  AddCamera(CameraClear::SolidColor, {0, 0, 0, 1});
  Node* sun = world->Add("Sun");
  sun->AddComponent<Light>()->type = LightType::Directional;
  sun->SetEulerAngles({0, 90, 0});  // shining along +X: lights the sphere's -X side
  Node* ball = world->Add("Ball");
  ball->AddComponent<MeshRenderer>()->mesh = "Sphere";
  ball->SetLocalScale({3, 3, 3});
  Render();
  const Pixel litSide = At(160 - 40, 90), darkSide = At(160 + 40, 90);
  EXPECT_GT(litSide.r, darkSide.r + 40);

  Node* fade = world->Add("Fade");
  fade->AddComponent<ScreenFade>()->color = {0, 0, 1, 1};
  Render();
  for (auto [x, y] : {std::pair{5, 5}, {160, 90}, {310, 170}}) {
    const Pixel p = At(x, y);
    EXPECT_GT(p.b, 240);
    EXPECT_LT(p.r + p.g, 20);
  }
}

TEST_F(OffscreenRender, AScaledSceneStillFillsTheFrameWhileTheUiStaysSharp) {
  AddCamera(CameraClear::SolidColor, {0, 0, 0, 1});
  AddBox("Red");
  RenderQuality low = RenderQuality::For(GraphicsPreset::Low);
  low.renderScale = 1;
  device->SetQuality(low);
  Render();
  auto firstRed = [&](int y) {
    int x = 0;
    while (x < 320 && At(x, y).r < 128) ++x;
    return x;
  };
  const int edgeFull = firstRed(90);
  AddCanvasWithPicture();
  low.renderScale = 0.5f;
  device->SetQuality(low);
  Render();  // the frame keeps its full size
  const Pixel centre = At(160, 90), side = At(300, 90);
  EXPECT_GT(centre.r, 240) << "the scene is stretched over the whole frame";
  EXPECT_LT(side.r + side.g + side.b, 20);
  EXPECT_NEAR(firstRed(90), edgeFull, 2) << "stretched in place, not shifted or mirrored";
  // Each scene texel becomes an even two-by-two block: nothing blended
  // between texels, nothing off by a pixel (the picture's corner left out).
  int split = 0;
  for (int y = 32; y < 180; y += 2)
    for (int x = 0; x < 320; x += 2)
      for (const Pixel& q : {At(x + 1, y), At(x, y + 1), At(x + 1, y + 1)})
        split += q.r != At(x, y).r || q.g != At(x, y).g || q.b != At(x, y).b;
  EXPECT_EQ(split, 0);
  // The picture ends at column 64 with a hard edge: the UI is drawn at the
  // frame's own resolution, where a stretched half-size layer would blur it.
  EXPECT_GT(At(61, 16).b, 230);
  EXPECT_LT(At(64, 16).r + At(64, 16).g + At(64, 16).b, 30);
}

// The sky is drawn after the opaque geometry, only where nothing covers it.
TEST_F(OffscreenRender, TheSkyFillsOnlyWhatTheGeometryLeavesOpen) {
  AddCamera(CameraClear::Skybox, {0, 0, 0, 1});
  AddBox("Red");
  Render();
  const Pixel box = At(160, 90), sky = At(10, 10);
  EXPECT_GT(box.r, 240);
  EXPECT_LT(box.g + box.b, 20) << "the sky did not paint over the box";
  EXPECT_GT(sky.b, sky.r) << "the sky's blue where the box is not";
  EXPECT_GT(sky.b, 100);
}

// Each object sums only the point lights that reach it: of two alike boxes
// under a faint sun, the one beside the lamp is lit, the one beyond its
// range is not, and with the preset's lights turned off neither is.
TEST_F(OffscreenRender, PointLightsLightOnlyWhatIsInTheirRange) {
  AddCamera(CameraClear::SolidColor, {0, 0, 0, 1});
  Node* sun = world->Add("Sun");
  auto* sunLight = sun->AddComponent<Light>();
  sunLight->type = LightType::Directional;
  sunLight->intensity = 0.01f;
  sun->SetEulerAngles({0, 0, 0});  // along +Z: the boxes' lit faces turn away from the camera
  AddBox("Default", {-1.6f, 0, 0}, 1.2f);
  AddBox("Default", {1.6f, 0, 0}, 1.2f);
  Node* lamp = world->Add("Lamp");
  auto* l = lamp->AddComponent<Light>();
  l->type = LightType::Point;
  l->range = 2.2f;
  l->intensity = 3;
  lamp->SetPosition({-1.6f, 0, -1.4f});  // in front of the left box
  Render();
  const Pixel lit = At(160 - 51, 90), unlit = At(160 + 51, 90);
  EXPECT_GT(lit.r, unlit.r + 60) << "lit " << lit.r << " unlit " << unlit.r;
  EXPECT_GT(unlit.r, 5) << "the far box still shows in the ambient light";

  RenderQuality none = device->quality();
  none.maxLights = 0;
  device->SetQuality(none);
  Render();
  EXPECT_NEAR(At(160 - 51, 90).r, At(160 + 51, 90).r, 4);
}

// Opaque bars from the frame's edges (the scope's) hide the scene under
// them, so it is drawn only between them; what shows there is the same
// picture as without the bars, at full size, scaled and smoothed.
TEST_F(OffscreenRender, TheSceneIsDrawnOnlyWhereOpaqueBarsLeaveItOpen) {
  Node* canvas = AddLitBallUnderCanvas();
  auto bar = [&](const char* name, Vec2 from, Vec2 to) { return AddPlainImage(canvas, name, from, to, {0, 0, 0, 1}); };
  for (GraphicsPreset preset : {GraphicsPreset::Low, GraphicsPreset::Medium, GraphicsPreset::High}) {
    SCOPED_TRACE(PresetName(preset));
    RenderQuality q = RenderQuality::For(preset);
    if (preset == GraphicsPreset::Medium) q.renderScale = 1;  // straight into the frame
    device->SetQuality(q);
    Render();
    const std::vector<uint8_t> bare = rgba;
    EXPECT_FLOAT_EQ(device->stats().sceneShare, 1);
    // Open: x 100..220, y 45..180 (a quarter of the height off the top).
    Node* left = bar("Left", {0, 0}, {0.3125f, 1});
    Node* right = bar("Right", {0.6875f, 0}, {1, 1});
    Node* top = bar("Top", {0, 0.75f}, {1, 1});
    Render();
    EXPECT_NEAR(device->stats().sceneShare, 120.0f * 135.0f / (320.0f * 180.0f), 1e-4f);
    int differing = 0;
    for (int y = 45; y < 180; ++y)
      for (int x = 100; x < 220; ++x)
        for (int c = 0; c < 3; ++c) differing += rgba[size_t(y * 320 + x) * 4 + c] != bare[size_t(y * 320 + x) * 4 + c];
    EXPECT_EQ(differing, 0) << "between the bars the scene shows as without them";
    for (auto [x, y] : {std::pair{5, 90}, {99, 100}, {220, 170}, {315, 90}, {160, 44}, {160, 2}}) {
      const Pixel p = At(x, y);
      EXPECT_LT(p.r + p.g + p.b, 5) << "under a bar at " << x << "," << y;
    }
    for (Node* n : {left, right, top}) n->SetActive(false);
  }
}

// A dim over the whole frame is drawn onto the scaled scene before it is
// stretched: it must look as it does drawn over the stretched frame.
TEST_F(OffscreenRender, AFrameWideDimLooksTheSameDrawnOntoTheSceneBeforeItsStretch) {
  Node* canvas = AddLitBallUnderCanvas();
  // Drawn first, a speck of colour keeps the dim from being the UI's first
  // command, so the dim is drawn after the stretch.
  Node* speck = AddPlainImage(canvas, "Speck", {0, 0.99f}, {0.01f, 1}, {1, 1, 1, 0.02f});
  AddPlainImage(canvas, "Dim", {0, 0}, {1, 1}, {0.1f, 0, 0.2f, 0.4f});
  for (GraphicsPreset preset : {GraphicsPreset::Low, GraphicsPreset::Medium, GraphicsPreset::High}) {
    SCOPED_TRACE(PresetName(preset));
    device->SetQuality(RenderQuality::For(preset));
    speck->SetActive(true);
    Render();
    ASSERT_EQ(device->stats().sceneTints, 0);
    const std::vector<uint8_t> after = rgba;
    speck->SetActive(false);
    Render();
    ASSERT_EQ(device->stats().sceneTints, 1);
    int worst = 0;
    for (int y = 4; y < 180; ++y)  // the speck's corner left out
      for (int x = 0; x < 320; ++x)
        for (int c = 0; c < 3; ++c)
          worst = std::max(worst, std::abs(int(rgba[size_t(y * 320 + x) * 4 + c]) - int(after[size_t(y * 320 + x) * 4 + c])));
    EXPECT_LE(worst, 2) << "at most rounding apart";
  }
}

TEST_F(OffscreenRender, MissingPictureDrawsACheckerAndSaysWhich) {
  rendertest::LogCapture log;
  AddCamera(CameraClear::SolidColor, {0, 0, 0, 1});
  Node* canvas = world->Add("Canvas");
  canvas->AddComponent<Canvas>();
  Node* img = world->Add("Missing", canvas);
  auto* rt = img->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  img->AddComponent<Image>()->sprite = "Graphics/Nowhere/Nothing";
  Render();
  Render();
  EXPECT_EQ(log.Count("Graphics/Nowhere/Nothing"), 1) << "one line, however many frames";
  std::set<int> reds;
  for (int x = 0; x < 320; x += 7) reds.insert(At(x, 90).r > 128);
  EXPECT_EQ(reds.size(), 2u) << "a checker: some magenta, some dark";
}

// Offscreen nothing paces the frames (no swap, no vsync): without a limit a
// long run queues frames faster than the GPU draws them and memory grows.
// As a window's swap would, each frame waits for the one before once it
// is built.
TEST_F(OffscreenRender, KeepsAtMostTwoFramesInFlight) {
  AddCamera(CameraClear::SolidColor, {0.2f, 0.3f, 0.4f, 1});
  for (int i = 0; i < 60; ++i) {
    device->RenderFrame(world->scene, 1);
    ASSERT_EQ(device->framesInFlight(), 0) << "the frame before is finished once frame " << i << " is drawn";
    device->Present();
    ASSERT_LE(device->framesInFlight(), RenderDevice::kMaxFramesInFlight) << "after frame " << i;
  }
}

TEST(RenderDeviceHeadless, DrawsNothingAndScreenshotsExplainWhy) {
  rendertest::World world;
  RenderOptions o;
  o.mode = RenderMode::Headless;
  std::string error;
  auto device = RenderDevice::Create(o, &error);
  ASSERT_TRUE(device) << error;
  EXPECT_FALSE(device->drawing());
  device->RenderFrame(world.scene, 1);
  rendertest::LogCapture log;
  EXPECT_FALSE(device->Screenshot("/tmp/never.png", &error));
  EXPECT_NE(error.find("headless"), std::string::npos) << error;
}

}  // namespace
