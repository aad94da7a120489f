#include "monetisation/AdsManager.h"

#include "engine/ads/AdNetwork.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"

LONGSHOT_COMPONENT(AdsManager);

AdRewardEvent AdsManager::RewardedAdReward;

// --- the reward event ---

std::shared_ptr<const AdRewardEvent::List> AdRewardEvent::Snapshot() const {
  std::lock_guard lock(mutex_);
  return list_;
}

void AdRewardEvent::Add(const void* owner, AdReward listener) {
  std::lock_guard lock(mutex_);
  auto next = std::make_shared<List>(*list_);
  bool replaced = false;
  for (Entry& e : *next)
    if (e.owner == owner) {
      e.listener = listener;
      replaced = true;
    }
  if (!replaced) next->push_back({owner, std::move(listener)});
  list_ = std::move(next);
}

void AdRewardEvent::Remove(const void* owner) {
  std::lock_guard lock(mutex_);
  auto next = std::make_shared<List>(*list_);
  std::erase_if(*next, [owner](const Entry& e) { return e.owner == owner; });
  if (next->size() != list_->size()) list_ = std::move(next);
}

bool AdRewardEvent::HasListeners() const { return !Snapshot()->empty(); }
size_t AdRewardEvent::ListenerCount() const { return Snapshot()->size(); }

void AdRewardEvent::Raise() const {
  // The snapshot keeps its listeners alive while they run, even if they are
  // removed meanwhile; the lock is not held so they may add and remove.
  const std::shared_ptr<const List> snapshot = Snapshot();
  for (const Entry& e : *snapshot)
    if (e.listener) e.listener();
}

void AdRewardEvent::Clear() {
  std::lock_guard lock(mutex_);
  list_ = std::make_shared<const List>();
}

// --- the bridge from the network's thread ---

namespace {

int rewardsDeliveredCount = 0;

// The subscription owner shared by every AdsManager object of the process.
const char kBridgeOwner = 0;

void RaiseRewardOnMainThread() {
  ++rewardsDeliveredCount;
  if (AdsManager::RewardedAdReward.HasListeners()) AdsManager::RewardedAdReward.Raise();
}

void SubscribeBridge(engine::AdNetwork& network) {
  // The queue is taken here, on the main thread, so the network's thread never
  // has to find the engine. Every activation refreshes it, and the app
  // destroys the network before the engine, so it never outlives its queue.
  engine::MainThreadQueue* mainThread = &engine::TheEngine().mainThread();
  engine::AdNetwork* net = &network;
  network.Subscribe(&kBridgeOwner,
                    {
                        // So that one is ready for the next request. The network
                        // may be called from any thread, and it is alive while it
                        // delivers.
                        .interstitialClosed = [net] { net->LoadInterstitial(); },
                        .rewardedVideoAvailabilityChanged = [](bool) {},
                        .rewardedVideoRewarded =
                            [mainThread](const std::string&) { mainThread->Post(&RaiseRewardOnMainThread); },
                    });
}

}  // namespace

int AdsManager::rewardsDelivered() { return rewardsDeliveredCount; }

engine::AdNetwork* AdsManager::Network() {
  engine::Engine* engine = engine::Engine::Current();
  return engine ? engine->Service<engine::AdNetwork>() : nullptr;
}

// --- the object ---

void AdsManager::Reflect(engine::FieldVisitor& v) { v.Field("appKey", appKey); }

void AdsManager::Awake() {
  engine::AdNetwork* network = Network();
  if (!network) return;
  network->Init(appKey, {engine::AdUnit::Banner, engine::AdUnit::Interstitial, engine::AdUnit::RewardedVideo,
                         engine::AdUnit::Offerwall});
  network->LoadBanner(engine::BannerSize::Standard, engine::BannerPosition::Top);
  network->LoadInterstitial();
}

void AdsManager::OnEnable() {
  if (engine::AdNetwork* network = Network()) SubscribeBridge(*network);
}

void AdsManager::OnApplicationPause(bool paused) {
  if (engine::AdNetwork* network = Network()) network->OnApplicationPause(paused);
}

// --- requests ---

void AdsManager::ShowInterstitialAd() {
  engine::AdNetwork* network = Network();
  if (network && network->IsInterstitialReady()) network->ShowInterstitial();
}

void AdsManager::ShowRewardedAd() {
  engine::AdNetwork* network = Network();
  if (network && network->IsRewardedVideoAvailable()) network->ShowRewardedVideo();
}

void AdsManager::DisplayBannerAd() {
  if (engine::AdNetwork* network = Network()) network->DisplayBanner();
}

void AdsManager::HideBannerAd() {
  if (engine::AdNetwork* network = Network()) network->HideBanner();
}

void AdsManager::DestroyBannerAd() {
  if (engine::AdNetwork* network = Network()) network->DestroyBanner();
}
