#include "engine/render/AmbientOcclusionMap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kFacing = 0.3f;       // |normal.y| above which a triangle is a top or an underside
constexpr float kCoverGap = 0.1f;     // an underside this close to the ground is an object's bottom, not cover
constexpr float kEdgeEpsilon = 1e-4f; // texels a face only touches at their edge are not its
constexpr float kContactRise = 0.05f;  // lower bumps hide no sky worth a lookup
// The horizon's share is scaled up: a wall hides only its side of the sky,
// three directions of eight, and that alone reads as too faint a line.
constexpr float kContactStrength = 2.0f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The part of a triangle inside one texel's column, as a polygon clipped
// to the column's four sides; its y range is the triangle's height there.
struct Clip {
  Vec3 p[9];
  int n = 0;

  void Against(int axis, float bound, bool keepAbove) {
    Vec3 out[9];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const Vec3& s = p[i];
      const Vec3& e = p[(i + 1) % n];
      const float ds = keepAbove ? s[axis] - bound : bound - s[axis];
      const float de = keepAbove ? e[axis] - bound : bound - e[axis];
      if (ds >= 0) out[m++] = s;
      if ((ds >= 0) != (de >= 0) && m < 9) out[m++] = s + (e - s) * (ds / (ds - de));
    }
    n = m;
    std::copy(out, out + m, p);
  }
};

}  // namespace

void AmbientOcclusionMap::Begin(const Vec3& lo, const Vec3& hi, std::string_view sceneName) {
  tris_.clear();
  triangles_ = 0;
  clamped_ = false;
  width_ = height_ = 1;
  texel_ = kTexel;
  origin_ = Vec2(0);
  base_ = 0;
  span_ = 1;
  if (!Finite(lo) || !Finite(hi) || hi.x < lo.x || hi.z < lo.z) return;
  // A margin, so the foot of the outermost wall still has ground beside it
  // in the map inside the open ring round its edge.
  Vec2 min(lo.x - 1.5f, lo.z - 1.5f), max(hi.x + 1.5f, hi.z + 1.5f);
  const float limit = kMaxTexel * float(kMaxTexels);
  const Vec2 size = max - min;
  if (size.x > limit || size.y > limit) {
    const Vec2 centre = (min + max) * 0.5f;
    const Vec2 kept(std::min(size.x, limit), std::min(size.y, limit));
    min = centre - kept * 0.5f;
    max = centre + kept * 0.5f;
    clamped_ = true;
    Log::Warning("Render: the ambient occlusion map of scene '" + std::string(sceneName) + "' covers " +
                 std::to_string(int(kept.x)) + " x " + std::to_string(int(kept.y)) + " m round its centre, not all " +
                 std::to_string(int(std::min(size.x, 1e9f))) + " x " + std::to_string(int(std::min(size.y, 1e9f))) +
                 " m of its static geometry");
  }
  const float longest = std::max(max.x - min.x, max.y - min.y);
  texel_ = std::clamp(longest / float(kMaxTexels), kTexel, kMaxTexel);
  width_ = std::clamp(int(std::ceil((max.x - min.x) / texel_)), 1, kMaxTexels);
  height_ = std::clamp(int(std::ceil((max.y - min.y) / texel_)), 1, kMaxTexels);
  origin_ = min;
  base_ = std::floor(lo.y);
  span_ = std::clamp(hi.y - base_, 1.0f, kMaxSpan);
}

void AmbientOcclusionMap::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, float up) {
  if (!Finite(a) || !Finite(b) || !Finite(c) || !std::isfinite(up)) return;
  tris_.push_back({a, b, c, up});
}

// A side (a triangle standing upright) is a line seen from above: it is
// cut into slabs one texel wide along the way it runs, and each slab's
// part covers the texels across that its own extent reaches.
template <class Fn>
void AmbientOcclusionMap::ForEachTexelOfSide(const Tri& t, int x0, int x1, int z0, int z1, Fn&& fn) const {
  const bool alongX = x1 - x0 >= z1 - z0;
  const int axis = alongX ? 0 : 2, across = alongX ? 2 : 0;
  const int first = alongX ? x0 : z0, last = alongX ? x1 : z1;
  const int lowAcross = alongX ? z0 : x0, highAcross = alongX ? z1 : x1;
  const float origin = alongX ? origin_.x : origin_.y, originAcross = alongX ? origin_.y : origin_.x;
  for (int a = first; a <= last; ++a) {
    Clip c;
    c.p[0] = t.a;
    c.p[1] = t.b;
    c.p[2] = t.c;
    c.n = 3;
    c.Against(axis, origin + float(a) * texel_, true);
    c.Against(axis, origin + float(a + 1) * texel_, false);
    if (c.n == 0) continue;
    float lo = kInf, hi = -kInf, acrossLo = kInf, acrossHi = -kInf;
    for (int k = 0; k < c.n; ++k) {
      lo = std::min(lo, c.p[k].y);
      hi = std::max(hi, c.p[k].y);
      acrossLo = std::min(acrossLo, c.p[k][across]);
      acrossHi = std::max(acrossHi, c.p[k][across]);
    }
    const float f0 = std::clamp((acrossLo - originAcross) / texel_, -1.0f, float(highAcross) + 2);
    const float f1 = std::clamp((acrossHi - originAcross) / texel_, -1.0f, float(highAcross) + 2);
    const int b0 = std::max(lowAcross, int(std::floor(f0 + kEdgeEpsilon)));
    const int b1 = std::min(highAcross, int(std::ceil(f1 - kEdgeEpsilon)) - 1);
    for (int b = b0; b <= std::max(b0, b1) && b <= highAcross; ++b)
      fn(alongX ? Index(a, b) : Index(b, a), lo, hi);
  }
}

// Calls fn(index, lowY, highY) for every texel whose column the triangle
// crosses, with the triangle's height range inside that column.
template <class Fn>
void AmbientOcclusionMap::ForEachTexel(const Tri& t, Fn&& fn) const {
  const float inv = 1.0f / texel_;
  const auto range = [&](float lo, float hi, float origin, int count, int& first, int& last) {
    const float f0 = std::clamp((lo - origin) * inv, -1.0f, float(count) + 1);
    const float f1 = std::clamp((hi - origin) * inv, -1.0f, float(count) + 1);
    first = std::max(0, int(std::floor(f0 + kEdgeEpsilon)));
    // A side standing exactly on a texel edge belongs to neither texel: the
    // top and bottom of its solid already cover the texels inside.
    last = std::min(count - 1, int(std::ceil(f1 - kEdgeEpsilon)) - 1);
  };
  int x0, x1, z0, z1;
  range(std::min({t.a.x, t.b.x, t.c.x}), std::max({t.a.x, t.b.x, t.c.x}), origin_.x, width_, x0, x1);
  range(std::min({t.a.z, t.b.z, t.c.z}), std::max({t.a.z, t.b.z, t.c.z}), origin_.y, height_, z0, z1);
  if (x0 > x1 || z0 > z1) return;
  const float ylo = std::min({t.a.y, t.b.y, t.c.y}), yhi = std::max({t.a.y, t.b.y, t.c.y});
  // Most of a prop's triangles fall in one texel, all their heights with them.
  if (x0 == x1 && z0 == z1) {
    fn(Index(x0, z0), ylo, yhi);
    return;
  }
  const Vec2 p[3] = {{t.a.x, t.a.z}, {t.b.x, t.b.z}, {t.c.x, t.c.z}};
  const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
  if (!(std::abs(area) > 1e-6f * texel_ * texel_)) {
    ForEachTexelOfSide(t, x0, x1, z0, z1, fn);
    return;
  }
  // Edge functions of the triangle seen from above, positive inside; a
  // texel it touches takes its heights from the plane over the texel, held
  // to the triangle's own (on the rim, at worst a little more than the part
  // inside).
  const float sign = area < 0 ? -1.0f : 1.0f;
  Vec3 edge[3];
  for (int i = 0; i < 3; ++i) {
    const Vec2& s = p[i];
    const Vec2& e = p[(i + 1) % 3];
    edge[i] = Vec3(-(e.y - s.y), e.x - s.x, 0) * sign;
    edge[i].z = -(edge[i].x * s.x + edge[i].y * s.y);
  }
  // Height over the plane: y = py.x * x + py.y * z + py.z.
  const Vec3 n = glm::cross(t.b - t.a, t.c - t.a);
  const Vec3 py(-n.x / n.y, -n.z / n.y, t.a.y + (n.x * t.a.x + n.z * t.a.z) / n.y);
  const float h = texel_ * 0.5f;
  const float slope = (std::abs(py.x) + std::abs(py.y)) * h;  // the plane's rise from a texel's centre to a corner
  const auto column = [&](float cx) { return std::clamp((cx - origin_.x) / texel_ - 0.5f, -2.0f, float(width_) + 2); };
  for (int z = z0; z <= z1; ++z) {
    const float cz = origin_.y + (float(z) + 0.5f) * texel_;
    // Where e.x * cx + rest >= 0 holds for every edge, as a range of cx:
    // grown by half a texel, the texels the triangle may touch; shrunk,
    // those wholly inside, which need no test (each a texel narrower
    // against rounding).
    const auto span = [&](float grow, float& lo, float& hi) {
      lo = -kInf;
      hi = kInf;
      for (const Vec3& e : edge) {
        const float rest = e.y * cz + e.z + grow * (std::abs(e.x) + std::abs(e.y)) * h;
        if (e.x > 0) lo = std::max(lo, -rest / e.x);
        else if (e.x < 0) hi = std::min(hi, -rest / e.x);
        else if (rest < 0) hi = -kInf;
      }
    };
    float lo, hi;
    span(1, lo, hi);
    if (lo > hi) continue;
    const int row0 = std::max(x0, int(std::floor(column(lo))) - 1);
    const int row1 = std::min(x1, int(std::ceil(column(hi))) + 1);
    int in0 = row1 + 1, in1 = row0 - 1;
    span(-1, lo, hi);
    if (lo <= hi) {
      in0 = std::max(row0, int(std::ceil(column(lo))) + 1);
      in1 = std::min(row1, int(std::floor(column(hi))) - 1);
    }
    for (int x = row0; x <= row1; ++x) {
      const float cx = origin_.x + (float(x) + 0.5f) * texel_;
      if (x < in0 || x > in1) {
        bool outside = false;
        for (const Vec3& e : edge) {
          const float reach = (std::abs(e.x) + std::abs(e.y)) * h;
          if (e.x * cx + e.y * cz + e.z + reach <= kEdgeEpsilon * (std::abs(e.x) + std::abs(e.y))) outside = true;
        }
        if (outside) continue;
      }
      const float y = py.x * cx + py.y * cz + py.z;
      fn(Index(x, z), std::clamp(y - slope, ylo, yhi), std::clamp(y + slope, ylo, yhi));
    }
  }
}

void AmbientOcclusionMap::Finish() {
  const size_t count = size_t(width_) * size_t(height_);
  triangles_ = tris_.size();
  ground_.assign(count, kInf);
  cover_.assign(count, -kInf);
  standing_.assign(count, -kInf);
  contact_.assign(count, 0.0f);
  coverAmount_.assign(count, 0.0f);
  if (triangles_ > 0) {
    FindGround();
    FindCover();
    FindStanding();
    FindContact();
    FindCoverAmount();
  }
  Encode();
  tris_.clear();
  tris_.shrink_to_fit();
}

// The ground: the lowest surface facing up in each column; a column with
// none (a hole, the map's margin) lies at the base.
void AmbientOcclusionMap::FindGround() {
  for (const Tri& t : tris_) {
    if (t.up <= kFacing) continue;
    ForEachTexel(t, [&](size_t i, float, float hi) { ground_[i] = std::min(ground_[i], hi); });
  }
  for (float& g : ground_)
    if (g == kInf) g = base_;
}

// The cover: the highest underside above the ground, so a table under a
// roof or a floor above a room does not hide the roof above them.
void AmbientOcclusionMap::FindCover() {
  // Undersides at or below the lowest ground anywhere (the ground's own
  // bottom) cannot cover anything: not worth a pass over the map.
  const float lowest = *std::min_element(ground_.begin(), ground_.end()) + kCoverGap;
  for (const Tri& t : tris_) {
    if (t.up >= -kFacing || std::max({t.a.y, t.b.y, t.c.y}) <= lowest) continue;
    ForEachTexel(t, [&](size_t i, float lo, float) {
      if (lo > ground_[i] + kCoverGap) cover_[i] = std::max(cover_[i], lo);
    });
  }
}

// The standing height: the top of the tops and sides rising from the
// ground, below the cover if there is one.
void AmbientOcclusionMap::FindStanding() {
  for (size_t i = 0; i < standing_.size(); ++i) standing_[i] = ground_[i];
  for (const Tri& t : tris_) {
    if (t.up < -kFacing) continue;
    ForEachTexel(t, [&](size_t i, float lo, float hi) {
      const float cover = cover_[i] == -kInf ? kInf : cover_[i];
      if (lo < cover) standing_[i] = std::max(standing_[i], std::min(hi, cover));
    });
  }
}

// Each texel's greatest value within `r` texels along x, then along z:
// the highest thing a square round it holds, in two sliding passes.
std::vector<float> AmbientOcclusionMap::Dilated(const std::vector<float>& v, int r) const {
  // Maxima running each way within blocks as long as the window: any
  // window then spans two blocks at most, and its maximum is the tail of
  // the first's and the head of the second's (a window cut short by the
  // map's edge may take a little more, which only costs a lookup later).
  // Both passes run along rows, so the second reads whole rows at a time.
  const int b = 2 * r + 1;
  const size_t w = size_t(width_);
  std::vector<float> head(v.size()), tail(v.size()), along(v.size()), out(v.size());
  for (int z = 0; z < height_; ++z) {
    const float* in = &v[Index(0, z)];
    float* h = &head[Index(0, z)];
    float* t = &tail[Index(0, z)];
    for (int x = 0; x < width_; ++x) h[x] = x % b == 0 ? in[x] : std::max(h[x - 1], in[x]);
    for (int x = width_ - 1; x >= 0; --x) t[x] = (x % b == b - 1 || x == width_ - 1) ? in[x] : std::max(t[x + 1], in[x]);
    float* res = &along[Index(0, z)];
    for (int x = 0; x < width_; ++x) res[x] = std::max(t[std::max(0, x - r)], h[std::min(width_ - 1, x + r)]);
  }
  for (int z = 0; z < height_; ++z) {
    const float* in = &along[Index(0, z)];
    float* h = &head[Index(0, z)];
    if (z % b == 0) {
      std::copy(in, in + w, h);
    } else {
      const float* above = h - w;
      for (size_t x = 0; x < w; ++x) h[x] = std::max(above[x], in[x]);
    }
  }
  for (int z = height_ - 1; z >= 0; --z) {
    const float* in = &along[Index(0, z)];
    float* t = &tail[Index(0, z)];
    if (z % b == b - 1 || z == height_ - 1) {
      std::copy(in, in + w, t);
    } else {
      const float* below = t + w;
      for (size_t x = 0; x < w; ++x) t[x] = std::max(below[x], in[x]);
    }
  }
  for (int z = 0; z < height_; ++z) {
    const float* t = &tail[Index(0, std::max(0, z - r))];
    const float* h = &head[Index(0, std::min(height_ - 1, z + r))];
    float* res = &out[Index(0, z)];
    for (size_t x = 0; x < w; ++x) res[x] = std::max(t[x], h[x]);
  }
  return out;
}

// The horizon from each column's standing height in 8 directions: the sine
// of the highest elevation an obstacle reaches, weaker the farther it is,
// averaged. Columns with nothing higher within reach, most of an open
// field, are skipped.
void AmbientOcclusionMap::FindContact() {
  struct Step {
    int dx, dz;
    float weight;  // falloff with distance
    float distance2;
  };
  constexpr float kDistances[] = {0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f};
  std::vector<Step> steps[8];
  int reachTexels = 1;
  for (int d = 0; d < 8; ++d) {
    const float angle = float(d) * 0.785398163f;
    const Vec2 dir(std::cos(angle), std::sin(angle));
    int lastX = 0, lastZ = 0;
    for (float metres : kDistances) {
      if (metres > kContactReach + 1e-3f) break;
      const int dx = int(std::lround(dir.x * metres / texel_)), dz = int(std::lround(dir.y * metres / texel_));
      if ((dx == lastX && dz == lastZ) || (dx == 0 && dz == 0)) continue;
      lastX = dx;
      lastZ = dz;
      const float dist2 = float(dx * dx + dz * dz) * texel_ * texel_;
      steps[d].push_back({dx, dz, 1.0f - std::sqrt(dist2) / (kContactReach + texel_), dist2});
      reachTexels = std::max({reachTexels, std::abs(dx), std::abs(dz)});
    }
  }
  const std::vector<float> nearTop = Dilated(standing_, reachTexels);
  std::vector<ptrdiff_t> offsets[8];
  for (int d = 0; d < 8; ++d)
    for (const Step& st : steps[d]) offsets[d].push_back(ptrdiff_t(st.dz) * width_ + st.dx);
  for (int z = 0; z < height_; ++z) {
    const bool rowInside = z >= reachTexels && z < height_ - reachTexels;
    for (int x = 0; x < width_; ++x) {
      const size_t i = Index(x, z);
      const float own = standing_[i];
      if (nearTop[i] <= own + kContactRise) continue;
      // Away from the map's edge no step can leave it.
      const bool inside = rowInside && x >= reachTexels && x < width_ - reachTexels;
      const float* at = &standing_[i];
      float sum = 0;
      for (int d = 0; d < 8; ++d) {
        float best = 0;
        for (size_t k = 0; k < steps[d].size(); ++k) {
          const Step& st = steps[d][k];
          // Nearer steps weigh more: once one is matched, none after can beat it.
          if (best >= st.weight) break;
          if (!inside) {
            const int qx = x + st.dx, qz = z + st.dz;
            if (qx < 0 || qz < 0 || qx >= width_ || qz >= height_) break;
          }
          const float rise = at[offsets[d][k]] - own;
          if (rise <= kContactRise) continue;
          best = std::max(best, rise / std::sqrt(rise * rise + st.distance2) * st.weight);
        }
        sum += best;
      }
      contact_[i] = std::min(1.0f, sum * (kContactStrength / 8.0f));
    }
  }
}

// The share of covered columns within a couple of metres of each covered
// one, from a summed-area table: full in the middle of a room, less at a
// doorway or under the eaves.
void AmbientOcclusionMap::FindCoverAmount() {
  const int w = width_ + 1;
  std::vector<uint32_t> sums(size_t(w) * size_t(height_ + 1), 0);
  for (int z = 0; z < height_; ++z)
    for (int x = 0; x < width_; ++x) {
      const uint32_t covered = cover_[Index(x, z)] != -kInf ? 1u : 0u;
      sums[size_t(z + 1) * size_t(w) + size_t(x + 1)] = covered + sums[size_t(z) * size_t(w) + size_t(x + 1)] +
                                                        sums[size_t(z + 1) * size_t(w) + size_t(x)] -
                                                        sums[size_t(z) * size_t(w) + size_t(x)];
    }
  const int r = std::max(1, int(std::lround(kCoverReach / texel_)));
  for (int z = 0; z < height_; ++z)
    for (int x = 0; x < width_; ++x) {
      if (cover_[Index(x, z)] == -kInf) continue;
      const int xa = std::max(0, x - r), xb = std::min(width_, x + r + 1);
      const int za = std::max(0, z - r), zb = std::min(height_, z + r + 1);
      const uint32_t n = sums[size_t(zb) * size_t(w) + size_t(xb)] - sums[size_t(za) * size_t(w) + size_t(xb)] -
                         sums[size_t(zb) * size_t(w) + size_t(xa)] + sums[size_t(za) * size_t(w) + size_t(xa)];
      // The window counts as if it ran on past the map's edge uncovered.
      coverAmount_[Index(x, z)] = float(n) / float((2 * r + 1) * (2 * r + 1));
    }
}

uint8_t AmbientOcclusionMap::HeightByte(float y) const {
  return uint8_t(std::clamp((y - base_) / span_, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void AmbientOcclusionMap::Encode() {
  const size_t count = size_t(width_) * size_t(height_);
  texels_.assign(count * 4, 0);
  if (triangles_ == 0) return;
  const auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  for (size_t i = 0; i < count; ++i) {
    // The outermost ring stays open: the GPU clamps lookups beyond the map
    // to its edge, and what lies out there (hills, the treeline) is open.
    const int x = int(i % size_t(width_)), z = int(i / size_t(width_));
    if (x == 0 || z == 0 || x == width_ - 1 || z == height_ - 1) continue;
    texels_[i * 4 + 0] = byte(contact_[i]);
    texels_[i * 4 + 1] = HeightByte(standing_[i]);
    texels_[i * 4 + 2] = cover_[i] == -kInf ? 0 : std::max<uint8_t>(1, HeightByte(cover_[i]));
    texels_[i * 4 + 3] = byte(coverAmount_[i]);
  }
  ground_.clear();
  cover_.clear();
  standing_.clear();
  contact_.clear();
  coverAmount_.clear();
}

AmbientOcclusionMap::Texel AmbientOcclusionMap::At(float x, float z) const {
  const int ix = std::clamp(int(std::floor(std::clamp((x - origin_.x) / texel_, -1.0f, float(width_)))), 0, width_ - 1);
  const int iz = std::clamp(int(std::floor(std::clamp((z - origin_.y) / texel_, -1.0f, float(height_)))), 0, height_ - 1);
  const uint8_t* t = &texels_[Index(ix, iz) * 4];
  return {float(t[0]) / 255.0f, Height(t[1]), t[2] ? Height(t[2]) : -kInf, float(t[3]) / 255.0f};
}

float AmbientOcclusionMap::SkyAt(const Vec3& p) const {
  if (texels_.empty() || !Finite(p)) return 1;
  // Texel centres sit half a texel in, as the GPU's bilinear filter has them.
  const float fx = std::clamp((p.x - origin_.x) / texel_ - 0.5f, 0.0f, float(width_ - 1));
  const float fz = std::clamp((p.z - origin_.y) / texel_ - 0.5f, 0.0f, float(height_ - 1));
  const int x0 = int(fx), z0 = int(fz);
  const int x1 = std::min(x0 + 1, width_ - 1), z1 = std::min(z0 + 1, height_ - 1);
  const float tx = fx - float(x0), tz = fz - float(z0);
  float v[4];
  for (int c = 0; c < 4; ++c) {
    const auto at = [&](int x, int z) { return float(texels_[Index(x, z) * 4 + size_t(c)]) / 255.0f; };
    v[c] = (at(x0, z0) * (1 - tx) + at(x1, z0) * tx) * (1 - tz) + (at(x0, z1) * (1 - tx) + at(x1, z1) * tx) * tz;
  }
  // The mesh shader's sum, term for term.
  const float above = std::clamp((p.y - base_ - v[1] * span_) / kContactFade, 0.0f, 1.0f);
  const float under = std::clamp((base_ + v[2] * span_ - p.y) * kUnderSharpness + 1.0f, 0.0f, 1.0f);
  return (1.0f - v[0] * (1.0f - above) * (1.0f - above)) * (1.0f - kCoverDarkening * v[3] * under);
}

}  // namespace engine
