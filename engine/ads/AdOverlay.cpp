/*
 * Draws the ad network's banner or full-screen ad and takes the pointers that land on it. Draw
 * copies the network's state once and passes it to the method for this overlay's part, while
 * PointerDown fetches a fresh copy. Both get their rectangles from AdOverlayLayout::For, so what
 * is drawn and what reacts to a pointer follow the same geometry. No ad state is kept here; the
 * close button only calls back into the network.
 */
#include "engine/ads/AdOverlay.h"

#include <string>

#include "engine/ads/AdOverlayLayout.h"
#include "engine/render/Batch2D.h"

namespace engine {

void AdOverlay::Draw(UIRenderer& ui, Vec2 screen, Batch2D& out) {
  // One copy serves the whole frame: the network's own thread may change the ad between two calls,
  // and title and countdown must belong together.
  const AdViewState state = network_.ViewState();
  if (part_ == Part::Banner) DrawBanner(ui, state, screen, out);
  else DrawFullScreen(ui, state, screen, out);
}

bool AdOverlay::PointerDown(int64_t pointer, Vec2 pos, Vec2 screen) {
  const AdOverlayLayout l = AdOverlayLayout::For(network_.ViewState(), screen);
  // The banner gives up its pointers while a full-screen ad covers it.
  if (part_ == Part::Banner) return l.bannerVisible && !l.fullScreen && l.banner.Contains(pos);
  if (!l.fullScreen) return false;
  if (l.closable && l.closeButton.Contains(pos)) network_.Close();
  // Taken even when the close button was missed, so the pointer does not reach what lies under the
  // ad.
  return true;
}

void AdOverlay::DrawBanner(UIRenderer& ui, const AdViewState& state, Vec2 screen, Batch2D& out) {
  const AdOverlayLayout l = AdOverlayLayout::For(state, screen);
  if (!l.bannerVisible) return;
  const float dp = AdOverlayLayout::DpScale(screen);
  const UIRect& b = l.banner;
  Color bc = state.bannerColour;
  // Forced opaque, whatever alpha the ad's colour carries.
  bc.a = 1;
  out.Rect(b.Min(), b.Max(), bc);
  out.Rect(b.Min(), {b.x + b.width, b.y + 2 * dp}, {1, 1, 1, 0.25f});
  // The tag scales with the banner: one 100 pixels high gets a tag 34 high and 54.4 wide.
  const float tag = b.height * 0.34f;
  out.Rect({b.x + 4 * dp, b.y + 4 * dp}, {b.x + 4 * dp + tag * 1.6f, b.y + 4 * dp + tag}, {1, 0.8f, 0.1f, 1});
  ui.AddText(tag_, "AD", {b.x + 4 * dp, b.y + 4 * dp, tag * 1.6f, tag}, {tag * 0.8f, TextAlign::MiddleCenter, false, 1, 1},
             {0, 0, 0, 1}, true, out);
  ui.AddText(title_, state.bannerTitle, b, {b.height * 0.36f, TextAlign::MiddleCenter, false, 1, 1}, {1, 1, 1, 1}, true,
             out);
}

void AdOverlay::DrawFullScreen(UIRenderer& ui, const AdViewState& state, Vec2 screen, Batch2D& out) {
  const AdOverlayLayout l = AdOverlayLayout::For(state, screen);
  if (!l.fullScreen) return;
  const float dp = AdOverlayLayout::DpScale(screen);
  out.Rect({0, 0}, screen, {0.03f, 0.03f, 0.05f, 0.96f});
  Color cc = state.colour;
  cc.a = 1;
  const UIRect& c = l.card;
  out.Rect(c.Min(), c.Max(), cc);
  // The lowest 28% of the card is darkened to carry the advertiser's name; the title is centred in
  // the 72% above it.
  out.Rect({c.x, c.y + c.height * 0.72f}, c.Max(), {0, 0, 0, 0.35f});
  ui.AddText(title_, state.title, {c.x, c.y, c.width, c.height * 0.72f},
             {c.height * 0.16f, TextAlign::MiddleCenter, true, 1, 1}, {1, 1, 1, 1}, true, out);
  ui.AddText(advertiser_, state.advertiser, {c.x, c.y + c.height * 0.72f, c.width, c.height * 0.28f},
             {c.height * 0.09f, TextAlign::MiddleCenter, false, 1, 1}, {1, 1, 1, 0.9f}, false, out);
  if (l.closable) {
    const UIRect& x = l.closeButton;
    out.Quad(ui.GetPicture("Graphics/Ads/Close"), x.Min(), x.Max(), {0, 0}, {1, 1}, {1, 1, 1, 1});
  }
  if (l.rewarded) {
    const UIRect& p = l.progressBar;
    out.Rect(p.Min(), p.Max(), {1, 1, 1, 0.2f});
    out.Rect(p.Min(), {p.x + p.width * l.progress, p.y + p.height}, {1, 0.78f, 0.1f, 1});
    // The seconds are rounded up, so the label does not read "Reward earned" while a noticeable
    // fraction remains.
    const std::string label = l.secondsLeft > 0 ? "Reward in " + std::to_string(l.secondsLeft) + " s" : "Reward earned";
    ui.AddText(label_, label, {16 * dp, 16 * dp, screen.x * 0.5f, 36 * dp}, {22 * dp, TextAlign::MiddleLeft, false, 1, 1},
               {1, 1, 1, 1}, true, out);
  } else {
    ui.AddText(label_, "Advertisement", {16 * dp, 16 * dp, screen.x * 0.5f, 36 * dp},
               {14 * dp, TextAlign::MiddleLeft, false, 1, 1}, {1, 1, 1, 0.6f}, false, out);
  }
}

}  // namespace engine
