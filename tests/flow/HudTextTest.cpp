// The HUD read-outs' forms, written by the HUD and read back by the mission
// controller through the one codec.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "contracts/HudText.h"

namespace {

TEST(HudText, WritesTheThreeForms) {
  struct TimeCase {
    int m, s;
    const char* text;
  };
  for (const TimeCase c : {TimeCase{2, 0, "2:00"}, TimeCase{1, 59, "1:59"}, TimeCase{0, 9, "0:09"},
                           TimeCase{0, 0, "0:00"}, TimeCase{12, 10, "12:10"}}) {
    // The string starts with other text to show that writing replaces the content and does not
    // append to it.
    std::string out = "previous";
    HudText::WriteTime(out, {c.m, c.s});
    EXPECT_EQ(out, c.text);
  }
  struct HealthCase {
    float hitPoints;
    const char* text;
  };
  // Halves to even: 2.5 -> 2, 3.5 -> 4.
  for (const HealthCase c : {HealthCase{100, "100%"}, HealthCase{2.5f, "2%"}, HealthCase{3.5f, "4%"},
                             HealthCase{0.4f, "0%"}, HealthCase{-5, "-5%"}}) {
    std::string out;
    // Health is not clamped, so -5 is written as "-5%", and 0.4 rounds to "0%" although the player
    // still has some left.
    HudText::WriteHealth(out, c.hitPoints);
    EXPECT_EQ(out, c.text);
  }
  std::string tally;
  HudText::WriteTally(tally, {4, 5});
  EXPECT_EQ(tally, "4/5");
}

// Each time text goes through reading and writing and must come back unchanged, including the
// leading zero in "1:05".
TEST(HudText, ReadsBackWhatItWritesAndRefusesOtherText) {
  for (const char* text : {"0:00", "1:05", "12:59"}) {
    auto t = HudText::ReadTime(text);
    ASSERT_TRUE(t) << text;
    std::string again;
    HudText::WriteTime(again, *t);
    EXPECT_EQ(again, text);
  }
  EXPECT_EQ(HudText::ReadHealth("0%"), 0);
  EXPECT_EQ(HudText::ReadHealth("-7%"), -7);
  EXPECT_EQ(HudText::ReadHealth("93% left"), 93) << "the number before the first %";
  // Without a percent sign there is no health value at all, which differs from a health of 0.
  EXPECT_EQ(HudText::ReadHealth("93"), std::nullopt);
  auto tally = HudText::ReadTally("3/5");
  ASSERT_TRUE(tally);
  EXPECT_EQ(tally->killed, 3);
  EXPECT_EQ(tally->total, 5);
  // A tally needs a number on both sides of the slash; half a tally is refused as a whole.
  for (const char* bad : {"3-5", "x/5", "3/", "/5", ""}) EXPECT_FALSE(HudText::ReadTally(bad)) << bad;
  EXPECT_TRUE(HudText::TimeIsUp("0:00"));
  EXPECT_FALSE(HudText::TimeIsUp("0:01"));
}

}  // namespace
