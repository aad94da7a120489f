#include "engine/render/PictureGrid.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {

namespace {

// Coarse first: the fewer cells a soft picture needs, the fewer triangles.
constexpr int kGridSizes[] = {8, 16, 32};
// A picture that is not soft still has its clear cells left out, so it gets
// the finest grid.
constexpr int kClearGridSize = 32;

int Wrap(int i, int n) { return ((i % n) + n) % n; }

const uint8_t* TexelBytes(const Picture& pic, int x, int y) {
  return &pic.pixels[(size_t(Wrap(y, pic.height)) * size_t(pic.width) + size_t(Wrap(x, pic.width))) * 4];
}

Color Texel(const Picture& pic, int x, int y) {
  const uint8_t* p = TexelBytes(pic, x, y);
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// What reaches the screen is colour times alpha over what lay behind times
// one minus alpha, so that is what two colours are compared in.
float Difference(const Color& a, const Color& b) {
  return std::max({std::abs(a.a - b.a), std::abs(a.r * a.a - b.r * b.a), std::abs(a.g * a.a - b.g * b.a),
                   std::abs(a.b * a.a - b.b * b.a)});
}

// N even cells, with or without the edge strips.
std::vector<float> LinesAlong(int texels, int n, bool strips) {
  const float strip = 0.5f / float(texels);
  std::vector<float> at{0};
  if (strips) at.push_back(strip);
  for (int i = 1; i < n; ++i) at.push_back(float(i) / float(n));
  if (strips) at.push_back(1 - strip);
  at.push_back(1);
  return at;
}

// Both the filtered picture and the corner interpolation are bilinear
// between their own lines (texel centres, grid lines), so comparing them
// where those lines cross is comparing them everywhere. In texel units.
std::vector<float> KinksAlong(int texels, const std::vector<float>& lines) {
  std::vector<float> at;
  at.reserve(size_t(texels) + lines.size());
  for (int k = 0; k < texels; ++k) at.push_back(float(k) + 0.5f);
  for (float l : lines) at.push_back(l * float(texels));
  std::sort(at.begin(), at.end());
  return at;
}

// The cell of `lines` holding f (0..1).
int CellAt(const std::vector<float>& lines, float f) {
  const auto above = std::upper_bound(lines.begin() + 1, lines.end() - 1, f);
  return int(above - lines.begin()) - 1;
}

}  // namespace

const PictureGrid& PictureGrid::Of(const Picture& pic) {
  if (!pic.grid || !pic.grid->Describes(pic)) pic.grid = std::make_shared<const PictureGrid>(pic);
  return *pic.grid;
}

bool PictureGrid::Describes(const Picture& pic) const {
  return version_ == pic.version && pixels_ == pic.pixels.data() && size_ == pic.pixels.size() &&
         width_ == pic.width && height_ == pic.height;
}

PictureGrid::PictureGrid(const Picture& pic)
    : version_(pic.version), pixels_(pic.pixels.data()), size_(pic.pixels.size()), width_(pic.width),
      height_(pic.height) {
  const bool readable = pic.channels == 4 && pic.width > 0 && pic.height > 0 &&
                        pic.pixels.size() >= size_t(pic.width) * size_t(pic.height) * 4;
  if (!readable) return;
  for (int n : kGridSizes) {
    PlaceLines(pic, n);
    SampleCorners(pic);
    if (Reproduces(pic)) {
      soft_ = true;
      break;
    }
  }
  if (!soft_) {
    PlaceLines(pic, kClearGridSize);
    SampleCorners(pic);
  }
  ClassifyCells(pic);
}

Color PictureGrid::Sample(const Picture& pic, float x, float y) {
  const float sx = x - 0.5f, sy = y - 0.5f;
  const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
  const float fx = sx - float(x0), fy = sy - float(y0);
  const Color top = Lerp(Texel(pic, x0, y0), Texel(pic, x0 + 1, y0), fx);
  const Color bottom = Lerp(Texel(pic, x0, y0 + 1), Texel(pic, x0 + 1, y0 + 1), fx);
  return Lerp(top, bottom, fy);
}

void PictureGrid::PlaceLines(const Picture& pic, int n) {
  // A strip narrower than a cell on both sides, or none, so that both
  // sides have as many lines.
  const bool strips = std::min(pic.width, pic.height) * 2 > n;
  lineU_ = LinesAlong(pic.width, n, strips);
  lineV_ = LinesAlong(pic.height, n, strips);
  cells_ = int(lineU_.size()) - 1;
}

void PictureGrid::SampleCorners(const Picture& pic) {
  corners_.resize(size_t(cells_ + 1) * size_t(cells_ + 1));
  for (int j = 0; j <= cells_; ++j)
    for (int i = 0; i <= cells_; ++i)
      corners_[size_t(j * (cells_ + 1) + i)] = Sample(pic, lineU_[size_t(i)] * float(pic.width), lineV_[size_t(j)] * float(pic.height));
}

Color PictureGrid::Interpolate(float u, float v) const {
  u = std::clamp(u, 0.0f, 1.0f);
  v = std::clamp(v, 0.0f, 1.0f);
  const int i = CellAt(lineU_, u), j = CellAt(lineV_, v);
  const float fx = (u - lineU(i)) / (lineU(i + 1) - lineU(i)), fy = (v - lineV(j)) / (lineV(j + 1) - lineV(j));
  const Color top = Lerp(corner(i, j), corner(i + 1, j), fx);
  const Color bottom = Lerp(corner(i, j + 1), corner(i + 1, j + 1), fx);
  return Lerp(top, bottom, fy);
}

bool PictureGrid::Reproduces(const Picture& pic) const {
  const std::vector<float> xs = KinksAlong(pic.width, lineU_), ys = KinksAlong(pic.height, lineV_);
  for (float y : ys)
    for (float x : xs)
      if (Difference(Sample(pic, x, y), Interpolate(x / float(pic.width), y / float(pic.height))) > kTolerance)
        return false;
  return true;
}

void PictureGrid::ClassifyCells(const Picture& pic) {
  kinds_.assign(size_t(cells_) * size_t(cells_), CellKind::Detailed);
  clearCount_ = flatCount_ = 0;
  // Over a cell filtering reads from the texel left of (above) its first
  // texel centre to the one right of (below) its last.
  const auto first = [](float line, int texels) { return int(std::floor(double(line) * texels - 0.5)); };
  for (int cy = 0; cy < cells_; ++cy) {
    const int y0 = first(lineV(cy), pic.height), y1 = first(lineV(cy + 1), pic.height) + 1;
    for (int cx = 0; cx < cells_; ++cx) {
      const int x0 = first(lineU(cx), pic.width), x1 = first(lineU(cx + 1), pic.width) + 1;
      const uint8_t* ref = TexelBytes(pic, x0, y0);
      bool clear = true, same = true;
      for (int y = y0; y <= y1 && (clear || same); ++y)
        for (int x = x0; x <= x1 && (clear || same); ++x) {
          const uint8_t* t = TexelBytes(pic, x, y);
          clear = clear && t[3] == 0;
          same = same && t[0] == ref[0] && t[1] == ref[1] && t[2] == ref[2] && t[3] == ref[3];
        }
      CellKind& k = kinds_[size_t(cy * cells_ + cx)];
      k = clear ? CellKind::Clear : same ? CellKind::Flat : CellKind::Detailed;
      clearCount_ += k == CellKind::Clear;
      flatCount_ += k == CellKind::Flat;
    }
  }
}

}  // namespace engine
