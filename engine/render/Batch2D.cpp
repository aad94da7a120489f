#include "engine/render/Batch2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
uint8_t Byte(float f) { return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

void Batch2D::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
}

Vertex2D Batch2D::V(Vec2 p, Vec2 uv, const Color& c) { return {p.x, p.y, uv.x, uv.y, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

void Batch2D::Use(const Picture& texture, bool sdf) {
  if (!commands_.empty() && commands_.back().texture == &texture && commands_.back().sdf == sdf) return;
  if (!commands_.empty() && commands_.back().indexCount == 0) {
    commands_.back().texture = &texture;
    commands_.back().sdf = sdf;
    return;
  }
  commands_.push_back({&texture, sdf, uint32_t(indices_.size()), 0});
}

void Batch2D::Quad(const Picture& texture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c) {
  const Vec2 p[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
  const Vec2 uv[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
  QuadPoints(texture, p, uv, c, false);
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
