#pragma once
// Batched 2D geometry in window pixels (origin top-left): everything the UI,
// the on-screen controls, the ad views and the console draw goes through
// one of these, and the GL backend draws it with one draw call per run of
// the same picture. Built on the CPU, so tests and benchmarks can inspect it
// without a GL context.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Font.h"
#include "engine/render/Picture.h"

namespace engine {

class PictureGrid;

struct Vertex2D {
  float x, y, u, v;
  uint8_t r, g, b, a;
};

struct DrawCommand2D {
  const Picture* texture;
  bool sdf;  // the texture is a font's distance field
  uint32_t firstIndex;
  uint32_t indexCount;
  // Its colours change only gradually across it (a soft picture's cells):
  // drawn at a lower resolution and stretched, it would look the same.
  bool soft = false;
};

class Batch2D {
 public:
  void Clear();
  // An axis-aligned rectangle with texture coordinates at its corners. A
  // whole picture stretched large is drawn from its PictureGrid where that
  // gives the same look for less work: a soft one as vertex-coloured cells
  // with no texture read, others without their clear cells and with their
  // flat ones in plain colour.
  void Quad(const Picture& texture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c);
  void Rect(Vec2 p0, Vec2 p1, const Color& c) { Quad(WhitePicture(), p0, p1, {0, 0}, {1, 1}, c); }
  // Any four corners, in order around the quad.
  void QuadPoints(const Picture& texture, const Vec2 p[4], const Vec2 uv[4], const Color& c, bool sdf = false);
  void Triangle(const Picture& texture, const Vec2 p[3], const Vec2 uv[3], const Color& c);
  void Glyphs(const std::vector<GlyphQuad>& glyphs, Vec2 offset = {0, 0}, const Color* override = nullptr);

  const std::vector<Vertex2D>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<DrawCommand2D>& commands() const { return commands_; }
  bool empty() const { return indices_.empty(); }

 private:
  void Use(const Picture& texture, bool sdf, bool soft = false);
  const PictureGrid* GridFor(const Picture& texture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1) const;
  void SoftCells(const PictureGrid& grid, Vec2 p0, Vec2 p1, const Color& c);
  void VisibleCells(const Picture& texture, const PictureGrid& grid, Vec2 p0, Vec2 p1, const Color& c);
  void Rectangle(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c);
  static Vertex2D V(Vec2 p, Vec2 uv, const Color& c);
  std::vector<Vertex2D> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<DrawCommand2D> commands_;
  std::vector<uint32_t> gridVertices_;  // scratch: the vertex made for each grid corner
};

}  // namespace engine
