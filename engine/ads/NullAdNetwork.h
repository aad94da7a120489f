#pragma once
// The ad service for runs with ads switched off: requests are accepted and
// nothing is ever loaded, ready or shown, so the game takes its "no ad
// available" path everywhere and no notification is ever delivered.
#include "engine/ads/AdNetwork.h"

namespace engine {

class NullAdNetwork final : public AdNetwork {
 public:
  bool Init(std::string_view appKey, const std::vector<AdUnit>& units) override;
  void LoadBanner(BannerSize, BannerPosition) override {}
  void DisplayBanner() override {}
  void HideBanner() override {}
  void DestroyBanner() override {}
  void LoadInterstitial() override {}
  bool IsInterstitialReady() const override { return false; }
  void ShowInterstitial() override {}
  bool IsRewardedVideoAvailable() const override { return false; }
  void ShowRewardedVideo() override {}
  void OnApplicationPause(bool) override {}
  AdViewState ViewState() const override { return {}; }
  void Close() override {}
  void Finish() override {}

 private:
  bool announced_ = false;
};

}  // namespace engine
