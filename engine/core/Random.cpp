/*
 * Turns a 64-bit seed into four state words and draws integers, floats and points from them, with
 * a separate table-driven noise function that uses no state. Each draw goes through NextBits and
 * advances the state, so the number and order of calls decide every later result. Some methods
 * retry and therefore use a varying number of draws.
 */
#include "engine/core/Random.h"

#include <array>
#include <cmath>

namespace engine {

namespace {

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

constexpr uint64_t RotL(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// The improved-noise reference permutation.
constexpr std::array<uint8_t, 256> kPermutation{
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// With 256 entries for 256 byte values, the absence of a repeat proves that every value is
// present.
constexpr bool IsPermutation(const std::array<uint8_t, 256>& p) {
  std::array<bool, 256> seen{};
  for (uint8_t v : p) {
    if (seen[v]) return false;
    seen[v] = true;
  }
  return true;
}
static_assert(IsPermutation(kPermutation), "noise table must hold every byte once");

// The mask wraps the index, so callers may pass sums beyond the table: 256 reads entry 0.
int Perm(int i) { return kPermutation[i & 255]; }

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so neighbouring cells join
// without a crease.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double Lerp(double t, double a, double b) { return a + t * (b - a); }

// Eight gradients: the diagonals and the axes. Their dot products keep the
// raw noise inside [-1, 1] (the extreme is a cell centre with all four
// diagonals pointing at it).
double Grad(int hash, double x, double y) {
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  // SplitMix64 advances x on each call and its mixing is one-to-one, so the four words differ. The
  // state therefore cannot be all zero, from which the generator would never leave, even for seed
  // 0.
  for (uint64_t& s : state_) s = SplitMix64(x);
}

uint64_t Random::NextBits() {
  const uint64_t result = RotL(state_[1] * 5, 7) * 9;
  // Saved before state_[1] changes. The steps below use words already updated above them, so
  // reordering them changes the sequence.
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotL(state_[3], 45);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range returns without using a draw, so it does not shift later results.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first because the difference can exceed an int: the full int range spans 2^32 - 1.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Multiply-and-reject: unbiased for every span, usually without a division.
  unsigned __int128 m = static_cast<unsigned __int128>(NextBits()) * span;
  uint64_t low = static_cast<uint64_t>(m);
  if (low < span) {
    // This is 2^64 mod span, the number of low words to reject so that each result is equally
    // likely. For span 5 it is 1, so just a low word of 0 is redrawn; for a power of two it is 0.
    const uint64_t threshold = (0 - span) % span;
    while (low < threshold) {
      m = static_cast<unsigned __int128>(NextBits()) * span;
      low = static_cast<uint64_t>(m);
    }
  }
  // The high word lies in 0 to span - 1. Range(-2, 3) has span 5, so high words 0 to 4 give -2 to
  // 2.
  return static_cast<int>(minInclusive + static_cast<int64_t>(m >> 64));
}

float Random::Value() {
  // 24 bits over 2^24 - 1 steps, so 0 and 1 are both reachable.
  return static_cast<float>(static_cast<double>(NextBits() >> 40) / 16777215.0);
}

float Random::Range(float min, float max) {
  const double t = Value();
  // Computed in double so that the width of a very large range cannot overflow a float.
  const float v = static_cast<float>(min + (static_cast<double>(max) - min) * t);
  // Rounding to float may step just past an end; the range is closed, not wider.
  const float lo = std::fmin(min, max), hi = std::fmax(min, max);
  return std::fmin(std::fmax(v, lo), hi);
}

Vec2 Random::InsideUnitCircle() {
  for (;;) {
    // Draws from the enclosing square and retries outside the circle, which keeps the points
    // evenly spread; about 79 percent of tries are kept.
    const Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 Random::InsideUnitSphere() {
  for (;;) {
    const Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 Random::OnUnitSphere() {
  for (;;) {
    const Vec3 p = InsideUnitSphere();
    const float len2 = glm::dot(p, p);
    // Points too near the centre have no reliable direction.
    if (len2 > 1e-6f) return p / std::sqrt(len2);
  }
}

float Random::PerlinNoise(float xIn, float yIn) {
  if (!std::isfinite(xIn) || !std::isfinite(yIn)) return 0.5f;
  const double fx = std::floor(static_cast<double>(xIn));
  const double fy = std::floor(static_cast<double>(yIn));
  // Offsets within the cell are in [0, 1) for negative input too: x = -0.25 has floor -1 and
  // offset 0.75, and its cell index wraps to 255.
  const double x = xIn - fx, y = yIn - fy;
  // Wrap the cell index into the table (the noise repeats every 256 units);
  // done in floating point so huge coordinates cannot overflow an integer.
  const int cx = static_cast<int>(fx - 256.0 * std::floor(fx / 256.0)) & 255;
  const int cy = static_cast<int>(fy - 256.0 * std::floor(fy / 256.0)) & 255;
  const double u = Fade(x), v = Fade(y);
  // Hashes the left and right columns with the row. Adding 1 to a or b below selects the next
  // row's corners, and Perm wraps the sums.
  const int a = Perm(cx) + cy, b = Perm(cx + 1) + cy;
  const double n = Lerp(v, Lerp(u, Grad(Perm(a), x, y), Grad(Perm(b), x - 1, y)),
                        Lerp(u, Grad(Perm(a + 1), x, y - 1), Grad(Perm(b + 1), x - 1, y - 1)));
  // Moves [-1, 1] to [0, 1]. On a lattice point the offsets and blend weights are 0, so n is 0 and
  // the result is 0.5.
  const double mapped = 0.5 * (n + 1.0);
  return static_cast<float>(std::fmin(1.0, std::fmax(0.0, mapped)));
}

}  // namespace engine
