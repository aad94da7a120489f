// The local ad network in its real mode: its own worker thread, real time.
// These pin the threading contract the game's ad service relies on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "AdRecorder.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/MainThreadQueue.h"

namespace {

using namespace std::chrono_literals;
using engine::AdUnit;
using engine::LocalAdNetwork;
using Kind = engine::AdViewState::Kind;

const std::vector<AdUnit> kAllUnits = {AdUnit::Banner, AdUnit::Interstitial, AdUnit::RewardedVideo,
                                       AdUnit::Offerwall};
constexpr char kKey[] = "9b2d07ea";

LocalAdNetwork::Options RealTime(float loadSeconds, float videoSeconds) {
  return {.loadSeconds = loadSeconds, .rewardedVideoSeconds = videoSeconds};
}

// The network's own worker threads only: a sanitizer or the C library may
// start threads of their own at any moment, so the whole process is no
// measure.
int ThreadsInProcess() {
  int count = 0;
  for (auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    count += name == LocalAdNetwork::kWorkerThreadName;
  }
  return count;
}

// A joined thread can linger in /proc for a moment after join returns.
bool ThreadCountSettlesAt(int expected) {
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (ThreadsInProcess() != expected) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(AdNetworkThreading, NotificationsComeFromTheWorkerAndRunOnTheMainThreadAtDrain) {
  engine::MainThreadQueue queue;
  adtest::AdRecorder recorder;
  const std::thread::id mainId = std::this_thread::get_id();
  int rewardsOnMain = 0;  // main-thread state, as the game's cash would be
  std::thread::id rewardRanOn;

  LocalAdNetwork ads(RealTime(0, 0.05f));
  engine::AdHandlers handlers = recorder.Handlers();
  auto record = handlers.rewardedVideoRewarded;
  handlers.rewardedVideoRewarded = [&, record](const std::string& placement) {
    record(placement);
    queue.Post([&] {
      ++rewardsOnMain;
      rewardRanOn = std::this_thread::get_id();
    });
  };
  ads.Subscribe(&queue, handlers);
  ASSERT_TRUE(ads.Init(kKey, kAllUnits));
  ASSERT_TRUE(recorder.WaitFor("available"));
  ads.ShowRewardedVideo();
  ASSERT_TRUE(recorder.WaitFor("rewarded"));
  ASSERT_TRUE(recorder.WaitFor("available", 2)) << "the next video loads after the reward";

  const auto threads = recorder.Threads();
  ASSERT_FALSE(threads.empty());
  for (std::thread::id id : threads) {
    EXPECT_NE(id, mainId);
    EXPECT_EQ(id, threads.front()) << "one worker delivers everything";
  }

  EXPECT_EQ(rewardsOnMain, 0) << "nothing touches game state before the frame drains";
  queue.Drain();
  EXPECT_EQ(rewardsOnMain, 1);
  EXPECT_EQ(rewardRanOn, mainId);

  std::this_thread::sleep_for(100ms);
  queue.Drain();
  EXPECT_EQ(recorder.Count("rewarded"), 1);
  EXPECT_EQ(rewardsOnMain, 1);
}

TEST(AdNetworkThreading, LoadsAndCountdownRunOnRealTime) {
  LocalAdNetwork ads(RealTime(0.15f, 0.3f));
  ASSERT_TRUE(ads.Init(kKey, kAllUnits));
  const auto start = std::chrono::steady_clock::now();
  ads.LoadInterstitial();
  EXPECT_FALSE(ads.IsInterstitialReady());
  ASSERT_TRUE(WaitUntil([&] { return ads.IsInterstitialReady(); }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);

  ASSERT_TRUE(WaitUntil([&] { return ads.IsRewardedVideoAvailable(); }));
  ads.ShowRewardedVideo();
  const float atStart = ads.ViewState().secondsLeft;
  EXPECT_LE(atStart, 0.3f);
  std::this_thread::sleep_for(50ms);
  EXPECT_LT(ads.ViewState().secondsLeft, atStart);
  ASSERT_TRUE(WaitUntil([&] { return ads.ViewState().kind == Kind::None; }))
      << "the video ends by itself";
}

TEST(AdNetworkThreading, UnsubscribeWaitsForTheOwnersRunningHandler) {
  LocalAdNetwork ads(RealTime(0, 1));
  std::atomic<bool> entered{false}, left{false};
  int owner = 0;
  ads.Subscribe(&owner, {.rewardedVideoAvailabilityChanged = [&](bool) {
                           entered = true;
                           std::this_thread::sleep_for(100ms);
                           left = true;
                         }});
  ASSERT_TRUE(ads.Init(kKey, kAllUnits));
  ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
  ads.Unsubscribe(&owner);
  EXPECT_TRUE(left) << "Unsubscribe returned while the owner's handler was still running";
}

// Tearing the network down in each state it can be in: the worker is joined
// and nothing is delivered once the destructor has returned.
TEST(AdNetworkThreading, DestructionIsCleanInEveryState) {
  enum class State { NeverInitialised, Loading, InterstitialShowing, RewardedShowing, MidDelivery };
  struct Case {
    const char* name;
    State state;
  };
  const Case cases[] = {
      {"never initialised", State::NeverInitialised},
      {"loads in flight", State::Loading},
      {"interstitial on screen", State::InterstitialShowing},
      {"rewarded video on screen", State::RewardedShowing},
      {"handler running, another notification due", State::MidDelivery},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int baseline = ThreadsInProcess();
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto entered = std::make_shared<std::atomic<bool>>(false);
    auto left = std::make_shared<std::atomic<bool>>(false);
    {
      const bool slowLoads = c.state == State::Loading;
      auto network = std::make_unique<LocalAdNetwork>(RealTime(slowLoads ? 10.0f : 0.0f, 10.0f));
      LocalAdNetwork& ads = *network;
      EXPECT_EQ(ThreadsInProcess(), baseline + 1);
      const bool slowReward = c.state == State::MidDelivery;
      auto count = [calls] { ++*calls; };
      ads.Subscribe(&c, {[count] { count(); }, [count](bool) { count(); },
                         [count, entered, left, slowReward](const std::string&) {
                           count();
                           *entered = true;
                           if (slowReward) std::this_thread::sleep_for(100ms);
                           *left = true;
                         }});
      if (c.state != State::NeverInitialised) {
        ASSERT_TRUE(ads.Init(kKey, kAllUnits));
        ads.LoadInterstitial();
        ads.LoadBanner(engine::BannerSize::Standard, engine::BannerPosition::Top);
      }
      switch (c.state) {
        case State::NeverInitialised:
        case State::Loading: break;
        case State::InterstitialShowing:
          ASSERT_TRUE(WaitUntil([&] { return ads.IsInterstitialReady(); }));
          ads.ShowInterstitial();
          ASSERT_EQ(ads.ViewState().kind, Kind::Interstitial);
          break;
        case State::RewardedShowing:
          ASSERT_TRUE(WaitUntil([&] { return ads.IsRewardedVideoAvailable(); }));
          ads.ShowRewardedVideo();
          ASSERT_EQ(ads.ViewState().kind, Kind::Rewarded);
          break;
        case State::MidDelivery:
          // Finish delivers the reward and, with no load time, the next
          // video's availability in one batch; the reward handler is asleep
          // when the network goes, and the availability must be dropped.
          ASSERT_TRUE(WaitUntil([&] { return calls->load() == 1; }));  // available
          ads.ShowRewardedVideo();
          ASSERT_TRUE(WaitUntil([&] { return calls->load() == 2; }));  // unavailable
          ads.Finish();
          ASSERT_TRUE(WaitUntil([&] { return entered->load(); }));
          break;
      }
      network.reset();
      const int callsAtDestruction = calls->load();
      if (c.state == State::MidDelivery) {
        EXPECT_TRUE(left->load()) << "the destructor returned while a handler was running";
        EXPECT_EQ(callsAtDestruction, 3) << "the running handler completes, the rest is dropped";
      }
      std::this_thread::sleep_for(30ms);
      EXPECT_EQ(calls->load(), callsAtDestruction) << "a notification after destruction";
    }
    EXPECT_TRUE(ThreadCountSettlesAt(baseline)) << "worker thread left behind";
  }
}

// Shows, subscriptions and view queries from the main thread racing the
// worker's deliveries; run under the thread sanitizer this is the data-race
// check. Every video shown (zero length: it ends at once) pays exactly once.
TEST(AdNetworkThreading, EveryVideoShownPaysOnceUnderConcurrentUse) {
  adtest::AdRecorder recorder;  // outlives the network that calls it
  LocalAdNetwork ads(RealTime(0, 0));
  ads.Subscribe(&recorder, recorder.Handlers());
  ASSERT_TRUE(ads.Init(kKey, kAllUnits));
  int shown = 0;
  int churn[4] = {};
  const auto until = std::chrono::steady_clock::now() + 300ms;
  for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
    // Only this thread consumes videos, so available now means shown now.
    if (ads.IsRewardedVideoAvailable()) {
      ads.ShowRewardedVideo();
      ++shown;
    }
    int* owner = &churn[i % 4];
    if (i % 2) {
      ads.Subscribe(owner, {.rewardedVideoRewarded = [](const std::string&) {}});
    } else {
      ads.Unsubscribe(owner);
    }
    (void)ads.ViewState();
    std::this_thread::yield();
  }
  ASSERT_GT(shown, 1);
  ASSERT_TRUE(recorder.WaitFor("rewarded", shown));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(recorder.Count("rewarded"), shown);
}

}  // namespace
