/*
 * Computes window rectangles for the banner and the full-screen ad from a copy of the ad state,
 * using no other input than the window size.
 */
#include "engine/ads/AdOverlayLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

AdOverlayLayout AdOverlayLayout::For(const AdViewState& state, Vec2 screen) {
  AdOverlayLayout l;
  l.screen = {0, 0, screen.x, screen.y};
  const float dp = DpScale(screen);
  if (state.bannerVisible) {
    // On a 1600 x 800 window dp is 2, so a Standard banner is 640 x 100 at x = 480; the clamp
    // below keeps it inside small windows.
    const Vec2 size = BannerSizeDp(state.bannerSize) * dp;
    const float w = std::min(size.x, screen.x), h = std::min(size.y, screen.y);
    const float y = state.bannerPosition == BannerPosition::Top ? 0 : screen.y - h;
    l.bannerVisible = true;
    l.banner = {(screen.x - w) * 0.5f, y, w, h};
  }
  if (state.kind == AdViewState::Kind::None) return l;
  l.fullScreen = true;
  l.closable = state.closable;
  const float margin = 16 * dp;
  const float closeSize = 36 * dp;
  l.closeButton = {screen.x - margin - closeSize, margin, closeSize, closeSize};
  l.card = {screen.x * 0.15f, screen.y * 0.18f, screen.x * 0.7f, screen.y * 0.58f};
  if (state.kind == AdViewState::Kind::Rewarded) {
    l.rewarded = true;
    const float barH = 6 * dp;
    l.progressBar = {margin, screen.y - margin - barH, screen.x - 2 * margin, barH};
    // With 2 of 5 seconds left the bar is 0.6 full; a zero-length video counts as complete.
    l.progress = state.duration > 0 ? std::clamp(1 - state.secondsLeft / state.duration, 0.0f, 1.0f) : 1.0f;
    // 2.3 shows as 3; the small subtraction keeps rounding noise just above 3 from showing as 4.
    l.secondsLeft = int(std::ceil(std::max(0.0f, state.secondsLeft) - 1e-4f));
  }
  return l;
}

}  // namespace engine
