// The shipped full-screen pictures drawn by the GL backend from their grid
// and as one textured quad, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/render/Batch2D.h"
#include "engine/render/GLBackend.h"
#include "engine/render/PictureGrid.h"
#include "engine/render/RenderDevice.h"

using namespace engine;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

class PictureGridOnScreen : public ::testing::Test {
 protected:
  PictureLibrary pictures{LONGSHOT_CONTENT_DIR};
  std::unique_ptr<RenderDevice> device;  // owns the context
  std::unique_ptr<GLBackend> gl;         // ours, so batches can be drawn directly

  void SetUp() override {
    RenderOptions o;
    o.mode = RenderMode::Offscreen;
    o.width = kWidth;
    o.height = kHeight;
    o.contentDir = LONGSHOT_CONTENT_DIR;
    std::string error;
    device = RenderDevice::Create(o, &error);
    if (!device) GTEST_SKIP() << "no GL context can be created here (" << error << ")";
    gl = GLBackend::Create(&error);
    ASSERT_TRUE(gl) << error;
  }

  // Over a backdrop of dark and light bands, so both what the picture adds
  // and what it lets through show.
  std::vector<uint8_t> Draw(const Batch2D& content) {
    Batch2D backdrop;
    for (int i = 0; i < 8; ++i) {
      const float v = (i % 2) ? 0.85f : 0.1f;
      backdrop.Rect({float(i) * kWidth / 8, 0}, {float(i + 1) * kWidth / 8, float(kHeight)}, {v, v * 0.8f, 0.3f, 1});
    }
    gl->BeginFrame(kWidth, kHeight, 1, false);
    gl->Draw2D(backdrop);
    gl->Draw2D(content);
    gl->EndFrame(1);
    gl->Finish();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(gl->ReadPixels(rgba, w, h));
    return rgba;
  }

  static int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return a.size() == b.size() ? worst : 255;
  }

  // The same picture once through Quad (which may use the grid) and once as
  // a plain textured quad.
  int Compare(const Picture& pic, Vec2 p0, Vec2 p1, const Color& tint, std::vector<const Picture*>* drawnWith) {
    Batch2D grid, whole;
    grid.Quad(pic, p0, p1, {0, 0}, {1, 1}, tint);
    const Vec2 p[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    whole.QuadPoints(pic, p, uv, tint);
    drawnWith->clear();
    for (const DrawCommand2D& c : grid.commands()) drawnWith->push_back(c.texture);
    return LargestDifference(Draw(grid), Draw(whole));
  }
};

TEST_F(PictureGridOnScreen, ThePainFlashLooksTheSameWithoutItsTexture) {
  const Picture& pic = pictures.Get("Graphics/GamePlay/PainFlash");
  ASSERT_FALSE(pic.missing);
  ASSERT_TRUE(PictureGrid::Of(pic).soft());
  std::vector<const Picture*> drawnWith;
  // At full strength and at the game's own colour.
  for (const Color& tint : {Color{1, 1, 1, 1}, Color{0.69f, 0, 0, 0.4f}}) {
    const int worst = Compare(pic, {0, 0}, {kWidth, kHeight}, tint, &drawnWith);
    EXPECT_EQ(drawnWith, std::vector<const Picture*>{&WhitePicture()});
    EXPECT_LE(worst, 3) << "tint alpha " << tint.a;
  }
}

TEST_F(PictureGridOnScreen, TheScopeLooksTheSameWithoutItsClearCellsAndWithItsFrameInPlainColour) {
  const Picture& pic = pictures.Get("Graphics/GamePlay/Scope");
  ASSERT_FALSE(pic.missing);
  const PictureGrid& grid = PictureGrid::Of(pic);
  ASSERT_FALSE(grid.soft());
  ASSERT_TRUE(grid.anyClear());
  ASSERT_TRUE(grid.anyFlat());
  std::vector<const Picture*> drawnWith;
  const int worst = Compare(pic, {280, 0}, {1000, 720}, {1, 1, 1, 1}, &drawnWith);
  // The black frame in plain colour, the reticle and the disc's rim from
  // the texture.
  EXPECT_EQ(drawnWith, (std::vector<const Picture*>{&WhitePicture(), &pic}));
  EXPECT_LE(worst, 1);
}

}  // namespace
