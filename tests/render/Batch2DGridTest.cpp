#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/Batch2D.h"
#include "engine/render/PictureGrid.h"

#include "PictureTestSupport.h"

using namespace engine;

namespace {

using rendertest::MakePicture;
using rendertest::Vignette;

// A black frame round a clear disc, as the scope is: sharp, mostly clear.
Picture Ring(int size) {
  return MakePicture(size, size, [](float u, float v) {
    return Color{0, 0, 0, std::hypot(u * 2 - 1, v * 2 - 1) > 0.9f ? 1.f : 0.f};
  });
}

float TriangleArea(const Batch2D& b, size_t first) {
  const Vertex2D& p = b.vertices()[b.indices()[first]];
  const Vertex2D& q = b.vertices()[b.indices()[first + 1]];
  const Vertex2D& r = b.vertices()[b.indices()[first + 2]];
  return std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
}

float CoveredArea(const Batch2D& b) {
  float area = 0;
  for (size_t i = 0; i < b.indices().size(); i += 3) area += TriangleArea(b, i);
  return area;
}

float CoveredArea(const Batch2D& b, const DrawCommand2D& c) {
  float area = 0;
  for (size_t i = c.firstIndex; i < c.firstIndex + c.indexCount; i += 3) area += TriangleArea(b, i);
  return area;
}

// The screen area of the cells `pick` chooses.
template <class Pick>
float CellArea(const PictureGrid& grid, Vec2 size, const Pick& pick) {
  float area = 0;
  for (int cy = 0; cy < grid.cells(); ++cy)
    for (int cx = 0; cx < grid.cells(); ++cx)
      if (pick(cx, cy)) area += (grid.lineU(cx + 1) - grid.lineU(cx)) * (grid.lineV(cy + 1) - grid.lineV(cy));
  return area * size.x * size.y;
}

// How many of the batch's triangles hold point q (inside, not on an edge).
int TrianglesAt(const Batch2D& b, Vec2 q) {
  int count = 0;
  for (size_t i = 0; i < b.indices().size(); i += 3) {
    const Vertex2D* v[3] = {&b.vertices()[b.indices()[i]], &b.vertices()[b.indices()[i + 1]],
                            &b.vertices()[b.indices()[i + 2]]};
    float side[3];
    for (int k = 0; k < 3; ++k) {
      const Vertex2D& p = *v[k];
      const Vertex2D& r = *v[(k + 1) % 3];
      side[k] = (r.x - p.x) * (q.y - p.y) - (r.y - p.y) * (q.x - p.x);
    }
    count += (side[0] > 0 && side[1] > 0 && side[2] > 0) || (side[0] < 0 && side[1] < 0 && side[2] < 0);
  }
  return count;
}

TEST(Batch2DGrid, ASoftPictureStretchedLargeIsDrawnAsColouredRectanglesWithoutItsClearCells) {
  const Picture pic = Vignette(128);
  const PictureGrid& grid = PictureGrid::Of(pic);
  ASSERT_TRUE(grid.soft());
  ASSERT_TRUE(grid.anyClear());
  const Color tint{0.69f, 0, 0, 0.4f};
  Batch2D b;
  b.Quad(pic, {0, 0}, {1280, 720}, {0, 0}, {1, 1}, tint);

  ASSERT_EQ(b.commands().size(), 1u);
  EXPECT_EQ(b.commands()[0].texture, &WhitePicture()) << "no texture read";
  // Corners are shared: never more vertices than grid corners.
  const int n = grid.cells();
  EXPECT_LE(b.vertices().size(), size_t((n + 1) * (n + 1)));
  EXPECT_LT(CoveredArea(b), 0.9f * 1280 * 720) << "the clear middle is left out";
  // Merged into far fewer rectangles than there are cells.
  EXPECT_LT(b.indices().size() / 6, size_t(n * n - grid.clearCount()) / 2);
  // Every cell is drawn once, except the clear ones and those too faded to
  // show; a point just off each cell's centre avoids the triangles' edges.
  for (int cy = 0; cy < n; ++cy)
    for (int cx = 0; cx < n; ++cx) {
      const float u = grid.lineU(cx) + (grid.lineU(cx + 1) - grid.lineU(cx)) * 0.47f;
      const float v = grid.lineV(cy) + (grid.lineV(cy + 1) - grid.lineV(cy)) * 0.61f;
      const int drawn = TrianglesAt(b, {u * 1280, v * 720});
      if (grid.clear(cx, cy)) ASSERT_EQ(drawn, 0) << cx << "," << cy;
      else if (grid.Interpolate(u, v).a * tint.a * 255 > 1.0f) ASSERT_EQ(drawn, 1) << cx << "," << cy;
      else ASSERT_LE(drawn, 1) << cx << "," << cy;
    }
  // Every vertex sits on a grid corner and carries that corner's colour
  // times the tint.
  const auto line = [&](float f, bool across) {
    for (int i = 0; i <= n; ++i)
      if (std::abs((across ? grid.lineU(i) : grid.lineV(i)) - f) < 1e-5f) return i;
    return -1;
  };
  for (const Vertex2D& v : b.vertices()) {
    const int i = line(v.x / 1280, true), j = line(v.y / 720, false);
    ASSERT_GE(i, 0) << v.x;
    ASSERT_GE(j, 0) << v.y;
    const Color& c = grid.corner(i, j);
    EXPECT_NEAR(v.r, c.r * tint.r * 255, 0.6f);
    EXPECT_NEAR(v.g, 0, 0.6f);
    EXPECT_NEAR(v.a, c.a * tint.a * 255, 0.6f);
  }
}

TEST(Batch2DGrid, APictureWithClearCellsReadsItsTextureOnlyForItsDetail) {
  const Picture pic = Ring(64);
  const PictureGrid& grid = PictureGrid::Of(pic);
  ASSERT_FALSE(grid.soft());
  ASSERT_TRUE(grid.anyClear());
  ASSERT_TRUE(grid.anyFlat());
  Batch2D b;
  const Vec2 p0{100, 20}, p1{420, 340};  // 5x
  b.Quad(pic, p0, p1, {0, 0}, {1, 1}, {1, 1, 1, 1});

  // The black corners in plain colour, then the ring's edge from the
  // texture; the clear disc not at all.
  ASSERT_EQ(b.commands().size(), 2u);
  const DrawCommand2D& plain = b.commands()[0];
  const DrawCommand2D& textured = b.commands()[1];
  EXPECT_EQ(plain.texture, &WhitePicture());
  EXPECT_EQ(textured.texture, &pic);
  const Vec2 size = p1 - p0;
  EXPECT_NEAR(CoveredArea(b, plain), CellArea(grid, size, [&](int x, int y) { return grid.flat(x, y); }), 1.0f);
  EXPECT_NEAR(CoveredArea(b, textured),
              CellArea(grid, size, [&](int x, int y) { return !grid.flat(x, y) && !grid.clear(x, y); }), 1.0f);
  EXPECT_LT(CoveredArea(b, textured), 0.4f * size.x * size.y);
  EXPECT_LT(CoveredArea(b), 0.6f * size.x * size.y) << "most of the disc is left out";
  for (uint32_t k = plain.firstIndex; k < plain.firstIndex + plain.indexCount; ++k) {
    const Vertex2D& v = b.vertices()[b.indices()[k]];
    ASSERT_EQ(v.r + v.g + v.b, 0);
    ASSERT_EQ(v.a, 255) << "opaque, so drawn without blending";
  }
  // Each textured vertex reads the picture where the whole quad would have.
  for (uint32_t k = textured.firstIndex; k < textured.firstIndex + textured.indexCount; ++k) {
    const Vertex2D& v = b.vertices()[b.indices()[k]];
    EXPECT_NEAR(v.u, (v.x - p0.x) / size.x, 1e-5f);
    EXPECT_NEAR(v.v, (v.y - p0.y) / size.y, 1e-5f);
  }
  // Rows with the same runs are merged: far fewer rectangles than cells.
  EXPECT_LT(b.indices().size() / 6, size_t(grid.cells() * grid.cells() - grid.clearCount()) / 2);
}

TEST(Batch2DGrid, OtherQuadsAreDrawnAsOneTexturedQuad) {
  const Picture vignette = Vignette(128), small = Vignette(16), stripes = MakePicture(64, 64, [](float u, float) {
    return Color{std::fmod(u * 64, 2.0f) < 1 ? 1.f : 0.f, 0, 0, 1};
  });
  Picture atlas;
  atlas.width = atlas.height = 128;
  atlas.channels = 1;
  atlas.pixels.assign(128 * 128, 0);
  // Any picture this small is reproduced exactly by the finest grid, but
  // noise would need a rectangle per cell.
  const Picture noise = MakePicture(16, 16, [](float u, float v) {
    const unsigned h = unsigned(u * 16) * 2654435761u ^ unsigned(v * 16) * 40503u;
    return Color{float(h % 7) / 6, float(h % 5) / 4, float(h % 3) / 2, 1};
  });
  Picture crisp = Vignette(128);
  crisp.smooth = false;
  struct Case {
    const char* name;
    const Picture* pic;
    Vec2 p1, uv1;
  } cases[] = {
      {"drawn smaller than the picture", &vignette, {100, 100}, {1, 1}},
      {"a part of the picture", &vignette, {1280, 720}, {0.5f, 1}},
      {"too small on screen for cells to pay", &small, {60, 60}, {1, 1}},
      {"detail all over, nothing clear or flat", &stripes, {640, 640}, {1, 1}},
      {"small and busy: more triangles than it saves", &noise, {600, 600}, {1, 1}},
      {"single channel", &atlas, {1280, 720}, {1, 1}},
      {"not filtered", &crisp, {1280, 720}, {1, 1}},
  };
  for (const Case& c : cases) {
    Batch2D b;
    b.Quad(*c.pic, {0, 0}, c.p1, {0, 0}, c.uv1, {1, 1, 1, 1});
    ASSERT_EQ(b.commands().size(), 1u) << c.name;
    EXPECT_EQ(b.commands()[0].texture, c.pic) << c.name;
    ASSERT_EQ(b.vertices().size(), 4u) << c.name;
    EXPECT_FLOAT_EQ(b.vertices()[2].x, c.p1.x) << c.name;
    EXPECT_FLOAT_EQ(b.vertices()[2].u, c.uv1.x) << c.name;
  }
}

TEST(Batch2DGrid, FlatCellsJoinTheRunOfPlainRectanglesAroundThemAndSoftOnesAreTheirOwn) {
  const Picture vignette = Vignette(128), ring = Ring(64);
  Batch2D b;
  b.Rect({0, 0}, {10, 10}, {0, 0, 0, 1});
  b.Quad(vignette, {0, 0}, {1280, 720}, {0, 0}, {1, 1}, {1, 0, 0, 0.5f});
  b.Rect({20, 20}, {30, 30}, {1, 1, 1, 1});
  b.Quad(ring, {0, 0}, {512, 512}, {0, 0}, {1, 1}, {1, 1, 1, 1});
  // The soft cells are told apart (they may be drawn onto the scene); the
  // ring's flat cells join the plain rectangle before them.
  ASSERT_EQ(b.commands().size(), 4u);
  for (size_t i : {0u, 1u, 2u}) EXPECT_EQ(b.commands()[i].texture, &WhitePicture()) << i;
  EXPECT_EQ(b.commands()[3].texture, &ring);
  EXPECT_EQ(b.commands()[0].indexCount, 6u);
  EXPECT_TRUE(b.commands()[1].soft);
  EXPECT_FALSE(b.commands()[2].soft);
  EXPECT_GT(b.commands()[2].indexCount, 6u) << "the flat cells join the plain rectangle";
  for (size_t i = 1; i < 4; ++i)
    EXPECT_EQ(b.commands()[i].firstIndex, b.commands()[i - 1].firstIndex + b.commands()[i - 1].indexCount) << i;
  EXPECT_EQ(b.commands()[3].firstIndex + b.commands()[3].indexCount, b.indices().size());
}

TEST(Batch2DGrid, AFullyFadedQuadDrawsNothing) {
  const Picture pic = Vignette(128);
  Batch2D b;
  b.Quad(pic, {0, 0}, {1280, 720}, {0, 0}, {1, 1}, {1, 0, 0, 0});
  EXPECT_TRUE(b.empty());
}

}  // namespace
