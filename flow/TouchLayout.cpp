/*
 * Works out where the buttons and the joystick go and writes that to the button nodes and the
 * input system. Update runs Relayout when the screen size or the shared generation changes;
 * Relayout gathers the read-outs, computes the default for the current hand and replaces it with
 * an adapted saved layout if it finds one. current_ is the layout as placed: edits change it and
 * call Show, while Preview shows a rectangle without storing it. Rectangles are in window pixels
 * with y down, and ApplyControl converts them to canvas units. Edits last only if Save runs before
 * the next Relayout.
 */
#include "flow/TouchLayout.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/InputSystem.h"
#include "engine/input/TouchControls.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "contracts/PrefKeys.h"

LONGSHOT_COMPONENT(TouchLayout);

using engine::UIRect;
using engine::Vec2;

namespace {

// Strict comparisons, so rectangles that merely share an edge do not overlap.
bool Overlap(const UIRect& a, const UIRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Moves a footprint up above whatever it covers, `gap` clear of it.
void PushUp(UIRect& r, const std::vector<UIRect>& taken, float gap) {
  // Clearing one rectangle can land the footprint on another already passed, hence the repeated
  // passes, capped so the loop ends. Moves only go up, so r.y may turn negative; callers that care
  // test for it.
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

// Placement order matters: each footprint joins the taken list, so later buttons keep clear of
// earlier ones, and several positions derive from an earlier result. On 1280x720 with the default
// fields and nothing to avoid, s is 122, fire 159, gap 18 and labelH 29, which puts Fire at (1103,
// 514).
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
  // A footprint is the button and its label strip. Each button has places
  // to try in turn: the first where pushing it up clear of what is taken
  // keeps it on the screen wins (a small screen with a big HUD has no room
  // for the whole row above the fire button).
  auto place = [&](const std::string& name, std::initializer_list<Vec2> tries, float side) {
    UIRect f{};
    // If no place fits, the last one tried stands.
    for (Vec2 at : tries) {
      f = {at.x, at.y, side, side + labelH};
      PushUp(f, taken, gap);
      if (f.y >= 0 && f.x >= 0) break;
    }
    taken.push_back(f);
    r.buttons.push_back({name, {f.x, f.y, side, side}, {f.x, f.y + side, side, labelH}});
    return f;
  };

  // Right: fire in the corner, a row of jump, zoom and swap above it, or
  // beside the fire button where the row has no room.
  const UIRect fireAt = place("Fire", {{W - gap - fire, H - gap - fire - labelH}}, fire);
  // With the numbers above, rowY is 514 - 18 - 122 - 29 = 345. besideY is 551, which lines up the
  // bottom of the label strips with Fire's.
  const float rowY = fireAt.y - gap - s - labelH;
  const float besideY = fireAt.y + fireAt.height - s - labelH;
  const float beside1 = fireAt.x - gap - s, beside2 = beside1 - gap - s;
  const UIRect jump = place("Jump", {{fireAt.x + (fire - s) * 0.5f, rowY}}, s);
  // Starts from where Jump ended up, so the row follows if Jump was pushed up. Weapon has the same
  // two fallbacks: if Zoom took beside1, Weapon is pushed above it, or goes to beside2 when that
  // leaves the screen.
  const UIRect zoom = place("Zoom", {{jump.x - gap - s, jump.y}, {beside1, besideY}, {beside2, besideY}}, s);
  place("Weapon", {{zoom.x - gap - s, zoom.y}, {beside1, besideY}, {beside2, besideY}}, s);

  // Left: the joystick's ring, sprint and crouch beside it.
  const float d = r.stickRadius * 2;
  UIRect ring{gap, H - gap - d, d, d};
  // Pushed up directly rather than through place, because the ring has no label strip and does not
  // belong in the button list.
  PushUp(ring, taken, gap);
  taken.push_back(ring);
  r.stickCentre = ring.Center();
  const UIRect sprint = place("Sprint", {{ring.x + d + gap, ring.y + d - s - labelH}}, s);
  place("Crouch", {{sprint.x, sprint.y - gap - s - labelH}, {sprint.x + gap + s, sprint.y}}, s);
  return r;
}

TouchSizeLimits TouchLayout::Limits(Vec2 screen) const {
  return TouchSizeLimits::For(screen.y, minButtonPixels, maxButtonPixels);
}

TouchArrangement TouchLayout::DefaultArrangement(Vec2 screen, const std::vector<NamedRect>& readOuts,
                                                 bool leftHanded) const {
  std::vector<UIRect> avoid;
  for (const NamedRect& r : readOuts) {
    UIRect a = r.rect;
    // A read-out at x 20, 200 wide on a 1280 screen, is avoided at x 1060; mirroring the result
    // brings both back to the proper side.
    if (leftHanded) a.x = screen.x - a.x - a.width;
    avoid.push_back(a);
  }
  const Result r = Compute(screen, avoid);
  TouchArrangement a;
  a.screen = screen;
  a.labelHeight = r.buttons.empty() ? 0 : r.buttons.front().label.height;
  const float d = r.stickRadius * 2;
  a.controls.push_back({std::string(TouchArrangement::kStick), {r.stickCentre.x - r.stickRadius,
                                                               r.stickCentre.y - r.stickRadius, d, d}, 1});
  for (const Placement& p : r.buttons) a.controls.push_back({p.name, p.button, 1});
  return leftHanded ? a.Mirrored() : a;
}

std::string_view TouchLayout::bucket() const { return AspectBucketFor(current_.screen); }

void TouchLayout::Update() {
  const Vec2 screen = engine::ScreenSize();
  // laidOutGeneration_ starts at -1, so the first Update lays out. The generation is static, while
  // each layout remembers the one it last handled, so one request reaches them all.
  if (screen == laidOutFor_ && laidOutGeneration_ == generation_) return;
  Relayout();
}

std::vector<NamedRect> TouchLayout::CollectReadOuts(Vec2 screen) const {
  std::vector<NamedRect> out;
  engine::Canvas* canvas = node().GetComponentInParent<engine::Canvas>();
  engine::Node* parent = node().parent();
  if (!canvas || !parent) return out;
  const float scale = canvas->ScaleFor(screen);
  const UIRect whole{0, 0, screen.x, screen.y};
  // The read-outs: every active widget beside the controls that does not
  // cover the whole screen (panels do, and are closed during play).
  for (int i = 0; i < parent->childCount(); ++i) {
    engine::Node* n = parent->child(i);
    auto* rt = n->GetComponent<engine::RectTransform>();
    // Equal anchors mean a widget pinned to a point. One that stretches along even a single axis
    // is left out, as are this node and inactive ones.
    if (n == &node() || !n->activeSelf() || !rt || !(rt->anchorMin == rt->anchorMax)) continue;
    // A read-out may be scaled up (the HUD scale option).
    const engine::Vec3 k = n->localScale();
    out.push_back({n->name(), engine::RectTransform::Place(*rt, whole, scale, {k.x, k.y})});
  }
  return out;
}

// Rebuilds current_ from the defaults and the preferences, so unsaved edits are dropped; Revert
// relies on this.
void TouchLayout::Relayout() {
  const Vec2 screen = engine::ScreenSize();
  // Recorded before the canvas check, so a misplaced node logs its error once per change and not
  // on every frame.
  laidOutFor_ = screen;
  laidOutGeneration_ = generation_;
  if (!node().GetComponentInParent<engine::Canvas>() || !node().parent()) {
    engine::Log::Error("<color=red>TouchLayout:</color> " + node().Path() + " is not inside a canvas");
    return;
  }
  readOuts_ = CollectReadOuts(screen);
  const bool left = PrefKeys::TouchLeftHanded.Get() != 0;
  defaults_ = DefaultArrangement(screen, readOuts_, left);
  current_ = defaults_;
  // This shape's own layout, else the one of the nearest shape that has one.
  const float ratio = screen.x / std::max(1.0f, screen.y);
  std::vector<const PrefKeys::AspectBucket*> order;
  for (const auto& b : PrefKeys::kTouchLayoutBuckets) order.push_back(&b);
  // Nearest aspect ratio first; the stable sort keeps table order between equally near shapes.
  std::stable_sort(order.begin(), order.end(), [&](auto* a, auto* b) {
    return std::abs(a->ratio - ratio) < std::abs(b->ratio - ratio);
  });
  for (const auto* b : order) {
    const std::string key = PrefKeys::TouchLayoutKey(b->name);
    const std::string text = engine::Prefs().GetString(key, "");
    // Reset stores an empty string, so empty counts as not saved.
    if (text.empty()) continue;
    std::string error;
    auto saved = TouchArrangement::Parse(text, &error);
    if (!saved) {
      engine::Log::Error("<color=red>TouchLayout:</color> saved key \"" + key + "\": " + error +
                         "; the default layout is shown");
      continue;
    }
    // Turned to the current hand before adapting, because defaults_ is already laid out for that
    // hand.
    if (saved->leftHanded != left) *saved = saved->Mirrored();
    current_ = AdaptArrangement(*saved, defaults_, readOuts_, Limits(screen));
    break;
  }
  Show();
}

std::string TouchLayout::Place(std::string_view name, const UIRect& rect) {
  TouchArrangement next = current_;
  auto* c = next.Find(name);
  if (!c) return "no control named " + std::string(name);
  const TouchSizeLimits l = Limits(current_.screen);
  const bool stick = name == TouchArrangement::kStick;
  // Only the width counts; controls are square, so the given height is ignored.
  const float side = std::clamp(rect.width, stick ? l.minStick : l.minButton, stick ? l.maxStick : l.maxButton);
  c->rect = {rect.x, rect.y, side, side};
  // c points into next.controls, so the subtraction yields its index.
  const std::string conflict = next.Conflict(size_t(c - next.controls.data()), readOuts_);
  if (conflict.empty()) current_ = next;
  // Also needed after a refusal, to undo what Preview showed.
  Show();
  return conflict;
}

std::string TouchLayout::SetOpacity(std::string_view name, float opacity) {
  auto* c = current_.Find(name);
  if (!c) return "no control named " + std::string(name);
  c->opacity = std::clamp(opacity, TouchArrangement::kMinOpacity, 1.0f);
  Show();
  return {};
}

// Changes a copy, so current_ stays as placed. The refused flag has no effect on the joystick,
// which ApplyStick does not tint.
void TouchLayout::Preview(std::string_view name, const UIRect& rect, bool refused) {
  const auto* placed = current_.Find(name);
  if (!placed) return;
  TouchArrangement::Control c = *placed;
  c.rect = rect;
  if (c.name == TouchArrangement::kStick) ApplyStick(c);
  else ApplyControl(c, refused);
}

void TouchLayout::Show() {
  for (const auto& c : current_.controls) {
    if (c.name == TouchArrangement::kStick) ApplyStick(c);
    else ApplyControl(c, false);
  }
}

// Does nothing if the preference already matches, so a repeated call cannot flip the layout back.
// The preference changes at once, but the mirrored layout still needs Save.
void TouchLayout::SetLeftHanded(bool leftHanded) {
  if ((PrefKeys::TouchLeftHanded.Get() != 0) == leftHanded) return;
  PrefKeys::TouchLeftHanded.Set(leftHanded ? 1 : 0);
  const TouchArrangement mirrored = current_.Mirrored();
  defaults_ = DefaultArrangement(current_.screen, readOuts_, leftHanded);
  // The read-outs are not symmetric: a mirrored layout that covers one
  // falls back to the default for that hand.
  current_ = mirrored.Conflicts(readOuts_) == "none" ? mirrored : defaults_;
  Show();
}

// Writes under this screen's own shape even if the layout came from a neighbouring one, so from
// then on this shape has its own.
void TouchLayout::Save() {
  engine::Prefs().SetString(PrefKeys::TouchLayoutKey(bucket()), current_.Serialize());
}

// Covers every shape's key but leaves the hand preference alone; defaults_ already matches it.
void TouchLayout::Reset() {
  for (const auto& b : PrefKeys::kTouchLayoutBuckets)
    if (engine::Prefs().HasKey(PrefKeys::TouchLayoutKey(b.name)))
      engine::Prefs().SetString(PrefKeys::TouchLayoutKey(b.name), "");
  current_ = defaults_;
  Show();
}

void TouchLayout::Revert() { Relayout(); }

void TouchLayout::ApplyControl(const TouchArrangement::Control& c, bool refused) {
  engine::Canvas* canvas = node().GetComponentInParent<engine::Canvas>();
  engine::Node* button = node().Find(c.name);
  auto* rt = button ? button->GetComponent<engine::RectTransform>() : nullptr;
  if (!rt || !canvas) return;
  const float scale = canvas->ScaleFor(current_.screen);
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
  // The anchor is the parent's top left and y runs up there, hence the minus sign. At scale 2,
  // (1103, 514) becomes (551.5, -257).
  rt->anchoredPosition = {c.rect.x / scale, -c.rect.y / scale};
  rt->sizeDelta = {c.rect.width / scale, c.rect.height / scale};
  if (auto* face = button->GetComponent<engine::Image>()) {
    // try_emplace stores the colour only the first time. Scaling the face's current alpha instead
    // would fade it further on each call: 0.8 at opacity 0.5 must stay 0.4, not drop to 0.2.
    auto it = authoredColors_.try_emplace(c.name, face->color).first;
    engine::Color col = refused ? engine::Color{1, 0.15f, 0.1f, 1} : it->second;
    col.a = it->second.a * c.opacity;
    face->color = col;
  }
  engine::Node* label = button->Find("Label");
  auto* lrt = label ? label->GetComponent<engine::RectTransform>() : nullptr;
  auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
  if (!lrt || !text) return;
  lrt->anchorMin = lrt->anchorMax = {0.5f, 0};
  lrt->pivot = {0.5f, 1};
  lrt->anchoredPosition = {0, 0};
  // Same formula as in Compute, which sizes the label strip from it; change both together.
  const float labelPixels = std::max(minLabelPixels, std::round(current_.screen.y * 0.03f));
  lrt->sizeDelta = {c.rect.width / scale, current_.labelHeight / scale};
  // Rounded up so the text does not shrink below its pixel size: 22 pixels at scale 1.5 gives 15
  // units, or 22.5 pixels.
  text->fontSize = int(std::ceil(labelPixels / scale));
  text->wrap = false;
  // The label stays at least half opaque, so a faint button can still be read.
  text->color.a = std::max(0.5f, c.opacity);
}

void TouchLayout::ApplyStick(const TouchArrangement::Control& c) {
  auto* input = engine::TheEngine().Service<engine::InputSystem>();
  if (!input) return;
  const Vec2 screen = current_.screen;
  // Starts from the current settings, so fields not set here keep their values.
  engine::TouchSettings t = input->touch().settings();
  t.joystickRadius = c.rect.width * 0.5f;
  // A fraction of the screen: a centre at (133, 587) on 1280x720 becomes about (0.10, 0.82).
  t.joystickRest = c.rect.Center() / screen;
  t.opacity = c.opacity;
  // The joystick takes the half of the screen its ring sits in; the look
  // pad the other.
  const bool right = c.rect.Center().x > screen.x * 0.5f;
  t.joystickZone = {right ? 0.5f : 0.0f, 0, 0.5f, 1};
  t.touchPadZone = {right ? 0.0f : 0.5f, 0, 0.5f, 1};
  input->touch().SetSettings(t);
}
