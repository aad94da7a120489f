/*
 * Simulates an ad service: requests change a state guarded by one mutex, time moves it on, and the
 * results go out as notifications. Public calls start loads, open or close the view and queue
 * events. Pump lets Advance complete what is due, takes the queue and delivers it with the mutex
 * released. RunWorker sleeps until the next deadline or a Wake and then pumps; with a manual
 * clock, Tick pumps instead. Init must accept a key before a load can start, and the renderer
 * polls ViewState for what to draw.
 */
#include "engine/ads/LocalAdNetwork.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;
// Infinity is later than every real deadline, so NextDeadline can take minimums without a special
// case for "nothing pending".
constexpr double kNever = std::numeric_limits<double>::infinity();

const std::array<HouseAd, 4> kHouseAds = {{
    {"Harbor Rush: race the tide", "Longshot Studio", {0.10f, 0.45f, 0.80f, 1}},
    {"Sky Courier: deliver above the clouds", "Longshot Studio", {0.95f, 0.60f, 0.15f, 1}},
    {"Pixel Garden: grow, trade, relax", "Longshot Studio", {0.30f, 0.75f, 0.30f, 1}},
    {"Dune Racer: no roads needed", "Longshot Studio", {0.80f, 0.25f, 0.25f, 1}},
}};

enum class Slot { Empty, Loading, Ready };

// One ad slot. readyAt counts only while Loading and ad only once Ready; showing an ad copies the
// index to viewAd, which frees the slot.
struct Loadable {
  Slot slot = Slot::Empty;
  double readyAt = 0;
  std::size_t ad = 0;
};

// A notification waiting for Pump. available belongs to Availability and placement to Rewarded;
// the other types leave them at their defaults.
struct Event {
  enum class Type { InterstitialClosed, Availability, Rewarded };
  Type type;
  bool available = false;
  std::string placement;
};

const char* UnitName(AdUnit unit) {
  switch (unit) {
    case AdUnit::Banner: return "banner";
    case AdUnit::Interstitial: return "interstitial";
    case AdUnit::RewardedVideo: return "rewarded video";
    case AdUnit::Offerwall: return "offerwall";
  }
  return "?";
}

}  // namespace

struct LocalAdNetwork::Impl {
  Options options;
  // Zero point of Now(); RunWorker adds deadlines to it to get back to clock time.
  Clock::time_point start = Clock::now();

  mutable std::mutex mutex;  // guards everything below except `stopping`
  std::condition_variable wake;
  // Atomic because Pump reads it between handlers without holding the mutex.
  std::atomic<bool> stopping{false};
  bool dirty = false;  // state changed: the worker must look again
  double manualNow = 0;

  bool initialised = false;
  bool serving = false;
  std::string appKey;
  // Indexed by AdUnit's value, like warnedUnit, so both arrays must grow if the enumeration does.
  std::array<bool, 4> units{};
  bool warnedBeforeInit = false;
  std::array<bool, 4> warnedUnit{};
  bool warnedTick = false;

  Loadable banner, interstitial, rewarded;
  BannerSize bannerSize = BannerSize::Standard;
  BannerPosition bannerPosition = BannerPosition::Top;
  bool bannerHidden = false;

  AdViewState::Kind view = AdViewState::Kind::None;
  std::size_t viewAd = 0;
  double videoEndsAt = 0;
  double pausedSecondsLeft = 0;  // countdown frozen while the app is in the background
  bool appPaused = false;

  std::size_t nextAd = 0;
  std::vector<Event> events;  // in the order they happened, delivered by Pump
  std::thread worker;

  // Seconds since construction, or the sum of the Tick steps with a manual clock. The caller holds
  // the mutex, here and for the helpers below; none of them locks it.
  double Now() const {
    if (options.manualClock) return manualNow;
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  // The flag is needed as well as the signal: a worker busy in Pump misses the signal but finds
  // dirty set when it next looks.
  void Wake() {
    dirty = true;
    wake.notify_one();
  }

  // Whether requests for `unit` are served; explains once why not.
  bool Serves(AdUnit unit, const char* request) {
    if (!initialised) {
      if (!warnedBeforeInit) {
        Log::Warning(std::string("Ads: ") + request + " before Init; ignored");
        warnedBeforeInit = true;
      }
      return false;
    }
    if (!serving) return false;  // the bad key was reported at Init
    const auto index = static_cast<std::size_t>(unit);
    if (!units[index]) {
      if (!warnedUnit[index]) {
        Log::Warning(std::string("Ads: ") + request + ": the " + UnitName(unit) +
                     " unit was not initialised; ignored");
        warnedUnit[index] = true;
      }
      return false;
    }
    return true;
  }

  // Also restarts a slot that is Ready, so reloading a visible banner hides it until the new one
  // arrives. With the default 0.5 seconds, a load started at 2.0 is due at 2.5; a negative load
  // time counts as zero.
  void StartLoad(Loadable& what, double now) {
    what.slot = Slot::Loading;
    what.readyAt = now + std::max(0.0f, options.loadSeconds);
    Wake();
  }

  bool FinishLoadIfDue(Loadable& what, double now) {
    if (what.slot != Slot::Loading || now < what.readyAt) return false;
    what.slot = Slot::Ready;
    // The ad is chosen when a load finishes, from one counter shared by all slots: the fifth load
    // to finish gets 4 % 4 = 0, the first ad again.
    what.ad = nextAd++ % kHouseAds.size();
    return true;
  }

  float SecondsLeft(double now) const {
    if (view != AdViewState::Kind::Rewarded) return 0;
    const double left = appPaused ? pausedSecondsLeft : videoEndsAt - now;
    return static_cast<float>(std::max(0.0, left));
  }

  // Ends the view without a reward. An interstitial queues its closed event; a rewarded video
  // starts loading its successor, whose arrival is announced by Advance.
  void CloseView(double now) {
    const AdViewState::Kind was = view;
    view = AdViewState::Kind::None;
    if (was == AdViewState::Kind::Interstitial) {
      events.push_back({Event::Type::InterstitialClosed, false, {}});
    } else if (was == AdViewState::Kind::Rewarded) {
      StartLoad(rewarded, now);
    }
    Wake();
  }

  void CompleteRewardedVideo(double now) {
    // Queued before CloseView starts the next load, so the reward reaches listeners ahead of the
    // availability change that follows it.
    events.push_back({Event::Type::Rewarded, false,
                      "DefaultRewardedVideo (" + kHouseAds[viewAd].title + ")"});
    CloseView(now);
  }

  // Everything that has come due by `now`. The video is checked before the
  // loads so that, with no load time, the next video is ready in the same pass.
  void Advance(double now) {
    if (view == AdViewState::Kind::Rewarded && !appPaused && now >= videoEndsAt) {
      CompleteRewardedVideo(now);
    }
    FinishLoadIfDue(banner, now);
    FinishLoadIfDue(interstitial, now);
    // Of the three loads only this one is announced; for an interstitial the game asks
    // IsInterstitialReady.
    if (FinishLoadIfDue(rewarded, now)) {
      events.push_back({Event::Type::Availability, true, {}});
    }
  }

  double NextDeadline() const {
    double next = kNever;
    for (const Loadable* what : {&banner, &interstitial, &rewarded}) {
      if (what->slot == Slot::Loading) next = std::min(next, what->readyAt);
    }
    // A frozen countdown must not count as a deadline: once it had passed, Advance would refuse to
    // end the video and the worker would loop without sleeping.
    if (view == AdViewState::Kind::Rewarded && !appPaused) next = std::min(next, videoEndsAt);
    return next;
  }
};

std::span<const HouseAd> LocalAdNetwork::HouseAds() { return kHouseAds; }

LocalAdNetwork::LocalAdNetwork() : LocalAdNetwork(Options{}) {}

LocalAdNetwork::LocalAdNetwork(Options options) : impl_(std::make_unique<Impl>()) {
  // Set before the thread starts, since the worker reads the options.
  impl_->options = options;
  if (!options.manualClock) {
    impl_->worker = std::thread([this] { RunWorker(); });
    // Named, so a debugger, top or a test can tell it from other threads.
    pthread_setname_np(impl_->worker.native_handle(), kWorkerThreadName);
  }
}

LocalAdNetwork::~LocalAdNetwork() {
  {
    std::lock_guard lock(impl_->mutex);
    // Set under the mutex, so the change cannot fall between the worker's check of the flag and
    // its wait, where the wake-up would be lost.
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  if (impl_->worker.joinable()) {
    assert(impl_->worker.get_id() != std::this_thread::get_id() &&
           "LocalAdNetwork destroyed from inside its own notification");
    // Joined in this destructor, while impl_ and the base class's subscriber list, both used by
    // the worker, still exist. With a manual clock there is no thread and this is skipped.
    impl_->worker.join();
  }
}

void LocalAdNetwork::RunWorker() {
  Impl& s = *impl_;
  for (;;) {
    {
      std::unique_lock lock(s.mutex);
      for (;;) {
        if (s.stopping) return;
        // Checked before each wait, so work queued while Pump was delivering is picked up at once.
        if (s.dirty || !s.events.empty()) break;
        const double deadline = s.NextDeadline();
        if (deadline == kNever) {
          s.wake.wait(lock);
        } else if (deadline > s.Now()) {
          // Rounded up so an early wake-up cannot spin on a deadline a few
          // nanoseconds away.
          s.wake.wait_until(lock, s.start + std::chrono::ceil<Clock::duration>(
                                                std::chrono::duration<double>(deadline)));
        } else {
          break;
        }
      }
      // Cleared before Pump rather than after it, so a change made by a handler during delivery
      // sets it again and earns another pass.
      s.dirty = false;
    }
    Pump();
  }
}

void LocalAdNetwork::Pump() {
  std::vector<Event> due;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->Advance(impl_->Now());
    // Swapping the queue out lets delivery run without the mutex. A handler may call
    // LoadInterstitial or the like, which locks it; events queued that way wait for the next Pump.
    due.swap(impl_->events);
  }
  for (const Event& event : due) {
    if (impl_->stopping) return;  // the owner is tearing us down: drop the rest
    switch (event.type) {
      case Event::Type::InterstitialClosed: NotifyInterstitialClosed(); break;
      case Event::Type::Availability: NotifyRewardedVideoAvailabilityChanged(event.available); break;
      case Event::Type::Rewarded: NotifyRewardedVideoRewarded(event.placement); break;
    }
  }
}

void LocalAdNetwork::Tick(float realDt) {
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->options.manualClock) {
      if (!impl_->warnedTick) {
        Log::Warning("Ads: Tick ignored: the network runs on its own clock");
        impl_->warnedTick = true;
      }
      return;
    }
    // Negative steps count as zero, so the manual clock cannot run backwards.
    impl_->manualNow += std::max(0.0f, realDt);
  }
  // Called after the lock's scope ends, because Pump locks the same mutex, which is not recursive.
  Pump();
}

bool LocalAdNetwork::Init(std::string_view appKey, const std::vector<AdUnit>& units) {
  Impl& s = *impl_;
  std::lock_guard lock(s.mutex);
  // Tests serving, not initialised: after a malformed key a later Init with a valid one still
  // succeeds. A repeat after success leaves the key and units as they were.
  if (s.serving) {
    if (appKey != s.appKey) {
      Log::Warning("Ads: already initialised with application key \"" + s.appKey +
                   "\"; Init with \"" + std::string(appKey) + "\" ignored");
    }
    return true;
  }
  s.initialised = true;
  s.appKey = appKey;
  if (!IsValidAdAppKey(appKey)) {
    Log::Error("Ads: application key \"" + std::string(appKey) +
               "\" is not 8 lowercase hexadecimal digits; no ads will be served");
    return false;
  }
  s.serving = true;
  Log::Info("Ads: local ad network serving house ads (application key \"" + s.appKey + "\")");
  for (AdUnit unit : units) s.units[static_cast<std::size_t>(unit)] = true;
  // The first video load starts here; later ones start when a video view closes.
  if (s.units[static_cast<std::size_t>(AdUnit::RewardedVideo)]) s.StartLoad(s.rewarded, s.Now());
  return true;
}

void LocalAdNetwork::LoadBanner(BannerSize size, BannerPosition position) {
  Impl& s = *impl_;
  std::lock_guard lock(s.mutex);
  if (!s.Serves(AdUnit::Banner, "LoadBanner")) return;
  s.bannerSize = size;
  s.bannerPosition = position;
  // A new load cancels an earlier HideBanner. Hiding while the load is running still works: the
  // banner then arrives hidden.
  s.bannerHidden = false;
  s.StartLoad(s.banner, s.Now());
}

void LocalAdNetwork::DisplayBanner() {
  std::lock_guard lock(impl_->mutex);
  // No Wake in the three banner calls here: they create no deadline or event, and the renderer
  // sees the change at its next ViewState.
  impl_->bannerHidden = false;
}

void LocalAdNetwork::HideBanner() {
  std::lock_guard lock(impl_->mutex);
  impl_->bannerHidden = true;
}

void LocalAdNetwork::DestroyBanner() {
  std::lock_guard lock(impl_->mutex);
  impl_->banner.slot = Slot::Empty;
  impl_->bannerHidden = false;
}

void LocalAdNetwork::LoadInterstitial() {
  Impl& s = *impl_;
  std::lock_guard lock(s.mutex);
  if (!s.Serves(AdUnit::Interstitial, "LoadInterstitial")) return;
  // Empty again as soon as the interstitial is shown, so the next one can load behind it.
  if (s.interstitial.slot == Slot::Empty) s.StartLoad(s.interstitial, s.Now());
}

bool LocalAdNetwork::IsInterstitialReady() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->interstitial.slot == Slot::Ready;
}

void LocalAdNetwork::ShowInterstitial() {
  Impl& s = *impl_;
  std::lock_guard lock(s.mutex);
  // One view at a time: a request made while another ad is on screen is dropped and its loaded ad
  // stays Ready.
  if (s.interstitial.slot != Slot::Ready || s.view != AdViewState::Kind::None) return;
  s.view = AdViewState::Kind::Interstitial;
  s.viewAd = s.interstitial.ad;
  s.interstitial.slot = Slot::Empty;
  // Tools driving a window by keys read this (and "Ads: closed") to close
  // the ad before they go on.
  Log::Info("Ads: interstitial shown");
}

bool LocalAdNetwork::IsRewardedVideoAvailable() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->rewarded.slot == Slot::Ready;
}

void LocalAdNetwork::ShowRewardedVideo() {
  Impl& s = *impl_;
  std::lock_guard lock(s.mutex);
  if (s.rewarded.slot != Slot::Ready || s.view != AdViewState::Kind::None) return;
  const double now = s.Now();
  s.view = AdViewState::Kind::Rewarded;
  s.viewAd = s.rewarded.ad;
  s.rewarded.slot = Slot::Empty;
  const double length = std::max(0.0f, s.options.rewardedVideoSeconds);
  s.videoEndsAt = now + length;
  // Set here too, so a video shown while the app is paused holds its full length until the app
  // resumes.
  s.pausedSecondsLeft = length;
  s.events.push_back({Event::Type::Availability, false, {}});
  // The worker may be asleep without a deadline; it must deliver the event and take the video's
  // end into account.
  s.Wake();
}

void LocalAdNetwork::OnApplicationPause(bool paused) {
  Impl& s = *impl_;
  std::lock_guard lock(s.mutex);
  // A repeated pause must not get through: the frozen time would be computed again from an end
  // time that has gone stale.
  if (paused == s.appPaused) return;
  const double now = s.Now();
  if (s.view == AdViewState::Kind::Rewarded) {
    if (paused) {
      s.pausedSecondsLeft = std::max(0.0, s.videoEndsAt - now);
    } else {
      // The end moves by the length of the pause: a video ending at 15, paused at 12 and resumed
      // at 20, now ends at 23.
      s.videoEndsAt = now + s.pausedSecondsLeft;
    }
  }
  s.appPaused = paused;
  s.Wake();
}

AdViewState LocalAdNetwork::ViewState() const {
  const Impl& s = *impl_;
  std::lock_guard lock(s.mutex);
  AdViewState state;
  state.kind = s.view;
  if (s.view != AdViewState::Kind::None) {
    const HouseAd& ad = kHouseAds[s.viewAd];
    state.title = ad.title;
    state.advertiser = ad.advertiser;
    state.colour = ad.colour;
    state.closable = true;
    // SecondsLeft gives 0 for an interstitial, and the frozen value while the app is paused.
    state.secondsLeft = s.SecondsLeft(s.Now());
    if (s.view == AdViewState::Kind::Rewarded) state.duration = s.options.rewardedVideoSeconds;
  }
  state.bannerVisible = s.banner.slot == Slot::Ready && !s.bannerHidden;
  state.bannerSize = s.bannerSize;
  state.bannerPosition = s.bannerPosition;
  if (state.bannerVisible) {
    state.bannerTitle = kHouseAds[s.banner.ad].title;
    state.bannerColour = kHouseAds[s.banner.ad].colour;
  }
  return state;
}

void LocalAdNetwork::Close() {
  Impl& s = *impl_;
  std::lock_guard lock(s.mutex);
  if (s.view == AdViewState::Kind::None) return;
  // For a video this skips CompleteRewardedVideo, and with it the reward.
  s.CloseView(s.Now());
  Log::Info("Ads: closed");
}

void LocalAdNetwork::Finish() {
  Impl& s = *impl_;
  std::lock_guard lock(s.mutex);
  if (s.view == AdViewState::Kind::Rewarded) {
    // Takes the same path as a countdown that ran out, so the reward is queued as usual.
    s.CompleteRewardedVideo(s.Now());
  } else if (s.view == AdViewState::Kind::Interstitial) {
    s.CloseView(s.Now());
  }
}

}  // namespace engine
