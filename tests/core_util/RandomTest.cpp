/*
 * Checks engine::Random through the numbers it hands out: bounds, even spread, repeatability from
 * a seed, and the shape of its random points, followed by the static Perlin noise function. The
 * generators start from fixed seeds, so the statistical checks give the same result on each run
 * and can't fail by chance now and then. Changing a seed or the order of draws changes the samples
 * that the tolerances are judged against.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/Random.h"

namespace {

using engine::Random;

TEST(Random, IntRangeIsHalfOpenAndCoversEveryValue) {
  struct Case {
    int min, max;
  };
  // Includes ranges that cross zero or lie below it, and {10, 11}, which holds the single value
  // 10.
  const Case cases[] = {{0, 5}, {-3, 2}, {10, 11}, {-100, -90}, {0, 2}};
  Random rng(42);
  for (const Case& c : cases) {
    std::map<int, int> counts;
    // Scales with the width so that 2000 draws are expected per value: 10,000 for {0, 5} and
    // 20,000 for {-100, -90}.
    const int draws = 2000 * (c.max - c.min);
    for (int i = 0; i < draws; ++i) {
      const int v = rng.Range(c.min, c.max);
      ASSERT_GE(v, c.min) << c.min << ".." << c.max;
      ASSERT_LT(v, c.max) << c.min << ".." << c.max;
      ++counts[v];
    }
    // Every value appears, near evenly (expected 2000 each; 5 sigma is about 225).
    ASSERT_EQ(counts.size(), static_cast<size_t>(c.max - c.min)) << c.min << ".." << c.max;
    for (const auto& [value, count] : counts) EXPECT_NEAR(count, 2000, 250) << "value " << value;
  }
}

TEST(Random, IntRangeEdges) {
  Random rng(7);
  // An empty or reversed integer range returns its first argument.
  EXPECT_EQ(rng.Range(5, 5), 5);
  EXPECT_EQ(rng.Range(5, 2), 5);
  EXPECT_EQ(rng.Range(INT_MAX, INT_MIN), INT_MAX);
  bool sawNegative = false, sawPositive = false;
  for (int i = 0; i < 1000; ++i) {
    // The width of this range is 2^32 - 1, which overflows an int if max - min is computed in that
    // type.
    const int v = rng.Range(INT_MIN, INT_MAX);
    EXPECT_NE(v, INT_MAX);
    sawNegative |= v < 0;
    sawPositive |= v > 0;
  }
  EXPECT_TRUE(sawNegative && sawPositive);
  // The only value here is INT_MAX - 1, next to the limit, where an offset one too large would
  // reach the excluded bound.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(rng.Range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

TEST(Random, FloatRangeIsClosedAndSpread) {
  Random rng(3);
  struct Case {
    float min, max;
  };
  // The last case is reversed. Unlike the integer overload, the float one must then draw from the
  // whole span between the two bounds.
  const Case cases[] = {{0.0f, 1.0f}, {-2.5f, 4.0f}, {0.1f, 0.7f}, {1e-3f, 1e6f}, {5.0f, -5.0f}};
  for (const Case& c : cases) {
    const float lo = std::fmin(c.min, c.max), hi = std::fmax(c.min, c.max);
    double sum = 0;
    constexpr int kDraws = 100000;
    for (int i = 0; i < kDraws; ++i) {
      const float v = rng.Range(c.min, c.max);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      sum += v;
    }
    // The mean must lie within 1% of the width from the midpoint: for {-2.5, 4} that is 0.75 give
    // or take 0.065.
    EXPECT_NEAR(sum / kDraws, (double(lo) + hi) / 2, (double(hi) - lo) * 0.01) << c.min << ".." << c.max;
  }
  EXPECT_EQ(rng.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, ValueIsInsideTheUnitIntervalAndUniform) {
  Random rng(11);
  int buckets[10] = {};
  constexpr int kDraws = 200000;
  for (int i = 0; i < kDraws; ++i) {
    const float v = rng.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    // Value may return exactly 1, which would give index 10; the min puts it in the last bucket.
    ++buckets[std::min(9, static_cast<int>(v * 10))];
  }
  // 20,000 are expected per bucket with a standard deviation of about 134, so 700 is a little over
  // five of them.
  for (int count : buckets) EXPECT_NEAR(count, kDraws / 10, 700);
}

// Mixes the kinds of draw so that a test covers how they share one sequence. The generator is
// passed by reference and moves on; n rounds give 4n values, and int and float both fit a double
// exactly, so results can be compared with ==.
std::vector<double> Draws(Random& rng, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(rng.Range(0, 1000));
    out.push_back(rng.Range(-1.0f, 1.0f));
    out.push_back(rng.Value());
    out.push_back(rng.OnUnitSphere().x);
  }
  return out;
}

TEST(Random, SequenceIsFixedBySeed) {
  Random a(1234), b(1234), c(1235);
  const std::vector<double> first = Draws(a, 500);
  EXPECT_EQ(first, Draws(b, 500));
  EXPECT_NE(first, Draws(c, 500));

  // Reseeding starts the sequence again; copies carry on independently from the same point.
  a.Seed(1234);
  // Copied after reseeding and before a draws again, so both should produce the first sequence,
  // and drawing from one must not advance the other.
  Random copy = a;
  EXPECT_EQ(Draws(a, 500), first);
  EXPECT_EQ(Draws(copy, 500), first);

  Random defaulted, one(1);
  EXPECT_EQ(Draws(defaulted, 50), Draws(one, 50));
  // Seed 0 must not leave the generator stuck.
  Random zero(0);
  // A generator whose state stayed at zero would return the same bits twice.
  const uint64_t firstBits = zero.NextBits();
  EXPECT_NE(firstBits, zero.NextBits());
}

TEST(Random, DirectionsAndPointsStayInShape) {
  Random rng(5);
  int quadrants[4] = {};
  engine::Vec3 meanDirection(0);
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) {
    const engine::Vec2 c = rng.InsideUnitCircle();
    ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
    // x adds 1 and y adds 2 when not negative, so a point at (-0.3, 0.4) counts in quadrant 2.
    ++quadrants[(c.x >= 0 ? 1 : 0) + (c.y >= 0 ? 2 : 0)];

    ASSERT_LE(glm::length(rng.InsideUnitSphere()), 1.0f + 1e-6f);

    const engine::Vec3 d = rng.OnUnitSphere();
    ASSERT_NEAR(glm::length(d), 1.0f, 1e-5f);
    meanDirection += d;
  }
  for (int q : quadrants) EXPECT_NEAR(q, kDraws / 4, 400);
  // Directions with no preferred side average out near the centre.
  EXPECT_LT(glm::length(meanDirection / float(kDraws)), 0.03f);
}

TEST(PerlinNoise, StaysInRangeAndVaries) {
  // Start at the opposite ends of the range, so the first samples replace them.
  float lo = 1, hi = 0;
  for (float y = -40.0f; y < 40.0f; y += 0.37f)
    for (float x = -40.0f; x < 40.0f; x += 0.29f) {
      const float n = Random::PerlinNoise(x, y);
      ASSERT_GE(n, 0.0f) << x << "," << y;
      ASSERT_LE(n, 1.0f) << x << "," << y;
      lo = std::min(lo, n);
      hi = std::max(hi, n);
    }
  EXPECT_LT(lo, 0.2f);
  EXPECT_GT(hi, 0.8f);
  // A function of both coordinates, and of the fraction inside a cell.
  EXPECT_NE(Random::PerlinNoise(3.3f, 1.7f), Random::PerlinNoise(3.3f, 2.7f));
  // A step of one whole cell keeps the fraction at 0.3, so the difference must come from the cell
  // itself.
  EXPECT_NE(Random::PerlinNoise(3.3f, 1.7f), Random::PerlinNoise(4.3f, 1.7f));
  // Gradient noise is zero at whole coordinates, which maps to the middle of the 0 to 1 range.
  EXPECT_FLOAT_EQ(Random::PerlinNoise(2.0f, -7.0f), 0.5f);
  EXPECT_FLOAT_EQ(Random::PerlinNoise(NAN, 1.0f), 0.5f);
}

TEST(PerlinNoise, IsContinuousAndIndependentOfGenerators) {
  // Small steps make small changes everywhere, including across cell edges
  // and at negative coordinates.
  for (float y = -5.0f; y < 5.0f; y += 0.5f)
    for (float x = -5.0f; x < 5.0f; x += 0.001f) {
      // A step of 0.001 may change the result by less than 0.005, a slope below 5. A jump at a
      // cell edge would exceed that.
      const float step = std::fabs(Random::PerlinNoise(x + 0.001f, y) - Random::PerlinNoise(x, y));
      ASSERT_LT(step, 0.005f) << x << "," << y;
    }
  const float before = Random::PerlinNoise(12.34f, 56.78f);
  // Creating and using generators must not alter the noise, which takes nothing but its
  // coordinates.
  Random a(1), b(99);
  a.Value();
  b.Range(0, 10);
  EXPECT_EQ(Random::PerlinNoise(12.34f, 56.78f), before);
}

}  // namespace
