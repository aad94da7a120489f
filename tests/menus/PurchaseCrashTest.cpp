// A purchase writes the cash and the weapon's ownership together, and a
// payout writes the cash once: a process killed at any moment (SIGKILL, no
// chance to clean up) leaves a store whose cash matches what it owns.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"
#include "flow/Economy.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStartCash = 1'000'000'000;
constexpr int kPrice = 1000;
constexpr int kReward = 300;

std::unique_ptr<engine::Engine> EngineOn(const fs::path& file) {
  engine::Engine::Options o;
  o.prefs = engine::OpenSqlitePrefStore(file);
  return std::make_unique<engine::Engine>(std::move(o));
}

// The child: buys weapon after weapon, each followed by a payout, until it
// is killed.
[[noreturn]] void BuyForever(const fs::path& file) {
  auto engine = EngineOn(file);
  auto& prefs = engine->prefs();
  for (int id = 1;; ++id) {
    if (!prefs.HasKey("Weapon" + std::to_string(id))) {
      const int left = Economy::CashAfter(prefs.GetInt("Cash", 0), kPrice);
      if (left < 0) _exit(3);
      Economy::PayForWeapon(left, id);
      Economy::AddCash(kReward);
    }
  }
}

TEST(PurchaseCrash, KilledMidPurchaseOrPayoutLeavesTheStoreConsistent) {
  const fs::path dir = fs::temp_directory_path() / ("longshot-purchase-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "prefs.db";
  {
    auto engine = EngineOn(file);
    engine->prefs().SetInt("Cash", kStartCash);
  }
  engine::Random random(20261224);
  int purchasesSeen = 0;
  int previousLost = 0;
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) BuyForever(file);
    std::this_thread::sleep_for(std::chrono::microseconds(random.Range(2000, 60000)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the buyer stopped by itself, status " << status;

    testsupport::LogCapture log(engine::LogLevel::Warning);
    auto engine = EngineOn(file);
    auto& prefs = engine->prefs();
    EXPECT_TRUE(log.lines.empty()) << "round " << round << ": " << (log.lines.empty() ? "" : log.lines.front());
    int owned = 0;
    while (prefs.GetString("Weapon" + std::to_string(owned + 1), "Locked") == "Unlocked") ++owned;
    EXPECT_FALSE(prefs.HasKey("Weapon" + std::to_string(owned + 2))) << "ownership has a gap after " << owned;
    const int cash = prefs.GetInt("Cash", -1);
    ASSERT_GE(cash, 0);
    // Every weapon owned is paid for in full. A kill between a purchase and
    // its payout loses that one payout (the run never got to earn it), so
    // each round may add at most one missing payout, and nothing else may
    // differ: cash spent on a weapon not owned, or a weapon owned for free,
    // leaves a shortfall that is no whole number of payouts.
    const int shortfall = kStartCash - owned * (kPrice - kReward) - cash;
    EXPECT_EQ(shortfall % kReward, 0) << "round " << round << ": cash " << cash << " with " << owned << " owned";
    const int lostPayouts = shortfall / kReward;
    EXPECT_GE(lostPayouts, previousLost) << "round " << round;
    EXPECT_LE(lostPayouts, previousLost + 1) << "round " << round;
    previousLost = lostPayouts;
    purchasesSeen = owned;
  }
  EXPECT_GT(purchasesSeen, 0) << "the buyer never got to buy anything; the kills came too early to test much";
  fs::remove_all(dir);
}

}  // namespace
