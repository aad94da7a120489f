#pragma once
// The game's one contact with the ad network: initialises it with the app
// key, keeps a banner and an interstitial loaded, shows interstitials and
// rewarded videos on request, and turns "video watched to the end" into the
// game's own reward event, RewardedAdReward, on which the menus pay out.
//
// Screens call the static operations, so any scene can ask for an ad; with
// no network registered (tests, a build without ads) they do nothing.
//
// One reward per video. The network's notifications do not go to each
// AdsManager object: every object, on every activation, subscribes the one
// process-wide bridge under the same owner key, and the network keeps one
// entry per owner. So however many mission scenes have come and gone, and
// however often an object was switched off and on, a notification is
// delivered once. The bridge posts it to the main thread (the network calls
// from its own thread) and raises RewardedAdReward there.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class AdNetwork;
}

// No arguments, no result.
using AdReward = std::function<void()>;

// A listener list that may be changed from any thread while it is raised:
// every change swaps in a new list under a lock, so a raise walks a snapshot
// taken under the same lock (and calls listeners without it) and each
// listener present when it starts is called once. Listeners are keyed by
// their owner (a screen adds itself on activation, removes itself on
// deactivation); adding an owner again replaces its listener.
class AdRewardEvent {
 public:
  void Add(const void* owner, AdReward listener);
  void Remove(const void* owner);
  bool HasListeners() const;
  size_t ListenerCount() const;
  void Raise() const;
  void Clear();

 private:
  struct Entry {
    const void* owner;
    AdReward listener;
  };
  using List = std::vector<Entry>;
  std::shared_ptr<const List> Snapshot() const;

  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_ = std::make_shared<const List>();  // guarded by mutex_
};

class AdsManager : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(AdsManager)
 public:
  // Eight lowercase hex digits; a setting of the build.
  std::string appKey = "9b2d07ea";

  static AdRewardEvent RewardedAdReward;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnApplicationPause(bool paused) override;

  static void ShowInterstitialAd();
  static void ShowRewardedAd();
  static void DisplayBannerAd();
  static void HideBannerAd();
  static void DestroyBannerAd();

  // The registered network, or null.
  static engine::AdNetwork* Network();
  // Videos rewarded since start, counted on the main thread as each raise
  // happens (whether or not anyone listened).
  static int rewardsDelivered();
};
