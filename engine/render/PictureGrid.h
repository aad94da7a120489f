#pragma once
// What a picture looks like from far above its texels: an N x N grid over
// it, the colour texture filtering gives at each grid corner, whether
// interpolating between those corners alone reproduces the picture
// ("soft"), and which cells nothing can be seen in.
//
// Half a texel in from each edge filtering turns from wrapping round to
// the texels themselves, a bend no coarse cell follows; so the grid has a
// thin strip of cells along each edge, and its lines are kept as a list.
//
// A software rasteriser pays for every texel it reads, and a picture
// stretched over the whole screen (the pain flash) reads four per pixel. A
// soft picture can instead be drawn as vertex-coloured cells with no
// texture at all, a clear cell need not be drawn at all, and a flat cell
// (one colour all over) is that colour without a texture read.
//
// Built once per picture version and kept with the picture (Of); the UI is
// built on one thread, which is the only one that asks.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Picture.h"

namespace engine {

struct CellRect {
  int x0, y0, x1, y1;  // cells [x0, x1) x [y0, y1)
};

class PictureGrid {
 public:
  // Largest difference, in premultiplied colour or alpha, between the
  // filtered picture and the corner interpolation for a picture to count
  // as soft.
  static constexpr float kTolerance = 3.0f / 255.0f;

  // The analysis of the picture's current pixels, made on first use.
  static const PictureGrid& Of(const Picture& pic);
  explicit PictureGrid(const Picture& pic);

  // Straight RGBA (0..1) as linear filtering with wrapping samples the
  // picture at (x, y) in texel units: (0, 0) is the top-left corner of the
  // picture, (width, height) the bottom-right.
  static Color Sample(const Picture& pic, float x, float y);

  // Cells along each side (N plus the edge strips); 0 when not analysed.
  int cells() const { return cells_; }
  // Where line i (0 <= i <= cells) crosses, as a fraction of the picture's
  // width (lineU) or height (lineV): 0 and 1 are its edges.
  float lineU(int i) const { return lineU_[size_t(i)]; }
  float lineV(int j) const { return lineV_[size_t(j)]; }
  bool soft() const { return soft_; }
  bool anyClear() const { return clearCount_ > 0; }
  int clearCount() const { return clearCount_; }
  bool anyFlat() const { return flatCount_ > 0; }
  // Alpha 0 in the cell and one texel round it, so filtering cannot bring
  // anything into it.
  bool clear(int cx, int cy) const { return kind(cx, cy) == CellKind::Clear; }
  // Every texel of the cell and one round it the same and not clear:
  // filtering gives that colour all over, the colour of its corners.
  bool flat(int cx, int cy) const { return kind(cx, cy) == CellKind::Flat; }
  // The filtered picture where lines i and j cross.
  const Color& corner(int i, int j) const { return corners_[size_t(j * (cells_ + 1) + i)]; }
  // A soft picture as it is drawn: its cells that are not clear merged into
  // rectangles, each as large as interpolating between its own four
  // corners alone allows. Fewer, larger triangles cost a tiled software
  // rasteriser far less than the same pixels in small ones. Empty when the
  // picture is not soft.
  const std::vector<CellRect>& softRects() const { return softRects_; }
  // The colour drawn at (u, v) in 0..1: a soft picture's rectangle there
  // interpolated between its corners (clear where there is none), or
  // otherwise the cell there between its own.
  Color Interpolate(float u, float v) const;

 private:
  bool Describes(const Picture& pic) const;
  void PlaceLines(const Picture& pic, int n);
  void SampleCorners(const Picture& pic);
  struct Kinks;
  bool Reproduces(const Kinks& kinks) const;
  bool Fits(const CellRect& r, const Kinks& kinks, float tolerance) const;
  Color Bilinear(const CellRect& r, float u, float v) const;
  void MergeSoftCells(const Kinks& kinks);
  enum class CellKind : uint8_t { Detailed, Clear, Flat };
  CellKind kind(int cx, int cy) const { return kinds_[size_t(cy * cells_ + cx)]; }
  void ClassifyCells(const Picture& pic);

  // What the analysis was made from: a new version, or a copy with pixels
  // of its own, is analysed again.
  uint32_t version_ = 0;
  const uint8_t* pixels_ = nullptr;
  size_t size_ = 0;
  int width_ = 0, height_ = 0;

  int cells_ = 0;
  bool soft_ = false;
  int clearCount_ = 0, flatCount_ = 0;
  std::vector<float> lineU_, lineV_;
  std::vector<Color> corners_;
  std::vector<CellKind> kinds_;
  std::vector<CellRect> softRects_;
  std::vector<int32_t> rectOf_;  // per cell: its index in softRects_, or -1
};

}  // namespace engine
