#include "engine/render/PictureGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "PictureTestSupport.h"

using namespace engine;

namespace {

using rendertest::MakePicture;
using rendertest::Vignette;

// Opaque red on the left half, clear on the right: a sharp edge.
Picture HalfClear(int size) {
  return MakePicture(size, size, [](float u, float) { return u < 0.5f ? Color{1, 0, 0, 1} : Color{1, 0, 0, 0}; });
}

float PremultipliedDifference(const Color& a, const Color& b) {
  return std::max({std::abs(a.a - b.a), std::abs(a.r * a.a - b.r * b.a), std::abs(a.g * a.a - b.g * b.a),
                   std::abs(a.b * a.a - b.b * b.a)});
}

TEST(PictureGrid, SamplesAsLinearFilteringWithWrapping) {
  // One row of four texels: 0, 1/3, 2/3, 1 in red.
  const Picture row = MakePicture(4, 1, [](float u, float) { return Color{(u * 4 - 0.5f) / 3, 0, 0, 1}; });
  struct Case {
    float x;
    float red;
  } cases[] = {
      {0.5f, 0.0f},          // a texel centre is the texel
      {2.5f, 2 / 3.0f},      //
      {1.0f, 1 / 6.0f},      // half way between the first two texels
      {3.25f, 11 / 12.0f},   // a quarter short of the last texel's centre
      {0.0f, 0.5f},          // the left edge blends the first texel with the last one
      {4.0f, 0.5f},          // and so does the right edge
  };
  for (const Case& c : cases) EXPECT_NEAR(PictureGrid::Sample(row, c.x, 0.5f).r, c.red, 1e-3f) << "at x " << c.x;
}

TEST(PictureGrid, AVignetteIsSoftAndItsCornersReproduceItEverywhere) {
  const Picture pic = Vignette(128);
  const PictureGrid& grid = PictureGrid::Of(pic);
  ASSERT_TRUE(grid.soft());
  // Checked at many more places than the analysis looks at, edges included.
  float worst = 0;
  for (int y = 0; y <= 128 * 7; ++y)
    for (int x = 0; x <= 128 * 7; ++x) {
      const float tx = x / 7.0f, ty = y / 7.0f;
      worst = std::max(worst, PremultipliedDifference(PictureGrid::Sample(pic, tx, ty),
                                                      grid.Interpolate(tx / 128, ty / 128)));
    }
  EXPECT_LE(worst, PictureGrid::kTolerance + 1e-4f);
  // Its rectangles cover each cell that is not clear once, and are far
  // fewer than the cells.
  const int n = grid.cells();
  std::vector<int> covers(size_t(n * n), 0);
  for (const CellRect& r : grid.softRects())
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) ++covers[size_t(y * n + x)];
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) ASSERT_EQ(covers[size_t(y * n + x)], grid.clear(x, y) ? 0 : 1) << x << "," << y;
  EXPECT_LT(grid.softRects().size(), size_t(n * n - grid.clearCount()) / 2);
  // Its clear middle is left out, its visible rim is not.
  EXPECT_TRUE(grid.clear(grid.cells() / 2, grid.cells() / 2));
  EXPECT_FALSE(grid.clear(0, 0));
  EXPECT_FALSE(grid.clear(grid.cells() / 2, 0));
}

TEST(PictureGrid, PicturesWithDetailAreNotSoft) {
  struct Case {
    const char* name;
    Picture pic;
  } cases[] = {
      {"sharp edge", HalfClear(64)},
      {"thin line", MakePicture(64, 64, [](float u, float) { return Color{1, 1, 1, std::abs(u - 0.5f) < 0.02f ? 1.f : 0.f}; })},
      {"fine stripes", MakePicture(64, 64, [](float u, float) { return Color{1, 1, 1, std::fmod(u * 64, 2.0f) < 1 ? 1.f : 0.5f}; })},
  };
  for (const Case& c : cases) EXPECT_FALSE(PictureGrid::Of(c.pic).soft()) << c.name;
}

TEST(PictureGrid, AFlatPictureNeedsOnlyTheCoarsestGrid) {
  const Picture pic = MakePicture(32, 32, [](float, float) { return Color{0.2f, 0.4f, 0.6f, 0.5f}; });
  const PictureGrid& grid = PictureGrid::Of(pic);
  EXPECT_TRUE(grid.soft());
  // Eight even cells and a strip along each edge.
  ASSERT_EQ(grid.cells(), 10);
  EXPECT_FLOAT_EQ(grid.lineU(1), 0.5f / 32);
  EXPECT_FLOAT_EQ(grid.lineU(2), 1 / 8.0f);
  EXPECT_FALSE(grid.anyClear());
}

TEST(PictureGrid, ACellIsClearOrFlatOnlyWithTheSameTexelsAllRoundIt) {
  // 64 texels; lines at 0, 0.5, 2, 4 ... 62, 63.5, 64 texels, so cell k
  // from 2 to 31 spans texels 2k-2 .. 2k and filters texels 2k-3 .. 2k.
  // The clear half is texels 32..63; the last two cells reach round to the
  // opaque first texel, as wrapping filtering does.
  const Picture pic = HalfClear(64);
  const PictureGrid& grid = PictureGrid::Of(pic);
  ASSERT_EQ(grid.cells(), 34);
  for (int cy = 0; cy < 34; ++cy)
    for (int cx = 0; cx < 34; ++cx) {
      ASSERT_EQ(grid.clear(cx, cy), cx >= 18 && cx <= 31) << cx << "," << cy;
      // The opaque half is flat where its cells reach neither the edge nor
      // the clear half: cell 1 (texels 0..2) to cell 15 (texels 27..30).
      ASSERT_EQ(grid.flat(cx, cy), cx >= 1 && cx <= 15) << cx << "," << cy;
    }
  EXPECT_EQ(grid.clearCount(), 14 * 34);
}

TEST(PictureGrid, IsMadeAgainWhenThePixelsChange) {
  Picture pic = Vignette(64);
  const PictureGrid* first = &PictureGrid::Of(pic);
  EXPECT_EQ(&PictureGrid::Of(pic), first) << "kept with the picture";
  ASSERT_TRUE(first->anyClear());

  // New pixels under a new version: the middle is no longer clear.
  for (size_t i = 3; i < pic.pixels.size(); i += 4) pic.pixels[i] = 255;
  ++pic.version;
  EXPECT_FALSE(PictureGrid::Of(pic).anyClear());

  // A copy given pixels of its own is not described by the original's grid.
  Picture copy = pic;
  copy.pixels = HalfClear(64).pixels;
  EXPECT_FALSE(PictureGrid::Of(copy).soft());
  EXPECT_TRUE(PictureGrid::Of(pic).soft());
}

TEST(PictureGrid, ASingleChannelPictureIsNotAnalysed) {
  Picture atlas;
  atlas.width = atlas.height = 16;
  atlas.channels = 1;
  atlas.pixels.assign(256, 0);
  const PictureGrid& grid = PictureGrid::Of(atlas);
  EXPECT_EQ(grid.cells(), 0);
  EXPECT_FALSE(grid.soft());
  EXPECT_FALSE(grid.anyClear());
}

}  // namespace
