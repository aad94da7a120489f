#include "flow/TouchLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/InputSystem.h"
#include "engine/input/TouchControls.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

LONGSHOT_COMPONENT(TouchLayout);

using engine::UIRect;
using engine::Vec2;

namespace {

bool Overlap(const UIRect& a, const UIRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Moves a footprint up above whatever it covers, `gap` clear of it.
void PushUp(UIRect& r, const std::vector<UIRect>& taken, float gap) {
  for (int pass = 0; pass < 16; ++pass) {
    bool moved = false;
    for (const UIRect& t : taken)
      if (Overlap(r, t)) {
        r.y = t.y - gap - r.height;
        moved = true;
      }
    if (!moved) return;
  }
}

}  // namespace

void TouchLayout::Reflect(engine::FieldVisitor& v) {
  v.Field("buttonShare", buttonShare);
  v.Field("minButtonPixels", minButtonPixels);
  v.Field("maxButtonPixels", maxButtonPixels);
  v.Field("stickShare", stickShare);
  v.Field("minLabelPixels", minLabelPixels);
}

TouchLayout::Result TouchLayout::Compute(Vec2 screen, const std::vector<UIRect>& avoid) const {
  const float W = screen.x, H = screen.y;
  const float s = std::round(std::clamp(H * buttonShare, minButtonPixels, maxButtonPixels));
  const float fire = std::round(s * 1.3f);
  const float gap = std::max(8.0f, std::round(H * 0.025f));
  Result r;
  r.labelPixels = std::max(minLabelPixels, std::round(H * 0.03f));
  const float labelH = std::ceil(r.labelPixels * 1.3f);
  r.stickRadius = std::round(std::clamp(H * stickShare, minButtonPixels * 0.9f, maxButtonPixels * 0.9f));

  std::vector<UIRect> taken = avoid;
  // A footprint is the button and its label strip.
  auto place = [&](const std::string& name, float x, float y, float side) {
    UIRect f{x, y, side, side + labelH};
    PushUp(f, taken, gap);
    taken.push_back(f);
    r.buttons.push_back({name, {f.x, f.y, side, side}, {f.x, f.y + side, side, labelH}});
    return f;
  };

  // Right: fire in the corner, a row of jump, zoom and swap above it.
  const UIRect fireAt = place("Fire", W - gap - fire, H - gap - fire - labelH, fire);
  const float rowY = fireAt.y - gap - s - labelH;
  const UIRect jump = place("Jump", fireAt.x + (fire - s) * 0.5f, rowY, s);
  const UIRect zoom = place("Zoom", jump.x - gap - s, jump.y, s);
  place("Weapon", zoom.x - gap - s, zoom.y, s);

  // Left: the joystick's ring, sprint and crouch beside it.
  const float d = r.stickRadius * 2;
  UIRect ring{gap, H - gap - d, d, d};
  PushUp(ring, taken, gap);
  taken.push_back(ring);
  r.stickCentre = ring.Center();
  const UIRect sprint = place("Sprint", ring.x + d + gap, ring.y + d - s - labelH, s);
  place("Crouch", sprint.x, sprint.y - gap - s - labelH, s);
  return r;
}

void TouchLayout::Update() {
  const Vec2 screen = engine::ScreenSize();
  if (screen == laidOutFor_) return;
  laidOutFor_ = screen;
  Apply(screen);
}

void TouchLayout::Apply(Vec2 screen) {
  engine::Canvas* canvas = node().GetComponentInParent<engine::Canvas>();
  engine::Node* parent = node().parent();
  if (!canvas || !parent) {
    engine::Log::Error("<color=red>TouchLayout:</color> " + node().Path() + " is not inside a canvas");
    return;
  }
  const float scale = canvas->ScaleFor(screen);
  const UIRect whole{0, 0, screen.x, screen.y};
  // The read-outs: every active widget beside the controls that does not
  // cover the whole screen (panels do, and are closed during play).
  std::vector<UIRect> avoid;
  for (int i = 0; i < parent->childCount(); ++i) {
    engine::Node* n = parent->child(i);
    auto* rt = n->GetComponent<engine::RectTransform>();
    if (n == &node() || !n->activeSelf() || !rt || !(rt->anchorMin == rt->anchorMax)) continue;
    avoid.push_back(engine::RectTransform::Place(*rt, whole, scale, {1, 1}));
  }
  const Result r = Compute(screen, avoid);
  for (const Placement& p : r.buttons) {
    engine::Node* button = node().Find(p.name);
    auto* rt = button ? button->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt) continue;
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    rt->anchoredPosition = {p.button.x / scale, -p.button.y / scale};
    rt->sizeDelta = {p.button.width / scale, p.button.height / scale};
    engine::Node* label = button->Find("Label");
    auto* lrt = label ? label->GetComponent<engine::RectTransform>() : nullptr;
    auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
    if (!lrt || !text) continue;
    lrt->anchorMin = lrt->anchorMax = {0.5f, 0};
    lrt->pivot = {0.5f, 1};
    lrt->anchoredPosition = {0, 0};
    lrt->sizeDelta = {p.label.width / scale, p.label.height / scale};
    text->fontSize = int(std::ceil(r.labelPixels / scale));
    text->wrap = false;
  }
  if (auto* input = engine::TheEngine().Service<engine::InputSystem>()) {
    engine::TouchSettings t = input->touch().settings();
    t.joystickRadius = r.stickRadius;
    t.joystickRest = r.stickCentre / screen;
    input->touch().SetSettings(t);
  }
}
