#pragma once
// The advertising service as the game sees it: the operations a phone ad SDK
// offers (banner, interstitial, rewarded video, pause notification) and its
// three notifications. The game talks only to this interface; the backend is
// LocalAdNetwork (house ads drawn by our own renderer) or NullAdNetwork when
// ads are switched off.
//
// Threading model, the same as a real SDK's: the operations may be called from
// any thread (the game calls them from the main thread), but notifications are
// delivered on the network's own thread. Listeners that touch game state must
// hand the work over to the main loop (MainThreadQueue::Post) themselves.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class AdUnit { Banner, Interstitial, RewardedVideo, Offerwall };

enum class BannerSize { Standard, Large, Rectangle };
enum class BannerPosition { Top, Bottom };

// Size of a banner in density-independent pixels (Standard is 320 x 50).
Vec2 BannerSizeDp(BannerSize size);

// Application keys are 8 lowercase hexadecimal digits.
bool IsValidAdAppKey(std::string_view appKey);

// What the renderer draws and the console reports. A copy: safe to keep.
struct AdViewState {
  enum class Kind { None, Interstitial, Rewarded };
  Kind kind = Kind::None;
  float secondsLeft = 0;  // rewarded countdown; 0 for an interstitial
  float duration = 0;     // full length of the rewarded video, for a progress bar
  bool closable = false;  // a close button is offered (on a rewarded video it forfeits the reward)
  std::string title;
  std::string advertiser;
  Color colour;

  bool bannerVisible = false;
  BannerSize bannerSize = BannerSize::Standard;
  BannerPosition bannerPosition = BannerPosition::Top;
  std::string bannerTitle;
  Color bannerColour;
};

// Any handler may be left empty. They run on the network's thread.
struct AdHandlers {
  std::function<void()> interstitialClosed = {};
  std::function<void(bool available)> rewardedVideoAvailabilityChanged = {};
  std::function<void(const std::string& placement)> rewardedVideoRewarded = {};
};

class AdNetwork {
 public:
  AdNetwork();
  virtual ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // Returns whether ads will be served. A malformed key is logged by name and
  // the network then refuses every request. A second Init with the same key
  // is harmless (every scene that owns the ad service initialises it).
  virtual bool Init(std::string_view appKey, const std::vector<AdUnit>& units) = 0;

  // A loaded banner shows itself unless hidden; loading again replaces it.
  virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
  virtual void DisplayBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void DestroyBanner() = 0;

  // Loading while one is loading or ready does nothing. Showing consumes the
  // loaded interstitial, so the next one may be loaded while it is on screen.
  virtual void LoadInterstitial() = 0;
  virtual bool IsInterstitialReady() const = 0;
  virtual void ShowInterstitial() = 0;

  // Rewarded videos load themselves after Init and after each one closes.
  virtual bool IsRewardedVideoAvailable() const = 0;
  virtual void ShowRewardedVideo() = 0;

  // The app went to the background (true) or came back (false).
  virtual void OnApplicationPause(bool paused) = 0;

  // The ad on screen, for the renderer, and the user's controls on it.
  virtual AdViewState ViewState() const = 0;
  virtual void Close() = 0;   // the close button: no reward for an unfinished video
  virtual void Finish() = 0;  // automation: the ad on screen plays to its end

  // One entry per owner. Subscribing an owner that is already subscribed
  // replaces its handlers, so re-subscribing on every activation never makes
  // one notification arrive twice. After Unsubscribe returns, the owner's
  // handlers are not running and will not be called again (when called from
  // inside one of its own handlers, that handler is simply the last). Do not
  // call it while holding a lock a handler might take.
  //
  // An owner that is re-created (one per scene load) but must stay a single
  // listener can subscribe under a process-wide token, e.g. the address of a
  // static, so each new instance replaces the previous one.
  void Subscribe(const void* owner, AdHandlers handlers);
  void Unsubscribe(const void* owner);
  bool IsSubscribed(const void* owner) const;

 protected:
  // For backends: deliver a notification to every subscriber on the calling
  // thread. Never call these with a backend lock held: handlers may call back
  // into the network.
  void NotifyInterstitialClosed();
  void NotifyRewardedVideoAvailabilityChanged(bool available);
  void NotifyRewardedVideoRewarded(const std::string& placement);

 private:
  struct Subscriber {
    const void* owner;
    AdHandlers handlers;
    bool live = true;  // guarded by listMutex_
  };
  void Deliver(const std::function<void(const AdHandlers&)>& call);

  mutable std::mutex listMutex_;
  std::vector<std::shared_ptr<Subscriber>> subscribers_;
  // Held for a whole delivery so Unsubscribe can wait for a running handler.
  // Recursive because a handler may cause a nested delivery on its own thread.
  std::recursive_mutex deliveryMutex_;
  std::atomic<std::thread::id> deliveringThread_{};
};

}  // namespace engine
