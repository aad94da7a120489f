/*
 * Pushes the saved options into the HUD's nodes and the player's colour fields. Update compares
 * the options' generation and the window size with those last applied and calls Apply only on a
 * difference; Apply switches the captions, recolours, then rescales. Scaling starts from positions
 * and font sizes recorded on an earlier pass, so repeated passes do not compound, and each
 * read-out is then pushed back inside the window.
 */
#include "flow/AccessibilityHud.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/AccessOptions.h"
#include "flow/HudPalette.h"
#include "flow/SoundCaptions.h"
#include "flow/TouchLayout.h"
#include "player/FPSPlayer.h"
#include "player/PainFade.h"
#include "weapons/HitFeedback.h"

LONGSHOT_COMPONENT(AccessibilityHud);

namespace {

// The hue of `c` with the alpha `keep` already has.
void Tint(engine::Color& keep, const engine::Color& c) { keep = {c.r, c.g, c.b, keep.a}; }

}  // namespace

void AccessibilityHud::Reflect(engine::FieldVisitor& v) {
  v.Field("captions", captions);
  v.Field("healthImage", healthImage);
  v.Field("fpsPlayer", fpsPlayer);
  v.Field("readOuts", readOuts);
  v.Field("growingText", growingText);
}

void AccessibilityHud::Update() {
  // After every Start: the player's view copies the crosshair's colour once.
  if (applied_ == AccessOptions::generation() && appliedFor_ == engine::ScreenSize()) return;
  Apply();
}

// applied_ starts at -1 and the generation at 0, so the first Update gets here even if no option
// was changed.
void AccessibilityHud::Apply() {
  applied_ = AccessOptions::generation();
  appliedFor_ = engine::ScreenSize();
  if (captions && captions->enabled() != AccessOptions::Captions()) captions->SetEnabled(AccessOptions::Captions());
  ApplyPalette(AccessOptions::SafePalette() ? HudPalette::Safe() : HudPalette::Standard());
  ApplyScale(AccessOptions::HudScale());
}

// Colours that go through Tint keep the alpha they have. The initial crosshair colour and the pain
// colour take the palette's alpha too, and the hit feedback colours and the pain image are
// replaced whole.
void AccessibilityHud::ApplyPalette(const HudPalette& p) {
  if (healthImage)
    for (int i = 0; i < healthImage->childCount(); ++i) {
      engine::Node* segment = healthImage->child(i);
      if (segment->childCount() == 0) continue;
      if (auto* fill = segment->child(0)->GetComponent<engine::Image>()) Tint(fill->color, p.healthFill);
    }
  FPSPlayer* player = fpsPlayer.get();
  if (!player) return;
  Tint(player->reticleColor, p.crosshair);
  Tint(player->initialReticleColor, p.crosshair);
  player->initialReticleColor.a = p.crosshair.a;
  if (player->crosshairUiObj)
    if (auto* cross = player->crosshairUiObj->GetComponent<engine::Image>()) Tint(cross->color, p.crosshair);
  Tint(player->hitmarkerColor, p.hitMarker);
  if (HitFeedback* fb = HitFeedback::Of(player)) {
    fb->hitColor = p.hitMarker;
    fb->killColor = p.killMarker;
    fb->headshotColor = p.headshotMarker;
  }
  Tint(player->PainColor, p.damage);
  player->PainColor.a = p.damage.a;
  if (player->painFadeObj)
    if (auto* fade = player->painFadeObj->GetComponent<PainFade>(); fade && fade->painImage)
      fade->painImage->color = p.damage;
}

void AccessibilityHud::ApplyScale(float scale) {
  // Recorded before the first scaling and kept. Reading the positions again on a later pass would
  // scale them twice: at 1.5, 100 would become 150 and then 225.
  if (authored_.empty()) {
    for (const auto& r : readOuts)
      if (auto* rt = r ? r->GetComponent<engine::RectTransform>() : nullptr) authored_.push_back({r.get(), rt->anchoredPosition});
    for (const auto& r : growingText)
      if (auto* rt = r ? r->GetComponent<engine::RectTransform>() : nullptr)
        if (auto* text = r->GetComponent<engine::Text>())
          authored_.push_back({r.get(), rt->anchoredPosition, text->fontSize});
  }
  for (const Authored& a : authored_) {
    engine::Node* n = a.node.get();
    auto* rt = n ? n->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt) continue;
    rt->anchoredPosition = a.anchoredPosition * scale;
    // A recorded font size above 0 marks a growing text: its font changes and its node scale is
    // left alone, so it is placed with scale 1. The other read-outs are scaled as whole nodes.
    if (a.fontSize > 0) {
      if (auto* text = n->GetComponent<engine::Text>()) text->fontSize = int(std::lround(a.fontSize * scale));
      KeepOnScreen(*n, *rt, 1);
    } else {
      n->SetLocalScale({scale, scale, 1});
      KeepOnScreen(*n, *rt, scale);
    }
  }
  TouchLayout::RequestRelayout();
}

void AccessibilityHud::KeepOnScreen(engine::Node& n, engine::RectTransform& rt, float scale) {
  engine::Canvas* canvas = n.GetComponentInParent<engine::Canvas>();
  if (!canvas) return;
  const engine::Vec2 screen = engine::ScreenSize();
  const float unit = canvas->ScaleFor(screen);
  const engine::UIRect r = engine::RectTransform::Place(rt, {0, 0, screen.x, screen.y}, unit, {scale, scale});
  // Window pixels are y-down, anchored positions y-up.
  float dx = 0, dy = 0;
  // The left edge is tested first, so a read-out wider than the window is lined up on the left.
  if (r.x < 0) dx = -r.x;
  else if (r.x + r.width > screen.x) dx = screen.x - r.x - r.width;
  if (r.y < 0) dy = r.y;
  else if (r.y + r.height > screen.y) dy = r.y + r.height - screen.y;
  // With unit 2, a box ten window pixels above the top gives dy = -10 and a shift of -5, which is
  // downwards in y-up.
  rt.anchoredPosition += engine::Vec2(dx, dy) / unit;
}
