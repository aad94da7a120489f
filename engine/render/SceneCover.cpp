#include "engine/render/SceneCover.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace engine {

namespace {

struct Box {
  float x0, y0, x1, y1;
};

// The axis-aligned rectangle drawn by indices k..k+5, when they lay it out
// as Quad does: corners in order round it, two triangles over them.
std::optional<Box> QuadRect(const Batch2D& ui, uint32_t k, bool opaque) {
  const auto& v = ui.vertices();
  const auto& idx = ui.indices();
  const uint32_t b = idx[k];
  if (idx[k + 1] != b + 1 || idx[k + 2] != b + 2 || idx[k + 3] != b || idx[k + 4] != b + 2 || idx[k + 5] != b + 3)
    return std::nullopt;
  const Vertex2D& p0 = v[b];
  const Vertex2D& p1 = v[b + 1];
  const Vertex2D& p2 = v[b + 2];
  const Vertex2D& p3 = v[b + 3];
  if (opaque && (p0.a != 255 || p1.a != 255 || p2.a != 255 || p3.a != 255)) return std::nullopt;
  if (p0.y != p1.y || p1.x != p2.x || p2.y != p3.y || p3.x != p0.x) return std::nullopt;
  return Box{std::min(p0.x, p2.x), std::min(p0.y, p2.y), std::max(p0.x, p2.x), std::max(p0.y, p2.y)};
}

bool Plain(const DrawCommand2D& c) { return c.texture == &WhitePicture() && !c.sdf; }

// The opaque rectangles among the plain quads, into `out`.
void OpaqueRects(const Batch2D& ui, std::vector<Box>& out) {
  out.clear();
  for (const DrawCommand2D& c : ui.commands()) {
    if (!Plain(c)) continue;
    for (uint32_t k = c.firstIndex; k + 6 <= c.firstIndex + c.indexCount; k += 6)
      if (const auto r = QuadRect(ui, k, true)) out.push_back(*r);
  }
}

// Every triangle of `c` belongs to a rectangle over the whole frame.
bool CoversFrame(const Batch2D& ui, const DrawCommand2D& c, int width, int height) {
  if (c.indexCount % 6 != 0) return false;
  for (uint32_t k = c.firstIndex; k < c.firstIndex + c.indexCount; k += 6) {
    const auto r = QuadRect(ui, k, false);
    if (!r || r->x0 > 0 || r->y0 > 0 || r->x1 < float(width) || r->y1 < float(height)) return false;
  }
  return true;
}

}  // namespace

size_t SceneTints(const Batch2D& ui, int width, int height) {
  size_t n = 0;
  for (const DrawCommand2D& c : ui.commands()) {
    if (!Plain(c)) break;
    if (!c.soft && !CoversFrame(ui, c, width, height)) break;
    ++n;
  }
  return n;
}

PixelRect VisibleSceneRect(const Batch2D& ui, int width, int height) {
  // Open in float pixels; a rectangle only counts where it covers whole
  // pixels, so the edge pixel it half covers is still drawn.
  float x0 = 0, y0 = 0, x1 = float(width), y1 = float(height);
  // Asked every frame: kept, so it does not allocate again.
  static thread_local std::vector<Box> rects;
  OpaqueRects(ui, rects);
  for (bool cut = true; cut && x0 < x1 && y0 < y1;) {
    cut = false;
    for (const Box& r : rects) {
      const bool tall = r.y0 <= y0 && r.y1 >= y1, wide = r.x0 <= x0 && r.x1 >= x1;
      float nx0 = x0, ny0 = y0, nx1 = x1, ny1 = y1;
      if (tall && r.x0 <= x0 && r.x1 > x0) nx0 = r.x1;
      if (tall && r.x1 >= x1 && r.x0 < x1) nx1 = r.x0;
      if (wide && r.y0 <= y0 && r.y1 > y0) ny0 = r.y1;
      if (wide && r.y1 >= y1 && r.y0 < y1) ny1 = r.y0;
      if (nx0 != x0 || ny0 != y0 || nx1 != x1 || ny1 != y1) {
        x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
        cut = true;
      }
    }
  }
  PixelRect open{int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1))};
  open.x0 = std::clamp(open.x0, 0, width);
  open.y0 = std::clamp(open.y0, 0, height);
  open.x1 = std::clamp(open.x1, open.x0, width);
  open.y1 = std::clamp(open.y1, open.y0, height);
  if (x0 >= x1 || y0 >= y1) return {};
  return open;
}

}  // namespace engine
