// The game's ad service over the local ad network: initialisation, the
// reward event raised once per finished video on the main thread, and
// interstitials kept loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "monetisation/AdsManager.h"

namespace {

using namespace std::chrono_literals;
using Kind = engine::AdViewState::Kind;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLoad = 0.5f;
constexpr float kVideo = 5.0f;

// On the manual clock the network's time moves only through Tick, so loading and playing take
// exact steps and no test waits for real time.
engine::LocalAdNetwork::Options ManualClock() {
  return {.loadSeconds = kLoad, .rewardedVideoSeconds = kVideo, .manualClock = true};
}

// An engine with the ad network registered and a scene holding an AdsManager.
struct AdsWorld {
  // The engine holds only a pointer to the network member. The destructor therefore drops the
  // scene, and the AdsManager in it, while both members still exist.
  engine::Engine engine{engine::Engine::Options{}};
  engine::LocalAdNetwork network;
  int rewards = 0;
  std::vector<std::thread::id> rewardThreads;

  explicit AdsWorld(engine::LocalAdNetwork::Options options = ManualClock()) : network(options) {
    // The event is static and shared by all tests in the process, so listeners left from earlier
    // are dropped before this world adds its own.
    AdsManager::RewardedAdReward.Clear();
    engine.SetService<engine::AdNetwork>(&network);
  }
  ~AdsWorld() {
    // The listener added by Listen captures this world, so it must be gone before the world is.
    AdsManager::RewardedAdReward.Clear();
    engine.SetScene(nullptr);
  }

  void LoadAdsScene() {
    auto scene = std::make_unique<engine::Scene>("ads", 0);
    engine::SceneFileError error;
    // A fatal assertion in a helper leaves only the helper. The calling test goes on, though it is
    // marked as failed.
    ASSERT_TRUE(engine::LoadSceneText(R"({ "nodes": [ { "name": "Ads", "components": [ { "type": "AdsManager" } ] } ] })",
                                      "ads.json", *scene, &error))
        << error.ToString();
    engine.SetScene(std::move(scene));
  }
  engine::Node* adsNode() const { return engine.activeScene()->Find("/Ads"); }

  void Listen() {
    // The world's address is the owner key under which the event keeps this listener.
    AdsManager::RewardedAdReward.Add(this, [this] {
      ++rewards;
      rewardThreads.push_back(std::this_thread::get_id());
    });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  // Plays a rewarded video on the manual clock, to its end or closed early.
  void WatchVideo(bool toTheEnd) {
    // The video becomes available only after its full load time, and ShowRewardedAd shows nothing
    // before that.
    network.Tick(kLoad);
    ASSERT_TRUE(network.IsRewardedVideoAvailable());
    AdsManager::ShowRewardedAd();
    ASSERT_EQ(network.ViewState().kind, Kind::Rewarded);
    if (toTheEnd) {
      network.Tick(kVideo);
    } else {
      network.Tick(kVideo / 2);
      network.Close();
      // After closing at 2.5 s, another whole video length passes, so a reward that was still
      // running on would have come due by now.
      network.Tick(kVideo);
    }
  }
};

TEST(AdsManager, AVideoWatchedToTheEndPaysOnceOnTheNextFrame) {
  AdsWorld w;
  w.LoadAdsScene();
  w.Listen();
  w.WatchVideo(true);
  // Two steps are needed: Tick ends the video inside the network, and the next engine frame raises
  // the reward.
  EXPECT_EQ(w.rewards, 0) << "the network's notification waits for the main loop";
  w.Frames(1);
  EXPECT_EQ(w.rewards, 1);
  // Half a second of further frames shows that the notification was used up and is not raised
  // again.
  w.Frames(30);
  EXPECT_EQ(w.rewards, 1);
}

TEST(AdsManager, AVideoClosedEarlyNeverPays) {
  AdsWorld w;
  w.LoadAdsScene();
  w.Listen();
  w.WatchVideo(false);
  w.Frames(30);
  EXPECT_EQ(w.rewards, 0);
  EXPECT_EQ(w.network.ViewState().kind, Kind::None);
}

TEST(AdsManager, NoVideoAvailableShowsNothing) {
  AdsWorld w;
  w.LoadAdsScene();
  w.Listen();
  ASSERT_FALSE(w.network.IsRewardedVideoAvailable()) << "still loading";
  AdsManager::ShowRewardedAd();
  EXPECT_EQ(w.network.ViewState().kind, Kind::None);
  // A tick of 0 hands out pending notifications without moving the clock, so the video does not
  // finish loading here.
  w.network.Tick(0);
  w.Frames(5);
  EXPECT_EQ(w.rewards, 0);
}

TEST(AdsManager, ANotificationFromTheNetworksThreadReachesListenersOnTheMainThread) {
  // manualClock is not set here, so the network runs on real time, with delays cut to 10 and 20 ms
  // to keep the test quick.
  AdsWorld w({.loadSeconds = 0.01f, .rewardedVideoSeconds = 0.02f});
  w.LoadAdsScene();
  w.Listen();
  // Both waiting loops share this one deadline, so a reward that never comes ends as a failed
  // assertion and not as a hang.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!w.network.IsRewardedVideoAvailable() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(w.network.IsRewardedVideoAvailable());
  AdsManager::ShowRewardedAd();
  while (w.rewards == 0 && std::chrono::steady_clock::now() < deadline) {
    // Frames have to run inside the loop, because the reward reaches listeners only when the
    // engine's main loop delivers it.
    w.Frames(1);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(w.rewards, 1);
  EXPECT_EQ(w.rewardThreads[0], std::this_thread::get_id());
  // Nothing more is on its way.
  std::this_thread::sleep_for(50ms);
  w.Frames(3);
  EXPECT_EQ(w.rewards, 1);
}

TEST(AdsManager, ReactivatingOrReloadingTheAdsObjectDoesNotDoubleANotification) {
  AdsWorld w;
  w.LoadAdsScene();
  // If switching the object on subscribed again without undoing the earlier subscription, one
  // video would pay several times.
  for (int i = 0; i < 3; ++i) {
    w.adsNode()->SetActive(false);
    w.adsNode()->SetActive(true);
  }
  // A scene loaded again brings a new ads object, which subscribes too.
  w.LoadAdsScene();
  w.LoadAdsScene();
  w.Listen();
  w.WatchVideo(true);
  w.Frames(2);
  EXPECT_EQ(w.rewards, 1);
  // The one listener is this world's own, so the ads objects created above have left none of
  // theirs on the event.
  EXPECT_EQ(AdsManager::RewardedAdReward.ListenerCount(), 1u);
}

TEST(AdsManager, EveryListenerPresentAtTheRaiseIsCalledOnce) {
  AdsWorld w;
  w.LoadAdsScene();
  int shop = 0, menu = 0, store = 0;
  // Only the addresses matter, as keys for the listeners; the values are not read. Adding under &b
  // twice keeps one listener, so menu ends at 1.
  int a, b, c;  // owners: the screens
  AdsManager::RewardedAdReward.Add(&a, [&] { ++shop; });
  AdsManager::RewardedAdReward.Add(&b, [&] { ++menu; });
  AdsManager::RewardedAdReward.Add(&c, [&] { ++store; });
  AdsManager::RewardedAdReward.Add(&b, [&] { ++menu; });  // re-added on reactivation: still one
  AdsManager::RewardedAdReward.Remove(&c);                // its screen went inactive
  w.WatchVideo(true);
  w.Frames(1);
  EXPECT_EQ(shop, 1);
  EXPECT_EQ(menu, 1);
  EXPECT_EQ(store, 0);
}

TEST(AdsManager, AfterAnInterstitialClosesTheNextOneLoads) {
  AdsWorld w;
  w.LoadAdsScene();
  w.network.Tick(kLoad);
  ASSERT_TRUE(w.network.IsInterstitialReady()) << "loaded when the ads object was created";
  EXPECT_TRUE(w.network.ViewState().bannerVisible);

  AdsManager::ShowInterstitialAd();
  EXPECT_EQ(w.network.ViewState().kind, Kind::Interstitial);
  EXPECT_FALSE(w.network.IsInterstitialReady());
  w.network.Close();
  w.network.Tick(0);  // delivers "closed"
  // The next load starts when "closed" is delivered, so its half second is counted from there. No
  // engine frame is needed, unlike for the reward.
  w.network.Tick(kLoad);
  EXPECT_TRUE(w.network.IsInterstitialReady());
  AdsManager::ShowInterstitialAd();
  EXPECT_EQ(w.network.ViewState().kind, Kind::Interstitial);
}

// No ad network is registered with this engine, so Network() gives nullptr and each request has to
// return without using it.
TEST(AdsManager, WithoutANetworkRequestsDoNothing) {
  engine::Engine engine{engine::Engine::Options{}};
  auto scene = std::make_unique<engine::Scene>("ads", 0);
  engine::SceneFileError error;
  ASSERT_TRUE(engine::LoadSceneText(R"({ "nodes": [ { "name": "Ads", "components": [ { "type": "AdsManager" } ] } ] })",
                                    "ads.json", *scene, &error));
  engine.SetScene(std::move(scene));
  EXPECT_EQ(AdsManager::Network(), nullptr);
  AdsManager::ShowInterstitialAd();
  AdsManager::ShowRewardedAd();
  AdsManager::DisplayBannerAd();
  AdsManager::HideBannerAd();
  AdsManager::DestroyBannerAd();
  engine.Frame(kFrame);
  engine.SetScene(nullptr);
}

TEST(AdRewardEvent, ListenersMayComeAndGoOnOtherThreadsWhileItIsRaised) {
  AdRewardEvent event;
  // A plain int is enough because only this thread raises the event. The transient counter is
  // atomic, and its total is not checked since it depends on timing.
  int steady = 0;
  const int steadyOwner = 0;
  event.Add(&steadyOwner, [&] { ++steady; });
  std::atomic<bool> stop{false};
  std::atomic<int> transientCalls{0};
  std::vector<std::thread> screens;
  for (int t = 0; t < 2; ++t) {
    // t is captured by value because the loop goes on changing it while the thread starts. The
    // local owner then gives each thread a key of its own.
    screens.emplace_back([&, t] {
      int owner = t;
      for (int i = 0; i < 2000 && !stop; ++i) {
        event.Add(&owner, [&] { ++transientCalls; });
        event.Remove(&owner);
      }
    });
  }
  const int raises = 2000;
  for (int i = 0; i < raises; ++i) event.Raise();
  stop = true;
  // Joining comes before the checks: by then each thread has removed its last listener, so exactly
  // the steady one remains, and nothing still uses the locals captured by reference.
  for (auto& s : screens) s.join();
  EXPECT_EQ(steady, raises);
  EXPECT_EQ(event.ListenerCount(), 1u);
}

}  // namespace
