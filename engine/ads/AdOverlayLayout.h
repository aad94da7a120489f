#pragma once
// Where the ad network's views sit on the window: the banner strip, the
// full-screen interstitial or rewarded video, its close button and the
// rewarded video's progress bar. Shared by the overlays that draw them and
// take their pointers (AdOverlay) and by tests.
#include <string>

#include "engine/ads/AdNetwork.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct AdOverlayLayout {
  bool bannerVisible = false;
  UIRect banner;
  bool fullScreen = false;
  UIRect screen;
  UIRect card;         // the advert's picture area
  bool closable = false;
  UIRect closeButton;
  bool rewarded = false;
  UIRect progressBar;  // the whole track; progress says how much is filled
  float progress = 0;
  int secondsLeft = 0;  // whole seconds shown on the countdown (rounded up)

  // A density-independent pixel in window pixels: a phone held sideways is
  // about 400 dp tall.
  static float DpScale(Vec2 screen) { return screen.y > 0 ? screen.y / 400.0f : 1.0f; }
  static AdOverlayLayout For(const AdViewState& state, Vec2 screen);
};

}  // namespace engine
