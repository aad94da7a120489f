/*
 * Follows fingers from touch-down to lift and turns them into stick and pad axes, button states
 * and callbacks. A finger gets its owner once, in OnTouchDown, and later moves and the lift act on
 * that owner. Touch events and scripted presses change the raw state between frames; Update then
 * turns it into the axes and the held flags that the queries read. Callbacks run at once, inside
 * the touch or press call, and may add or remove buttons, so pointers into buttons_ must not be
 * used after one has run.
 */
#include "engine/input/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace engine {
namespace {

// In the order of AxisId, because FindAxisId turns the index straight into the enum.
constexpr std::string_view kAxisNames[] = {"JSHor", "JSVer", "TPadHor", "TPadVer"};

ScreenRect ScaleRect(const ScreenRect& fraction, Vec2 screen) {
  return {fraction.x * screen.x, fraction.y * screen.y, fraction.width * screen.x, fraction.height * screen.y};
}

// Callbacks are copied before they run: one may add or remove buttons.
void Call(std::function<void()> callback) {
  if (callback) callback();
}

}  // namespace

TouchControls::TouchControls() { RefreshViews(); }
TouchControls::~TouchControls() = default;

void TouchControls::SetSettings(const TouchSettings& settings) {
  settings_ = settings;
  // Written as a negation so that NaN is caught along with zero and negatives; Update divides by
  // the radius.
  if (!(settings_.joystickRadius > 0)) {
    Log::Warning("Input: touch joystick radius must be positive; using 96 pixels");
    settings_.joystickRadius = 96;
  }
  RefreshViews();
}

void TouchControls::SetScreenSize(Vec2 size) {
  // A size with a zero or negative side keeps the previous one, so the zones do not collapse to
  // nothing.
  if (size.x > 0 && size.y > 0) screen_ = size;
  RefreshViews();
}

// With the default settings on a 1280 by 720 screen this is the left half: 0, 0, 640, 720.
ScreenRect TouchControls::JoystickZone() const { return ScaleRect(settings_.joystickZone, screen_); }
ScreenRect TouchControls::TouchPadZone() const { return ScaleRect(settings_.touchPadZone, screen_); }
Vec2 TouchControls::JoystickRestPosition() const { return settings_.joystickRest * screen_; }

// --- buttons ---

TouchControls::Button* TouchControls::FindButton(std::string_view name) {
  for (Button& b : buttons_) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

const TouchControls::Button* TouchControls::FindButton(std::string_view name) const {
  return const_cast<TouchControls*>(this)->FindButton(name);
}

TouchControls::Button* TouchControls::ButtonAt(Vec2 position) {
  // Last added is drawn on top, so it wins an overlap.
  for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
    if (it->active && it->rect.Contains(position)) return &*it;
  }
  return nullptr;
}

void TouchControls::AddButton(std::string_view name, ScreenRect rect) {
  if (Button* existing = FindButton(name)) {
    existing->rect = rect;
  } else {
    // Growing the vector may move every button, so a Button pointer taken earlier is no longer
    // valid after this.
    Button& b = buttons_.emplace_back();
    b.name = std::string(name);
    b.rect = rect;
  }
  // The views pair with the buttons by index, so adding or removing a button rebuilds the whole
  // list.
  RebuildViews();
}

bool TouchControls::RemoveButton(std::string_view name) {
  if (!FindButton(name)) return false;
  // Release first, so a flag the button holds (fire, crouch) does not stick.
  SetButtonActive(name, false);
  std::erase_if(buttons_, [&](const Button& b) { return b.name == name; });
  RebuildViews();
  return true;
}

bool TouchControls::SetButtonRect(std::string_view name, ScreenRect rect) {
  Button* b = FindButton(name);
  if (!b) return false;
  b->rect = rect;
  RefreshViews();
  return true;
}

bool TouchControls::SetButtonActive(std::string_view name, bool active) {
  Button* b = FindButton(name);
  if (!b) return false;
  b->active = active;
  if (!active && b->pressCount > 0) {
    // The fingers stay in the list but own nothing, so lifting them later does not release the
    // button a second time.
    for (Finger& f : fingers_) {
      if (f.owner == Owner::Button && f.button == name) {
        f.owner = Owner::None;
        f.button.clear();
      }
    }
    // Zeroed before the callback, which runs once however many fingers were on the button.
    b->pressCount = 0;
    Call(b->onRelease);
  }
  RefreshViews();
  return true;
}

bool TouchControls::OnPress(std::string_view name, std::function<void()> callback) {
  Button* b = FindButton(name);
  if (b) b->onPress = std::move(callback);
  return b != nullptr;
}

bool TouchControls::OnRelease(std::string_view name, std::function<void()> callback) {
  Button* b = FindButton(name);
  if (b) b->onRelease = std::move(callback);
  return b != nullptr;
}

bool TouchControls::OnTap(std::string_view name, std::function<void()> callback) {
  Button* b = FindButton(name);
  if (b) b->onTap = std::move(callback);
  return b != nullptr;
}

void TouchControls::PressButton(Button& button) {
  // Only the first press and the last release run callbacks. With two fingers the count goes 1, 2,
  // 1, 0: onPress and onTap run at the first step, onRelease at the last.
  if (++button.pressCount > 1) return;
  button.pressedThisFrame = true;
  // Both are copied before either runs, because onPress may remove the button and leave the
  // reference dangling.
  std::function<void()> onPress = button.onPress, onTap = button.onTap;
  Call(std::move(onPress));
  Call(std::move(onTap));
}

void TouchControls::ReleaseButton(std::string_view name) {
  Button* b = FindButton(name);
  // The count can already be 0, for example when a scripted release follows a deactivation; it
  // must not go negative.
  if (!b || b->pressCount == 0) return;
  if (--b->pressCount == 0) Call(b->onRelease);
}

bool TouchControls::Press(std::string_view name) {
  Button* b = FindButton(name);
  if (!b) {
    ReportUnknown("touch button", name);
    return false;
  }
  // Tap brings the count back to 0 at once and BeginFrame clears pressedThisFrame, so this flag is
  // what lets the next Update see the press.
  b->scriptedTap = true;
  PressButton(*b);
  return true;
}

bool TouchControls::Release(std::string_view name) {
  if (!FindButton(name)) {
    ReportUnknown("touch button", name);
    return false;
  }
  ReleaseButton(name);
  return true;
}

bool TouchControls::Tap(std::string_view name) {
  std::string key(name);  // `name` may view a button that a callback removes
  if (!Press(key)) return false;
  ReleaseButton(key);
  return true;
}

// --- touches ---

TouchControls::Finger* TouchControls::FindFinger(int64_t id) {
  for (Finger& f : fingers_) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

void TouchControls::OnTouchDown(int64_t finger, Vec2 position) {
  // A down for a finger we think is already down means we missed its up.
  OnTouchUp(finger, position);
  Finger f;
  f.id = finger;
  f.position = position;
  // Looked up only after the missed lift is handled, since that release callback may have changed
  // the buttons.
  Button* button = ButtonAt(position);
  if (button) {
    f.owner = Owner::Button;
    f.button = button->name;
  } else if (!joystickHeld_ && JoystickZone().Contains(position)) {
    f.owner = Owner::Joystick;
    // While one finger holds the stick, a second in the zone does not move the base; it can still
    // get the pad if the zones overlap, and otherwise owns nothing.
    joystickHeld_ = true;
    joystickBase_ = joystickFingerPos_ = position;
  } else if (!padHeld_ && TouchPadZone().Contains(position)) {
    f.owner = Owner::TouchPad;
    padHeld_ = true;
  }
  // Stored before the press callback runs, so a callback that deactivates the button finds this
  // finger and takes the button from it.
  fingers_.push_back(std::move(f));
  if (button) PressButton(*button);
}

void TouchControls::OnTouchMove(int64_t finger, Vec2 position) {
  Finger* f = FindFinger(finger);
  if (!f) return;
  Vec2 delta = position - f->position;
  f->position = position;
  if (f->owner == Owner::Joystick) joystickFingerPos_ = position;
  // Travel adds up over all moves until the next Update: from (100, 200) to (110, 195) adds (10,
  // -5).
  if (f->owner == Owner::TouchPad) padDelta_ += delta;
}

void TouchControls::OnTouchUp(int64_t finger, Vec2 position) {
  for (size_t i = 0; i < fingers_.size(); ++i) {
    if (fingers_[i].id != finger) continue;
    // The lift position counts as a last move, so pad travel up to the lift is not lost.
    OnTouchMove(finger, position);
    LiftFinger(i);
    return;
  }
}

void TouchControls::LiftFinger(size_t index) {
  // The finger is moved out and erased before the release callback runs, so the callback can
  // change the list, even cancel all touches, without meeting this finger again.
  Finger f = std::move(fingers_[index]);
  fingers_.erase(fingers_.begin() + std::ptrdiff_t(index));
  if (f.owner == Owner::Joystick) joystickHeld_ = false;
  if (f.owner == Owner::TouchPad) padHeld_ = false;
  if (f.owner == Owner::Button) ReleaseButton(f.button);
}

void TouchControls::CancelAllTouches() {
  while (!fingers_.empty()) LiftFinger(fingers_.size() - 1);
}

// --- frame ---

void TouchControls::BeginFrame() {
  padDelta_ = Vec2(0);
  for (Button& b : buttons_) b.pressedThisFrame = false;
}

void TouchControls::Update(float dt) {
  float radius = settings_.joystickRadius;
  Vec2 offset(0);
  if (joystickHeld_) {
    offset = joystickFingerPos_ - joystickBase_;
    float length = glm::length(offset);
    // Shortens the offset but keeps its direction. With radius 96, an offset of (120, -160) is 200
    // long and becomes (57.6, -76.8), which gives JSHor 0.6 and JSVer 0.8.
    if (length > radius) offset *= radius / length;
  }
  // Screen y grows downward; pushing the stick or swiping up is positive.
  axes_[int(AxisId::JSHor)] = offset.x / radius;
  axes_[int(AxisId::JSVer)] = -offset.y / radius;
  // Pad values are travel per frame, not per second: (10, -5) at scale 1 gives 10 and 5.
  axes_[int(AxisId::TPadHor)] = padDelta_.x * settings_.touchPadScale;
  axes_[int(AxisId::TPadVer)] = -padDelta_.y * settings_.touchPadScale;
  // Used up here, so a finger that rests gives 0 at the next Update.
  padDelta_ = Vec2(0);

  for (Button& b : buttons_) {
    b.wasHeld = b.held;
    // A press and release that both fall between two updates still count as held for one Update,
    // so GetButtonDown is true in this frame and GetButtonUp in the next.
    b.held = b.pressCount > 0 || b.pressedThisFrame || b.scriptedTap;
    b.pressedThisFrame = b.scriptedTap = false;
  }
  RefreshViews();
}

// --- queries ---

std::optional<TouchControls::AxisId> TouchControls::FindAxisId(std::string_view name) {
  for (int i = 0; i < int(AxisId::Count); ++i) {
    if (kAxisNames[i] == name) return AxisId(i);
  }
  return std::nullopt;
}

bool TouchControls::HasAxis(std::string_view name) const { return FindAxisId(name).has_value(); }

float TouchControls::GetAxis(std::string_view name) const {
  std::optional<AxisId> id = FindAxisId(name);
  if (!id) {
    ReportUnknown("touch axis", name);
    return 0;
  }
  // An override of 0 still counts as set, and the value is returned as given, without clamping to
  // the stick's range.
  const std::optional<float>& forced = overrides_[int(*id)];
  return forced ? *forced : axes_[int(*id)];
}

bool TouchControls::SetAxisOverride(std::string_view name, float value) {
  std::optional<AxisId> id = FindAxisId(name);
  if (id) overrides_[int(*id)] = value;
  return id.has_value();
}

bool TouchControls::ClearAxisOverride(std::string_view name) {
  std::optional<AxisId> id = FindAxisId(name);
  if (id) overrides_[int(*id)].reset();
  return id.has_value();
}

bool TouchControls::FallbackHas(std::string_view name) const {
  return fallback_ && fallback_->HasButton(name);
}

bool TouchControls::HasButton(std::string_view name) const { return FindButton(name) || FallbackHas(name); }

bool TouchControls::GetButton(std::string_view name) const {
  const Button* b = FindButton(name);
  bool fromInput = FallbackHas(name);
  // A name is reported only when neither the screen nor the fallback knows it; where both do,
  // either one is enough for true.
  if (!b && !fromInput) ReportUnknown("button", name);
  return (b && b->held) || (fromInput && fallback_->GetButton(name));
}

bool TouchControls::GetButtonDown(std::string_view name) const {
  const Button* b = FindButton(name);
  bool fromInput = FallbackHas(name);
  if (!b && !fromInput) ReportUnknown("button", name);
  // The edge lasts from one Update to the next, so every caller in the frame gets the same answer.
  return (b && b->held && !b->wasHeld) || (fromInput && fallback_->GetButtonDown(name));
}

bool TouchControls::GetButtonUp(std::string_view name) const {
  const Button* b = FindButton(name);
  bool fromInput = FallbackHas(name);
  if (!b && !fromInput) ReportUnknown("button", name);
  return (b && !b->held && b->wasHeld) || (fromInput && fallback_->GetButtonUp(name));
}

void TouchControls::ReportUnknown(std::string_view kind, std::string_view name) const {
  unknown_.Report(kind, name);
}

// --- views ---

void TouchControls::RebuildViews() {
  buttonViews_.clear();
  // Pressed starts as false only until RefreshViews fills it in below.
  for (const Button& b : buttons_) buttonViews_.push_back({b.name, b.rect, false, b.active});
  RefreshViews();
}

// In place, so a frame does not allocate.
void TouchControls::RefreshViews() {
  for (size_t i = 0; i < buttons_.size() && i < buttonViews_.size(); ++i) {
    buttonViews_[i].rect = buttons_[i].rect;
    // Taken from the live count, not from held, so a very short tap may never show as pressed here
    // though the queries report it.
    buttonViews_[i].pressed = buttons_[i].pressCount > 0;
    buttonViews_[i].active = buttons_[i].active;
  }
  float radius = settings_.joystickRadius;
  stickView_.active = joystickHeld_;
  stickView_.radius = radius;
  stickView_.base = joystickHeld_ ? joystickBase_ : JoystickRestPosition();
  Vec2 offset = joystickHeld_ ? joystickFingerPos_ - joystickBase_ : Vec2(0);
  float length = glm::length(offset);
  // The same clamp as in Update, so the drawn knob agrees with the axes.
  if (length > radius) offset *= radius / length;
  stickView_.knob = stickView_.base + offset;
}

}  // namespace engine
