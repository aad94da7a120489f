#include "engine/render/CutoutMips.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

float CutoutCoverage(const MipLevel& level);

namespace {
constexpr int kCut = 128;  // 128/255 is the first alpha at or above one half

// Half the size (at least 1), each texel the mean of the 2x2 below it,
// colour weighted by alpha.
MipLevel Halve(const MipLevel& src) {
  MipLevel out;
  out.width = std::max(1, src.width / 2);
  out.height = std::max(1, src.height / 2);
  out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      int sum[4] = {0, 0, 0, 0}, weighted[3] = {0, 0, 0};
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const int sx = std::min(x * 2 + dx, src.width - 1), sy = std::min(y * 2 + dy, src.height - 1);
          const uint8_t* p = &src.rgba[(size_t(sy) * size_t(src.width) + size_t(sx)) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
          for (int c = 0; c < 3; ++c) weighted[c] += p[c] * p[3];
        }
      uint8_t* q = &out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4];
      for (int c = 0; c < 3; ++c) q[c] = uint8_t(sum[3] > 0 ? (weighted[c] + sum[3] / 2) / sum[3] : (sum[c] + 2) / 4);
      q[3] = uint8_t((sum[3] + 2) / 4);
    }
  return out;
}

// Scales `level`'s alpha so that `coverage` of its texels pass the cut.
void ScaleToCoverage(MipLevel& level, float coverage) {
  const size_t n = level.rgba.size() / 4;
  if (n == 0 || coverage <= 0) return;
  std::array<size_t, 256> histogram{};
  for (size_t i = 0; i < n; ++i) ++histogram[level.rgba[i * 4 + 3]];
  // The alpha above which the wanted share of texels lies. Texels of one alpha pass or fail together, so the share can only be
  // met as nearly as the levels allow: take the nearer of the alphas on
  // either side of it.
  const size_t wanted = std::max<size_t>(1, size_t(coverage * float(n) + 0.5f));
  size_t seen = 0, seenAbove = 0;
  int threshold = 255, above = 0;
  for (; threshold > 0; --threshold) {
    const size_t here = histogram[size_t(threshold)];
    if (here == 0) continue;
    if (seen + here >= wanted) {
      seen += here;
      break;
    }
    seen += here;
    seenAbove = seen;
    above = threshold;
  }
  if (threshold == 0) return;  // nothing left to lift
  int cut = kCut;  // the alpha `threshold` becomes
  if (wanted - seenAbove < seen - wanted) {
    if (above > 0) threshold = above;
    else cut = kCut - 1;  // none passing is nearer than all of these
  }
  for (size_t i = 0; i < n; ++i) {
    uint8_t& a = level.rgba[i * 4 + 3];
    a = uint8_t(std::min(255, int(a) * cut / threshold));  // rounded down: just under the threshold stays under the cut
  }
}

// Where a level is too even for any scale to meet the share (wire far off
// is one grey), each texel passes where its alpha beats a 4x4 ordered
// pattern: a texel of alpha a passes one time in 1/a, so the level keeps
// the picture's mean and shows as an even sprinkle, not a slab or nothing.
void Dither(MipLevel& level) {
  static constexpr int kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  for (int y = 0; y < level.height; ++y)
    for (int x = 0; x < level.width; ++x) {
      uint8_t& a = level.rgba[(size_t(y) * size_t(level.width) + size_t(x)) * 4 + 3];
      a = int(a) * 16 > (kBayer[(y % 4) * 4 + x % 4] * 2 + 1) * 255 / 2 ? 255 : 0;
    }
}

void KeepCoverage(MipLevel& level, float coverage) {
  MipLevel scaled = level;
  ScaleToCoverage(scaled, coverage);
  if (std::abs(CutoutCoverage(scaled) - coverage) <= 0.05f || level.width * level.height < 16) {
    level = std::move(scaled);
    return;
  }
  Dither(level);
}
}  // namespace

float CutoutCoverage(const MipLevel& level) {
  const size_t n = level.rgba.size() / 4;
  if (n == 0) return 0;
  size_t covered = 0;
  for (size_t i = 0; i < n; ++i) covered += level.rgba[i * 4 + 3] >= kCut;
  return float(covered) / float(n);
}

std::vector<MipLevel> CutoutMipChain(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<MipLevel> chain;
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return chain;
  MipLevel plain{width, height, rgba};
  const float coverage = CutoutCoverage(plain);
  while (plain.width > 1 || plain.height > 1) {
    // Each level is filtered from the one above before its alpha is lifted,
    // so the lifts do not compound.
    plain = Halve(plain);
    MipLevel kept = plain;
    KeepCoverage(kept, coverage);
    chain.push_back(std::move(kept));
  }
  return chain;
}

}  // namespace engine
