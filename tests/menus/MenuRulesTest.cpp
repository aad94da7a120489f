// The rules of the result and shop screens on their own: the payout table,
// cash that never wraps, the store pages that may be opened, the flicker.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/UrlOpener.h"
#include "flow/Economy.h"
#include "flow/Lightflicker.h"
#include "flow/MissionSuccess.h"
#include "flow/SettingsControls.h"
#include "monetisation/StorePage.h"
#include "tests/menus/MenuWorld.h"
#include "tests/support/LogCapture.h"

namespace {

// The rows fit one sum: 500 for each required kill, plus 100 for each required headshot when that
// star is ticked, plus 100 for the time star. With 16 kills and 8 headshots, all ticked, that is
// 8000 + 800 + 100 = 8900.
TEST(Payout, FollowsTheTicksAndTheStarCount) {
  struct Case {
    bool kills, headshots, time;
    int stars, requiredKills, requiredHeadshots;
    // Empty means no payout rule matches, which is kept apart from a payout of zero.
    std::optional<int> payout;
  };
  const Case cases[] = {
      {true, false, false, 1, 2, 1, 1000},
      {true, true, false, 2, 2, 1, 1100},
      {true, false, true, 2, 2, 1, 1100},
      {true, true, true, 3, 2, 1, 1200},
      {true, true, true, 3, 16, 10, 9100},
      {true, true, true, 3, 16, 8, 8900},  // level 23 pays more than its text says
      {true, false, true, 2, 4, 1, 2100},
      // No kills star: no rule fits.
      {false, true, true, 2, 2, 1, std::nullopt},
      {false, false, false, 0, 2, 1, std::nullopt},
      // Ticks and count disagreeing fit no rule either.
      {true, true, false, 1, 2, 1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MissionSuccess::Payout(c.kills, c.headshots, c.time, c.stars, c.requiredKills, c.requiredHeadshots),
              c.payout)
        << c.kills << c.headshots << c.time << " stars " << c.stars;
}

TEST(Economy, RewardsSaturateAndPurchasesNeedTheCash) {
  menutest::MenuWorld w;
  auto& prefs = w.engine->prefs();
  // The preferences start without a Cash key, so reading back exactly 1200 also shows that a
  // missing balance counts as zero.
  Economy::AddCash(1200);
  EXPECT_EQ(prefs.GetInt("Cash", 0), 1200);
  Economy::AddCash(-500);  // a reward is never negative
  EXPECT_EQ(prefs.GetInt("Cash", 0), 1200);
  // The sum would pass INT_MAX by 400, so the reward has to be cut to the 100 that still fit.
  prefs.SetInt("Cash", INT_MAX - 100);
  Economy::AddCash(500);
  EXPECT_EQ(prefs.GetInt("Cash", 0), INT_MAX) << "cash must not wrap into debt";

  // CashAfter gives the balance left, or -1 when the purchase is refused. Paying with the exact
  // amount leaves 0, which is a success, so callers must test for a negative result and not for
  // zero.
  EXPECT_EQ(Economy::CashAfter(25000, 20000), 5000);
  EXPECT_EQ(Economy::CashAfter(30000, 30000), 0);
  EXPECT_EQ(Economy::CashAfter(25000, 30000), -1);
  EXPECT_EQ(Economy::CashAfter(0, 10000), -1);
  EXPECT_EQ(Economy::CashAfter(100, -5), -1);

  // The first argument is the balance to store, not the price: the INT_MAX left by the reward
  // above simply becomes 5000.
  Economy::PayForWeapon(5000, 2);
  EXPECT_EQ(prefs.GetInt("Cash", 0), 5000);
  EXPECT_EQ(prefs.GetString("Weapon2", "Locked"), "Unlocked");
}

TEST(UrlOpener, OnlyPlainHttpsAddressesAreOpened) {
  struct Case {
    const char* address;
    bool safe;
  };
  const Case cases[] = {
      {"https://apps.example.com/store/apps/details?id=com.longshotgames.longshot", true},
      {"https://example.com", true},
      {"http://apps.example.com/store", false},
      {"file:///etc/passwd", false},
      {"https://apps.example.com/x;rm -rf ~", false},
      {"https://apps.example.com/x`id`", false},
      {"https://apps.example.com/x$(id)", false},
      {"https://apps.example.com/x&y=1", false},
      {"https://apps.example.com/a b", false},
      {"https://-bad.example.com/", false},
      {"https://", false},
      {"--help", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::UrlOpener::IsSafeAddress(c.address), c.safe) << c.address;
  // These 620 characters are all of allowed kinds, so only the length can get the address refused.
  EXPECT_FALSE(engine::UrlOpener::IsSafeAddress("https://example.com/" + std::string(600, 'a')));
}

TEST(StorePage, OpensOnlyThePackagesOfItsTables) {
  testsupport::LogCapture log;
  // The list of opened addresses is static and outlives a test, so it is emptied here and again at
  // the end.
  engine::UrlOpener::ClearOpened();
  EXPECT_TRUE(StorePage::Open(StorePage::kOwnPackage));
  EXPECT_TRUE(StorePage::Open(StorePage::kAdGames[2]));
  EXPECT_TRUE(StorePage::Open(StorePage::kPromotionGames[0]));
  EXPECT_FALSE(StorePage::Open(""));
  EXPECT_FALSE(StorePage::Open("com.someone.else"));
  // A known package with something appended is refused too, so the whole id has to match a table
  // entry.
  EXPECT_FALSE(StorePage::Open("com.longshotgames.longshot&x=1"));
  // Refused packages leave no entry. This is an ASSERT because the next check indexes the list.
  ASSERT_EQ(engine::UrlOpener::opened().size(), 3u);
  EXPECT_EQ(engine::UrlOpener::opened()[0],
            "https://apps.example.com/store/apps/details?id=com.longshotgames.longshot");
  EXPECT_EQ(log.Count("no store page for package"), 3);
  // Every entry of the tables has the safe form.
  for (auto id : StorePage::kAdGames) EXPECT_TRUE(engine::UrlOpener::IsSafeAddress(StorePage::Address(id))) << id;
  for (auto id : StorePage::kPromotionGames)
    EXPECT_TRUE(engine::UrlOpener::IsSafeAddress(StorePage::Address(id))) << id;
  engine::UrlOpener::ClearOpened();
}

TEST(Lightflicker, IntensityStaysWithinItsBounds) {
  Lightflicker flicker;
  // Both start outside the possible range on the wrong side, so the first sample replaces them.
  float lowest = 10, highest = -10;
  for (int row = 0; row < 7; ++row)
    for (int i = 0; i < 2000; ++i) {
      const float v = flicker.IntensityFor(engine::Random::PerlinNoise(row * 0.9f, i * 0.037f));
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  EXPECT_GE(lowest, 0.5f);
  EXPECT_LE(highest, 2.5f);
  // The bounds are 2.0 apart; the small extra allows for float rounding.
  EXPECT_LT(highest - lowest, 2.0f + 1e-3f);
  EXPECT_GT(highest - lowest, 0.5f) << "the light should visibly flicker";
  // Input outside the noise range is clamped. A plain linear map from 0.5 to 2.5 would turn -3
  // into -5.5 and 7 into 14.5.
  EXPECT_FLOAT_EQ(flicker.IntensityFor(-3), 0.5f);
  EXPECT_FLOAT_EQ(flicker.IntensityFor(7), 2.5f);
}

TEST(SettingsControls, PercentRoundsHalfToEven) {
  EXPECT_EQ(SettingsControls::Percent(0.5f), "50%");
  // 0.125 is exact in binary, so this is a true tie at 12.5 and goes to the even 12; rounding half
  // up would give 13.
  EXPECT_EQ(SettingsControls::Percent(0.125f), "12%");
  EXPECT_EQ(SettingsControls::Percent(0.135f), "14%");
  EXPECT_EQ(SettingsControls::Percent(0.05f), "5%");
  EXPECT_EQ(SettingsControls::Percent(0.95f), "95%");
}

}  // namespace
