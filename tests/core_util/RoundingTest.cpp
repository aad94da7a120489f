#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/core/Rounding.h"

namespace {

TEST(RoundHalfEven, Table) {
  struct Case {
    double value;
    int expected;
  };
  const Case cases[] = {
      {0.0, 0},     {-0.0, 0},   {0.5, 0},    {1.5, 2},      {2.5, 2},       {3.5, 4},
      {-0.5, 0},    {-1.5, -2},  {-2.5, -2},  {-3.5, -4},    {0.4, 0},       {0.6, 1},
      {2.4999, 2},  {2.5001, 3}, {-1.4, -1},  {-1.6, -2},    {7.0, 7},       {-7.0, -7},
      {99.5, 100},  {100.5, 100},
      // Values the game forms: ratios that land exactly on a half.
      {50.0 / 20.0, 2}, {10.0 / 20.0, 0}, {0.125f * 100.0f, 12},
      // Just below a half is below it: no "close enough" rounding up.
      {0.49999999999999994, 0}, {2.4999999999999996, 2},
      {1e12, INT_MAX},  {-1e12, INT_MIN}, {2147483646.6, INT_MAX}, {static_cast<double>(NAN), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::RoundHalfEven(c.value), c.expected) << "value " << c.value;
}

}  // namespace
