#include "engine/ads/AdNetwork.h"

#include <algorithm>
#include <utility>

namespace engine {

Vec2 BannerSizeDp(BannerSize size) {
  switch (size) {
    case BannerSize::Standard: return {320, 50};
    case BannerSize::Large: return {320, 90};
    case BannerSize::Rectangle: return {300, 250};
  }
  return {320, 50};
}

bool IsValidAdAppKey(std::string_view appKey) {
  return appKey.size() == 8 && std::all_of(appKey.begin(), appKey.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

AdNetwork::AdNetwork() = default;
AdNetwork::~AdNetwork() = default;

void AdNetwork::Subscribe(const void* owner, AdHandlers handlers) {
  auto fresh = std::make_shared<Subscriber>(Subscriber{owner, std::move(handlers)});
  std::lock_guard lock(listMutex_);
  for (auto& entry : subscribers_) {
    if (entry->owner == owner) {
      // A new entry rather than assigning in place: a delivery in flight may be
      // calling the old handlers on the network thread right now.
      entry->live = false;
      entry = std::move(fresh);
      return;
    }
  }
  subscribers_.push_back(std::move(fresh));
}

void AdNetwork::Unsubscribe(const void* owner) {
  {
    std::lock_guard lock(listMutex_);
    auto it = std::find_if(subscribers_.begin(), subscribers_.end(),
                           [owner](const auto& entry) { return entry->owner == owner; });
    if (it == subscribers_.end()) return;
    (*it)->live = false;
    subscribers_.erase(it);
  }
  // The owner may be about to die: wait out a delivery that might be inside
  // its handler. Inside a handler ourselves, waiting would deadlock, and the
  // live flag already stops further calls.
  if (deliveringThread_.load() != std::this_thread::get_id()) {
    std::lock_guard wait(deliveryMutex_);
  }
}

bool AdNetwork::IsSubscribed(const void* owner) const {
  std::lock_guard lock(listMutex_);
  return std::any_of(subscribers_.begin(), subscribers_.end(),
                     [owner](const auto& entry) { return entry->owner == owner; });
}

void AdNetwork::Deliver(const std::function<void(const AdHandlers&)>& call) {
  std::lock_guard delivering(deliveryMutex_);
  const std::thread::id outer = deliveringThread_.exchange(std::this_thread::get_id());
  std::vector<std::shared_ptr<Subscriber>> snapshot;
  {
    std::lock_guard lock(listMutex_);
    snapshot = subscribers_;
  }
  // Handlers run without the list lock so they may subscribe and unsubscribe;
  // the live check skips anyone removed by an earlier handler of this round.
  for (const auto& entry : snapshot) {
    {
      std::lock_guard lock(listMutex_);
      if (!entry->live) continue;
    }
    call(entry->handlers);
  }
  deliveringThread_.store(outer);
}

void AdNetwork::NotifyInterstitialClosed() {
  Deliver([](const AdHandlers& h) {
    if (h.interstitialClosed) h.interstitialClosed();
  });
}

void AdNetwork::NotifyRewardedVideoAvailabilityChanged(bool available) {
  Deliver([available](const AdHandlers& h) {
    if (h.rewardedVideoAvailabilityChanged) h.rewardedVideoAvailabilityChanged(available);
  });
}

void AdNetwork::NotifyRewardedVideoRewarded(const std::string& placement) {
  Deliver([&placement](const AdHandlers& h) {
    if (h.rewardedVideoRewarded) h.rewardedVideoRewarded(placement);
  });
}

}  // namespace engine
