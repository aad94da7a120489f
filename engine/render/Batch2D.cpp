#include "engine/render/Batch2D.h"

#include <algorithm>
#include <cmath>

#include "engine/render/PictureGrid.h"

namespace engine {

namespace {

uint8_t Byte(float f) { return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }
Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Filtering does nothing but interpolate between texels this far apart on
// screen, which the vertex colours of a fine enough grid do as well.
constexpr float kSoftMagnification = 3.0f;
// Cells smaller than this on screen would cost more in triangles than the
// texture reads they save.
constexpr float kMinCellPixels = 8.0f;
// Below this many pixels a rectangle, the triangles cost a tiled software
// rasteriser about what the texture reads they save: a small busy picture
// (the finest grid reproduces any of 16 texels a side) stays textured.
constexpr float kMinPixelsPerSoftRect = 2048.0f;
constexpr uint32_t kNoVertex = UINT32_MAX;

float Along(float a, float b, float f) { return f >= 1 ? b : a + (b - a) * f; }
Vec2 GridPoint(const PictureGrid& g, Vec2 p0, Vec2 p1, int i, int j) {
  return {Along(p0.x, p1.x, g.lineU(i)), Along(p0.y, p1.y, g.lineV(j))};
}
Vec2 GridUV(const PictureGrid& g, int i, int j) { return {g.lineU(i), g.lineV(j)}; }

struct CellRun {
  int first, end;  // cells [first, end) of a row
  Color colour;    // of flat cells
  bool operator==(const CellRun&) const = default;
};

// A row's runs of flat cells (split where their colour changes), or of the
// detailed ones that need the texture.
std::vector<CellRun> RowRuns(const PictureGrid& grid, int row, bool flat) {
  std::vector<CellRun> runs;
  for (int cx = 0; cx < grid.cells(); ++cx) {
    if (grid.clear(cx, row) || grid.flat(cx, row) != flat) continue;
    const Color colour = flat ? grid.corner(cx, row) : Color{};
    if (!runs.empty() && runs.back().end == cx && runs.back().colour == colour) ++runs.back().end;
    else runs.push_back({cx, cx + 1, colour});
  }
  return runs;
}

// Rectangles over those runs, a row's runs merged with the next rows' while
// they are the same.
template <class Emit>
void EachRectangle(const PictureGrid& grid, bool flat, const Emit& emit) {
  std::vector<CellRun> open = RowRuns(grid, 0, flat);
  int openRow = 0;
  for (int cy = 1; cy < grid.cells(); ++cy) {
    std::vector<CellRun> runs = RowRuns(grid, cy, flat);
    if (runs == open) continue;
    for (const CellRun& r : open) emit(r, openRow, cy);
    open = std::move(runs);
    openRow = cy;
  }
  for (const CellRun& r : open) emit(r, openRow, grid.cells());
}

}  // namespace

void Batch2D::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
}

Vertex2D Batch2D::V(Vec2 p, Vec2 uv, const Color& c) { return {p.x, p.y, uv.x, uv.y, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

void Batch2D::Use(const Picture& texture, bool sdf, bool soft) {
  if (!commands_.empty()) {
    DrawCommand2D& last = commands_.back();
    if (last.texture == &texture && last.sdf == sdf && last.soft == soft) return;
    if (last.indexCount == 0) {
      last.texture = &texture;
      last.sdf = sdf;
      last.soft = soft;
      return;
    }
  }
  commands_.push_back({&texture, sdf, uint32_t(indices_.size()), 0, soft});
}

void Batch2D::Quad(const Picture& texture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c) {
  if (c.a <= 0) return;
  if (const PictureGrid* grid = GridFor(texture, p0, p1, uv0, uv1)) {
    const float scale = std::min(std::abs(p1.x - p0.x) / float(texture.width), std::abs(p1.y - p0.y) / float(texture.height));
    const float pixelsPerRect = std::abs((p1.x - p0.x) * (p1.y - p0.y)) / float(std::max<size_t>(grid->softRects().size(), 1));
    if (grid->soft() && scale >= kSoftMagnification && pixelsPerRect >= kMinPixelsPerSoftRect) {
      SoftCells(*grid, p0, p1, c);
      return;
    }
    if (grid->anyClear() || grid->anyFlat()) {
      VisibleCells(texture, *grid, p0, p1, c);
      return;
    }
  }
  const Vec2 p[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
  const Vec2 uv[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
  QuadPoints(texture, p, uv, c, false);
}

// The grid of a whole picture drawn at least at its own size (so only its
// full-size level is read) and large enough for cells to pay; null when the
// quad is drawn as it is.
const PictureGrid* Batch2D::GridFor(const Picture& texture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1) const {
  if (&texture == &WhitePicture() || texture.channels != 4 || !texture.smooth || texture.missing) return nullptr;
  if (uv0.x != 0 || uv0.y != 0 || uv1.x != 1 || uv1.y != 1) return nullptr;
  const float w = std::abs(p1.x - p0.x), h = std::abs(p1.y - p0.y);
  if (w < float(texture.width) || h < float(texture.height)) return nullptr;
  if (std::min(w, h) < kMinCellPixels * 8) return nullptr;  // not even the coarsest grid would pay
  const PictureGrid& grid = PictureGrid::Of(texture);
  const float cells = float(grid.cells());
  if (grid.cells() == 0 || w / cells < kMinCellPixels || h / cells < kMinCellPixels) return nullptr;
  return &grid;
}

// Vertex-coloured rectangles in the plain white picture, which the GL
// backend draws without reading a texture. Rectangles share the corners
// they meet at.
void Batch2D::SoftCells(const PictureGrid& grid, Vec2 p0, Vec2 p1, const Color& c) {
  Use(WhitePicture(), false, true);
  const int n = grid.cells();
  gridVertices_.assign(size_t(n + 1) * size_t(n + 1), kNoVertex);
  const auto vertex = [&](int i, int j) {
    uint32_t& slot = gridVertices_[size_t(j * (n + 1) + i)];
    if (slot == kNoVertex) {
      slot = uint32_t(vertices_.size());
      vertices_.push_back(V(GridPoint(grid, p0, p1, i, j), {0, 0}, Mul(grid.corner(i, j), c)));
    }
    return slot;
  };
  const auto seen = [&](int i, int j) { return Byte(grid.corner(i, j).a * c.a) > 0; };
  for (const CellRect& r : grid.softRects()) {
    // Faded so far that none of its corners shows: nothing inside can.
    if (!seen(r.x0, r.y0) && !seen(r.x1, r.y0) && !seen(r.x1, r.y1) && !seen(r.x0, r.y1)) continue;
    const uint32_t a = vertex(r.x0, r.y0), b = vertex(r.x1, r.y0), d = vertex(r.x1, r.y1), e = vertex(r.x0, r.y1);
    indices_.insert(indices_.end(), {a, b, d, a, d, e});
    commands_.back().indexCount += 6;
  }
}

// The picture as before, less its clear cells, and its flat cells in their
// colour from the plain white picture: both as rectangles over runs of
// cells. Flat and detailed cells do not overlap, so which is drawn first
// does not matter.
void Batch2D::VisibleCells(const Picture& texture, const PictureGrid& grid, Vec2 p0, Vec2 p1, const Color& c) {
  Use(WhitePicture(), false);
  EachRectangle(grid, true, [&](const CellRun& r, int row0, int row1) {
    Rectangle(GridPoint(grid, p0, p1, r.first, row0), GridPoint(grid, p0, p1, r.end, row1), {0, 0}, {1, 1},
              Mul(r.colour, c));
  });
  Use(texture, false);
  EachRectangle(grid, false, [&](const CellRun& r, int row0, int row1) {
    Rectangle(GridPoint(grid, p0, p1, r.first, row0), GridPoint(grid, p0, p1, r.end, row1), GridUV(grid, r.first, row0),
              GridUV(grid, r.end, row1), c);
  });
}

void Batch2D::Rectangle(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c) {
  const uint32_t base = uint32_t(vertices_.size());
  vertices_.push_back(V(p0, uv0, c));
  vertices_.push_back(V({p1.x, p0.y}, {uv1.x, uv0.y}, c));
  vertices_.push_back(V(p1, uv1, c));
  vertices_.push_back(V({p0.x, p1.y}, {uv0.x, uv1.y}, c));
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  commands_.back().indexCount += 6;
}

void Batch2D::QuadPoints(const Picture& texture, const Vec2 p[4], const Vec2 uv[4], const Color& c, bool sdf) {
  if (c.a <= 0) return;
  Use(texture, sdf);
  const uint32_t base = uint32_t(vertices_.size());
  for (int i = 0; i < 4; ++i) vertices_.push_back(V(p[i], uv[i], c));
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  commands_.back().indexCount += 6;
}

void Batch2D::Triangle(const Picture& texture, const Vec2 p[3], const Vec2 uv[3], const Color& c) {
  if (c.a <= 0) return;
  Use(texture, false);
  const uint32_t base = uint32_t(vertices_.size());
  for (int i = 0; i < 3; ++i) vertices_.push_back(V(p[i], uv[i], c));
  indices_.insert(indices_.end(), {base, base + 1, base + 2});
  commands_.back().indexCount += 3;
}

void Batch2D::Glyphs(const std::vector<GlyphQuad>& glyphs, Vec2 offset, const Color* override) {
  for (const auto& g : glyphs) {
    const Vec2 p0 = g.p0 + offset, p1 = g.p1 + offset;
    // Italics lean the top edge right by a fifth of the glyph's height.
    const float lean = g.italic ? (p1.y - p0.y) * 0.2f : 0;
    const Vec2 p[4] = {{p0.x + lean, p0.y}, {p1.x + lean, p0.y}, p1, {p0.x, p1.y}};
    const Vec2 uv[4] = {g.uv0, {g.uv1.x, g.uv0.y}, g.uv1, {g.uv0.x, g.uv1.y}};
    QuadPoints(g.font->atlas(), p, uv, override ? *override : g.color, true);
  }
}

}  // namespace engine
