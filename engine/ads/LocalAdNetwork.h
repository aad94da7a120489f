#pragma once
// The ad network that stands in for a phone ad SDK: it serves the studio's
// own house ads, takes simulated time to "load" them, shows them as a
// full-screen view the renderer draws from ViewState(), and delivers its
// notifications from its own worker thread, so the game meets the same
// threading it will meet on a phone.
//
// All timing is real time: a rewarded video keeps counting down while the
// game clock is halted by the pause panel. Only an application pause (the
// app in the background) freezes the countdown, as video playback would.
//
// Life of a rewarded video: available some time after Init -> Show (the
// availability-changed(false) notification) -> countdown -> at its end
// rewarded(placement), then the view closes and the next video loads ->
// availability-changed(true). Closing early skips the reward.
#include <memory>
#include <span>

#include "engine/ads/AdNetwork.h"

namespace engine {

struct HouseAd {
  std::string title;
  std::string advertiser;
  Color colour;
};

class LocalAdNetwork final : public AdNetwork {
 public:
  struct Options {
    float loadSeconds = 0.5f;           // banner, interstitial and rewarded loads
    float rewardedVideoSeconds = 5.0f;  // length of a rewarded video
    // No worker thread: time stands still until Tick is called, and
    // notifications are delivered from inside Tick on the caller's thread.
    // For deterministic tests; the game always runs the threaded mode.
    bool manualClock = false;
  };

  // The worker thread's name (as /proc and debuggers show it).
  static constexpr const char* kWorkerThreadName = "longshot-ads";

  LocalAdNetwork();
  explicit LocalAdNetwork(Options options);
  // Stops and joins the worker. Notifications not yet delivered are dropped;
  // none runs after the destructor returns. Must not be called from inside a
  // notification handler.
  ~LocalAdNetwork() override;

  bool Init(std::string_view appKey, const std::vector<AdUnit>& units) override;
  void LoadBanner(BannerSize size, BannerPosition position) override;
  void DisplayBanner() override;
  void HideBanner() override;
  void DestroyBanner() override;
  void LoadInterstitial() override;
  bool IsInterstitialReady() const override;
  void ShowInterstitial() override;
  bool IsRewardedVideoAvailable() const override;
  void ShowRewardedVideo() override;
  void OnApplicationPause(bool paused) override;
  AdViewState ViewState() const override;
  void Close() override;
  void Finish() override;

  // Manual-clock mode only: advances time by realDt seconds, completes what
  // became due and delivers pending notifications (Tick(0) just delivers).
  void Tick(float realDt);

  // The house ads, served round-robin across all units in load order.
  static std::span<const HouseAd> HouseAds();

 private:
  struct Impl;
  void RunWorker();
  void Pump();  // advance to now and deliver what is due; network thread only

  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
