#pragma once
// The world's random numbers. One generator, seeded explicitly, so that a run
// with a given seed replays exactly: the generator (xoshiro256**) and every
// mapping from its bits to a range are our own code, not the standard
// library's distributions, whose results differ between implementations.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }

  void Seed(uint64_t seed);

  // Half-open: Range(0, 5) yields 0..4. An empty range (max <= min) yields min.
  int Range(int minInclusive, int maxExclusive);
  // Closed: both ends can come up. min > max is allowed and draws between them.
  float Range(float min, float max);
  // Closed unit interval [0, 1].
  float Value();

  Vec2 InsideUnitCircle();
  Vec3 InsideUnitSphere();
  Vec3 OnUnitSphere();

  // 64 raw bits; everything above is built on this.
  uint64_t NextBits();

  // One word of the generator's state (0..3), for fingerprints of the world.
  uint64_t stateWord(int i) const { return state_[i & 3]; }

  // Gradient noise over the plane, about [0, 1], 0.5 on integer lattice points.
  // A fixed function of (x, y): it does not depend on any generator's seed.
  static float PerlinNoise(float x, float y);

 private:
  uint64_t state_[4];
};

}  // namespace engine
