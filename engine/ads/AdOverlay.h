#pragma once
// The ad network's views as render overlays. The banner and the full-screen
// ad are two overlays because they sit at different layers: the banner is
// part of play (a pause panel dims it with the rest), an interstitial or a
// rewarded video covers everything.
//
//   engine::AdOverlay banner(network, engine::AdOverlay::Part::Banner);
//   engine::AdOverlay screen(network, engine::AdOverlay::Part::FullScreen);
//   device.AddOverlay(&banner, engine::DrawLayer::kBanner);
//   device.AddOverlay(&screen, engine::DrawLayer::kFullScreenAd);
//
// The banner takes the pointers that land on it; a full-screen ad takes
// every pointer, and its close button (when offered) closes it.
#include "engine/ads/AdNetwork.h"
#include "engine/render/Overlay.h"
#include "engine/render/UIRenderer.h"

namespace engine {

class AdOverlay : public Overlay {
 public:
  enum class Part { Banner, FullScreen };
  AdOverlay(AdNetwork& network, Part part) : network_(network), part_(part) {}

  void Draw(UIRenderer& ui, Vec2 screen, Batch2D& out) override;
  bool PointerDown(int64_t pointer, Vec2 pos, Vec2 screen) override;

 private:
  void DrawBanner(UIRenderer& ui, const AdViewState& state, Vec2 screen, Batch2D& out);
  void DrawFullScreen(UIRenderer& ui, const AdViewState& state, Vec2 screen, Batch2D& out);

  AdNetwork& network_;
  Part part_;
  UIRenderer::TextBlock tag_, title_, advertiser_, label_;
};

}  // namespace engine
