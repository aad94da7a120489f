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
// Merged rectangles stay closer to the picture than cells must: where a
// large one meets small ones along an edge, both sides' errors add up.
constexpr float kMergeTolerance = 2.0f / 255.0f;

int Wrap(int i, int n) { return ((i % n) + n) % n; }

const uint8_t* TexelBytes(const Picture& pic, int x, int y) {
  return &pic.pixels[(size_t(Wrap(y, pic.height)) * size_t(pic.width) + size_t(Wrap(x, pic.width))) * 4];
}

// x and y already inside the picture.
Color Texel(const Picture& pic, int x, int y) {
  const uint8_t* p = &pic.pixels[(size_t(y) * size_t(pic.width) + size_t(x)) * 4];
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

}  // namespace

// Texel-unit places where either interpolation bends, across and down,
// and the filtered picture where they cross: sampled once, as every
// rectangle tried while merging looks at them again.
struct PictureGrid::Kinks {
  std::vector<float> x, y;
  std::vector<Color> filtered;  // rows of x.size()
  Kinks(const Picture& pic, const std::vector<float>& lineU, const std::vector<float>& lineV)
      : x(KinksAlong(pic.width, lineU)), y(KinksAlong(pic.height, lineV)) {
    filtered.reserve(x.size() * y.size());
    for (float ty : y)
      for (float tx : x) filtered.push_back(PictureGrid::Sample(pic, tx, ty));
  }
};

namespace {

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
    const Kinks kinks(pic, lineU_, lineV_);
    if (Reproduces(kinks)) {
      soft_ = true;
      ClassifyCells(pic);
      MergeSoftCells(kinks);
      return;
    }
  }
  PlaceLines(pic, kClearGridSize);
  SampleCorners(pic);
  ClassifyCells(pic);
}

Color PictureGrid::Sample(const Picture& pic, float x, float y) {
  const float sx = x - 0.5f, sy = y - 0.5f;
  const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
  const float fx = sx - float(x0), fy = sy - float(y0);
  const int left = Wrap(x0, pic.width), right = Wrap(x0 + 1, pic.width);
  const int top = Wrap(y0, pic.height), bottom = Wrap(y0 + 1, pic.height);
  const Color upper = Lerp(Texel(pic, left, top), Texel(pic, right, top), fx);
  const Color lower = Lerp(Texel(pic, left, bottom), Texel(pic, right, bottom), fx);
  return Lerp(upper, lower, fy);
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

Color PictureGrid::Bilinear(const CellRect& r, float u, float v) const {
  const float fx = (u - lineU(r.x0)) / (lineU(r.x1) - lineU(r.x0)), fy = (v - lineV(r.y0)) / (lineV(r.y1) - lineV(r.y0));
  const Color top = Lerp(corner(r.x0, r.y0), corner(r.x1, r.y0), fx);
  const Color bottom = Lerp(corner(r.x0, r.y1), corner(r.x1, r.y1), fx);
  return Lerp(top, bottom, fy);
}

Color PictureGrid::Interpolate(float u, float v) const {
  u = std::clamp(u, 0.0f, 1.0f);
  v = std::clamp(v, 0.0f, 1.0f);
  const int i = CellAt(lineU_, u), j = CellAt(lineV_, v);
  if (!soft_) return Bilinear({i, j, i + 1, j + 1}, u, v);
  const int32_t rect = rectOf_[size_t(j * cells_ + i)];
  return rect < 0 ? Color{0, 0, 0, 0} : Bilinear(softRects_[size_t(rect)], u, v);
}

bool PictureGrid::Reproduces(const Kinks& kinks) const {
  for (int j = 0; j < cells_; ++j)
    for (int i = 0; i < cells_; ++i)
      if (!Fits({i, j, i + 1, j + 1}, kinks, kTolerance)) return false;
  return true;
}

bool PictureGrid::Fits(const CellRect& r, const Kinks& kinks, float tolerance) const {
  const float x0 = lineU(r.x0) * float(width_), x1 = lineU(r.x1) * float(width_);
  const float y0 = lineV(r.y0) * float(height_), y1 = lineV(r.y1) * float(height_);
  const auto xBegin = std::lower_bound(kinks.x.begin(), kinks.x.end(), x0);
  const auto xEnd = std::upper_bound(xBegin, kinks.x.end(), x1);
  const auto yBegin = std::lower_bound(kinks.y.begin(), kinks.y.end(), y0);
  const auto yEnd = std::upper_bound(yBegin, kinks.y.end(), y1);
  // Down the rectangle's left and right edges, then across between them.
  const size_t row = kinks.x.size();
  const float width = x1 - x0, height = y1 - y0;
  for (auto y = yBegin; y != yEnd; ++y) {
    const float fy = (*y - y0) / height;
    const Color left = Lerp(corner(r.x0, r.y0), corner(r.x0, r.y1), fy);
    const Color right = Lerp(corner(r.x1, r.y0), corner(r.x1, r.y1), fy);
    const Color* filtered = &kinks.filtered[size_t(y - kinks.y.begin()) * row];
    for (auto x = xBegin; x != xEnd; ++x)
      if (Difference(filtered[x - kinks.x.begin()], Lerp(left, right, (*x - x0) / width)) > tolerance) return false;
  }
  return true;
}

// Greedy: from each cell not yet taken, as far right as still fits, then as
// far down.
void PictureGrid::MergeSoftCells(const Kinks& kinks) {
  const size_t count = size_t(cells_) * size_t(cells_);
  rectOf_.assign(count, -1);
  std::vector<uint8_t> taken(count, 0);
  for (size_t c = 0; c < count; ++c) taken[c] = kinds_[c] == CellKind::Clear;
  const auto free = [&](int cx, int cy) { return !taken[size_t(cy * cells_ + cx)]; };
  for (int cy = 0; cy < cells_; ++cy)
    for (int cx = 0; cx < cells_; ++cx) {
      if (!free(cx, cy)) continue;
      CellRect r{cx, cy, cx + 1, cy + 1};
      while (r.x1 < cells_ && free(r.x1, cy) && Fits({r.x0, r.y0, r.x1 + 1, r.y1}, kinks, kMergeTolerance)) ++r.x1;
      const auto rowFree = [&](int row) {
        for (int x = r.x0; x < r.x1; ++x)
          if (!free(x, row)) return false;
        return true;
      };
      while (r.y1 < cells_ && rowFree(r.y1) && Fits({r.x0, r.y0, r.x1, r.y1 + 1}, kinks, kMergeTolerance)) ++r.y1;
      for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
          taken[size_t(y * cells_ + x)] = 1;
          rectOf_[size_t(y * cells_ + x)] = int32_t(softRects_.size());
        }
      softRects_.push_back(r);
    }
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
