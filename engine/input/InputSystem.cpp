/*
 * Turns device events and scripted calls into named buttons and axes, worked out once per frame.
 * Events go into InputDevices and touches into TouchControls; Update then computes the button and
 * axis states, keeps copies of keys, wheel and text, and clears the gathered events. A frame is
 * BeginFrame, then events, then Update, then queries; a press and release that both arrive before
 * BeginFrame are lost. Bindings come from a base config with an overlay laid over it, and Build
 * replaces the runtime states when either is set anew. An optional observer is told of calls, and
 * Apply plays such calls back.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/core/Log.h"
#include "engine/input/InputDevices.h"
#include "engine/input/Platform.h"
#include "engine/input/TouchControls.h"
#include "engine/input/UnknownNames.h"

namespace engine {
namespace {

// Per-frame queries look names up without building a std::string.
using NameIndex = NameMap<int>;

int Lookup(const NameIndex& index, std::string_view name) {
  auto it = index.find(name);
  return it == index.end() ? -1 : it->second;
}

// Does not step past the target: from 0.9 toward 1 with a step of 0.2 it returns exactly 1, and
// from 0 toward -1 with 0.05 it returns -0.05. maxStep must not be negative.
float MoveTowards(float current, float target, float maxStep) {
  if (std::fabs(target - current) <= maxStep) return target;
  return current + std::copysign(maxStep, target - current);
}

struct ButtonState {
  std::string name;
  std::vector<Binding> bindings;
  bool held = false, wasHeld = false;
  bool scriptedHeld = false, scriptedTap = false;
};

struct AxisAlternative {
  AxisConfig config;
  float value = 0;  // smoothed, before dead zone and invert
  float raw = 0;

  void Update(const InputDevices& devices, float dt);
  // Works on a copy: `value` stays uninverted, because the next Update continues the smoothing
  // from it toward an uninverted target.
  float Reported(float v) const {
    if (std::fabs(v) < config.deadzone) return 0;
    return config.invert ? -v : v;
  }

 private:
  // The strongest binding counts, not the sum: two held keys give 1. Clamping makes a pad axis
  // pushed to its negative side count as 0 here.
  static float Level(const InputDevices& devices, const std::vector<Binding>& bindings) {
    float level = 0;
    for (const Binding& b : bindings) level = std::max(level, std::clamp(devices.Value(b), 0.0f, 1.0f));
    return level;
  }
};

// Device-driven axes take this frame's reading without smoothing. Button-driven ones approach the
// difference of the two sides in steps bounded by dt: with sensitivity 3 and dt 0.1 a held key
// gives 0.3, 0.6, 0.9, then 1. After the release, gravity brings the value back to 0 in the same
// way.
void AxisAlternative::Update(const InputDevices& devices, float dt) {
  if (config.IsDeviceDriven()) {
    float v = 0;
    for (const Binding& b : config.sources) {
      float s = devices.Value(b);
      if (std::fabs(s) > std::fabs(v)) v = s;
    }
    // The dead zone is in device units, before scaling.
    if (std::fabs(v) < config.deadzone) v = 0;
    // Not multiplied by dt, as mouse travel is already an amount per frame. A delta of 12 with
    // sensitivity 0.1 gives 1.2; there is no clamp.
    value = raw = v * config.sensitivity;
    return;
  }
  float target = Level(devices, config.positive) - Level(devices, config.negative);
  raw = target;
  if (target != 0) {
    // The product is negative only when value and target point opposite ways. At 0.6 with target
    // -1 the value restarts from 0; without snap it first has to undo the 0.6.
    if (config.snap && value * target < 0) value = 0;
    value = config.sensitivity > 0 ? MoveTowards(value, target, config.sensitivity * dt) : target;
  } else {
    value = config.gravity > 0 ? MoveTowards(value, 0, config.gravity * dt) : 0;
  }
}

struct AxisState {
  std::string name;
  std::vector<AxisAlternative> alternatives;
  // While set, it replaces what the alternatives give in each Update. ClearAxis and ClearScripted
  // end it, and so does a rebuild of the axes.
  std::optional<float> forced;
  float value = 0, raw = 0;  // as reported, after the frame's Update
};

float LargerMagnitude(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

}  // namespace

struct InputSystem::Impl {
  bool mouseMotionDrivesAxes = true;
  bool blocked = false;
  Vec2 frameWheel{0};
  std::vector<std::string> live;  // names that still report while blocked
  bool Live(const std::string& name) const { return std::find(live.begin(), live.end(), name) != live.end(); }
  InputConfig config;  // the base with the overlay laid over it
  InputConfig base, overlay;
  std::vector<std::string> configErrors;
  std::optional<Binding> pressed;
  std::array<bool, size_t(MouseButton::Count)> mouseBefore{};
  std::array<bool, size_t(PadButton::Count)> padBefore{};
  RumbleHandler rumble;
  int rumbleCount = 0;
  float lastRumble = 0;
  std::vector<ButtonState> buttons;
  std::vector<AxisState> axes;
  // Map names to positions in `buttons` and `axes`, so they are valid only for the vectors that
  // Build filled along with them.
  NameIndex buttonIndex, axisIndex;
  InputDevices devices;
  std::vector<uint8_t> keyNow, keyBefore;
  std::string pendingText, frameText;
  TouchControls touch;
  mutable UnknownNames unknown;
  // Not owned: whoever sets it must call SetObserver(nullptr) before the observer is destroyed.
  InputObserver* observer = nullptr;

  // The setup functions fill in the call and run only when an observer is set, so a run without
  // one builds no InputCall. Callers note after acting, so the observer meets the new state.
  void Note(InputCall::Kind kind, auto&&... setup) {
    if (!observer) return;
    InputCall call;
    call.kind = kind;
    (setup(call), ...);
    observer->OnInputCall(call);
  }

  void Report(std::string_view kind, std::string_view name) const { unknown.Report(kind, name); }
  const ButtonState* FindButton(std::string_view name) const {
    int i = Lookup(buttonIndex, name);
    if (i < 0) Report("button", name);
    return i < 0 ? nullptr : &buttons[size_t(i)];
  }
  ButtonState* FindButton(std::string_view name) {
    return const_cast<ButtonState*>(std::as_const(*this).FindButton(name));
  }
  // Unlike FindButton it stays silent on an unknown name, since the callers still ask the touch
  // controls and report after that.
  const AxisState* FindAxis(std::string_view name) const {
    int i = Lookup(axisIndex, name);
    return i < 0 ? nullptr : &axes[size_t(i)];
  }
  int FindKeyLogged(std::string_view keyName) const {
    std::optional<int> key = FindKey(keyName);
    if (!key) Report("key name", keyName);
    return key.value_or(-1);
  }
  void Build(const InputConfig& newConfig);
  void Relayer() {
    std::vector<std::string> errors;
    InputConfig effective = LayOver(base, overlay, &errors);
    for (const std::string& e : errors) Log::Warning("Input: " + e);
    Build(effective);
  }
  void FindPressed();
};

// Records at most one control that went down in this Update: keys first, then mouse buttons, then
// pad buttons, the lowest code within each. It needs keyBefore and keyNow already advanced and the
// frame's events not yet cleared, since Active also counts a press that was released within the
// frame.
void InputSystem::Impl::FindPressed() {
  pressed.reset();
  for (size_t k = 0; k < keyNow.size() && !pressed; ++k)
    if (keyNow[k] && !keyBefore[k]) pressed = Binding{InputSource::Key, uint16_t(k)};
  // Runs to the end even when a control has been found, as mouseBefore must be refreshed for each
  // button; a stale entry would later show a false press or hide a real one.
  for (size_t b = 0; b < mouseBefore.size(); ++b) {
    const bool now = devices.MouseButtonActive(MouseButton(b));
    if (now && !mouseBefore[b] && !pressed) pressed = Binding{InputSource::MouseButton, uint16_t(b)};
    mouseBefore[b] = now;
  }
  for (size_t b = 0; b < padBefore.size(); ++b) {
    const bool now = devices.PadButtonActive(PadButton(b));
    if (now && !padBefore[b] && !pressed) pressed = Binding{InputSource::PadButton, uint16_t(b)};
    padBefore[b] = now;
  }
}

// Replaces the runtime buttons and axes by those of newConfig. Button holds are carried over by
// name; axes start again from 0 without a forced value.
void InputSystem::Impl::Build(const InputConfig& newConfig) {
  // Scripted holds survive a reload, so a console session keeps its state;
  // so does what is held now: a key held across a rebind is not a new press.
  std::unordered_set<std::string> scripted, held;
  for (const ButtonState& b : buttons) {
    if (b.scriptedHeld) scripted.insert(b.name);
    if (b.held) held.insert(b.name);
  }
  config = newConfig;
  buttons.clear();
  axes.clear();
  buttonIndex.clear();
  axisIndex.clear();
  for (const ButtonConfig& b : config.buttons) {
    // For a repeated name emplace adds nothing and returns the existing entry, whose position then
    // receives the extra bindings. For a new name the position is the size before the append,
    // which is the slot filled next.
    auto [it, added] = buttonIndex.emplace(b.name, int(buttons.size()));
    if (added) {
      ButtonState& state = buttons.emplace_back();
      state.name = b.name;
    }
    ButtonState& state = buttons[size_t(it->second)];
    state.bindings.insert(state.bindings.end(), b.bindings.begin(), b.bindings.end());
    state.scriptedHeld = scripted.count(b.name) > 0;
    // Setting both leaves no edge: GetButtonDown stays false after the rebuild, and if the new
    // bindings are not held the next Update gives an ordinary release.
    state.held = state.wasHeld = held.count(b.name) > 0;
  }
  for (const AxisConfig& a : config.axes) {
    auto [it, added] = axisIndex.emplace(a.name, int(axes.size()));
    if (added) axes.emplace_back().name = a.name;
    axes[size_t(it->second)].alternatives.emplace_back().config = a;
  }
}

InputSystem::InputSystem() : impl_(std::make_unique<Impl>()) {
  impl_->keyNow.assign(size_t(KeyCount()), 0);
  impl_->keyBefore = impl_->keyNow;
  impl_->touch.SetFallback(this);
}

InputSystem::~InputSystem() = default;

// --- configuration ---

bool InputSystem::LoadConfig(const std::string& path) {
  // An unreadable file gives an empty base, which replaces the former one. The result is false
  // only then; a file with bad lines still returns true and lists them in configErrors.
  InputConfigResult result = LoadInputConfig(path);
  impl_->base = std::move(result.config);
  impl_->Relayer();
  impl_->configErrors = std::move(result.errors);
  return result.fileRead;
}

void InputSystem::SetConfig(const InputConfig& config) {
  impl_->base = config;
  impl_->Relayer();
  impl_->configErrors.clear();
}

const InputConfig& InputSystem::baseConfig() const { return impl_->base; }
const InputConfig& InputSystem::overlay() const { return impl_->overlay; }

void InputSystem::SetOverlay(const InputConfig& overlay) {
  // Stored in full first because Relayer reads it; the reduction below needs the config that
  // Relayer has built.
  impl_->overlay = overlay;
  impl_->Relayer();
  // Only what really differs is kept, so a saved overlay stays small.
  impl_->overlay = Difference(impl_->config, impl_->base);
}

// Tries the change on a copy of the effective config, so a rebind that changes nothing leaves the
// system as it was. Otherwise the overlay is worked out anew as the difference from the base, and
// Build takes the copy directly, as it is already the layered result.
RebindResult InputSystem::Rebind(std::string_view button, const Binding& binding, const std::vector<std::string>& peers) {
  InputConfig effective = impl_->config;
  RebindResult r = RebindButton(effective, button, binding, peers);
  if (!r.changed) return r;
  impl_->overlay = Difference(effective, impl_->base);
  impl_->Build(effective);
  return r;
}

void InputSystem::ResetBindings() {
  impl_->overlay = {};
  impl_->Relayer();
}

std::optional<Binding> InputSystem::pressedControl() const { return impl_->pressed; }

void InputSystem::Rumble(float strength, float seconds) {
  ++impl_->rumbleCount;
  impl_->lastRumble = strength;
  if (impl_->rumble) impl_->rumble(strength, seconds);
}

void InputSystem::SetRumbleHandler(RumbleHandler handler) { impl_->rumble = std::move(handler); }
int InputSystem::rumbleCount() const { return impl_->rumbleCount; }
float InputSystem::lastRumbleStrength() const { return impl_->lastRumble; }

const InputConfig& InputSystem::config() const { return impl_->config; }
const std::vector<std::string>& InputSystem::configErrors() const { return impl_->configErrors; }
bool InputSystem::HasButton(std::string_view name) const { return Lookup(impl_->buttonIndex, name) >= 0; }
bool InputSystem::HasAxis(std::string_view name) const {
  return Lookup(impl_->axisIndex, name) >= 0 || impl_->touch.HasAxis(name);
}

// --- frame ---

void InputSystem::BeginFrame() {
  impl_->devices.ClearFrameEvents();
  impl_->touch.BeginFrame();
  impl_->pendingText.clear();
  impl_->Note(InputCall::Kind::BeginFrame);
}

// The order matters. Buttons, keys, FindPressed, axes and wheel all read the gathered events, so
// ClearFrameEvents comes after them; the key arrays are swapped before FindPressed compares them.
void InputSystem::Update(float dt) {
  Impl& m = *impl_;
  // Written as a negated test so that NaN, for which dt >= 0 is false, becomes 0 just as a
  // negative dt does.
  if (!(dt >= 0)) dt = 0;
  for (ButtonState& b : m.buttons) {
    b.wasHeld = b.held;
    bool held = b.scriptedHeld || b.scriptedTap;
    for (const Binding& binding : b.bindings) held = held || m.devices.Value(binding) >= 0.5f;
    // Blocking masks the result only. A tap is used up below even while blocked, so it does not
    // come through after unblocking.
    b.held = held && (!m.blocked || m.Live(b.name));
    b.scriptedTap = false;
  }
  // Swapping turns the last state into keyBefore without a copy; the loop below then overwrites
  // the old values left in keyNow.
  m.keyBefore.swap(m.keyNow);
  for (size_t k = 0; k < m.keyNow.size(); ++k) m.keyNow[k] = m.devices.KeyActive(int(k));
  m.FindPressed();
  for (AxisState& axis : m.axes) {
    axis.value = axis.raw = 0;
    for (AxisAlternative& alt : axis.alternatives) {
      alt.Update(m.devices, dt);
      axis.value = LargerMagnitude(axis.value, alt.Reported(alt.value));
      axis.raw = LargerMagnitude(axis.raw, alt.config.invert ? -alt.raw : alt.raw);
    }
    // The forced value beats the alternatives, which were still updated above, so their smoothing
    // goes on underneath. Blocking comes last and silences a forced axis too.
    if (axis.forced) axis.value = axis.raw = *axis.forced;
    if (m.blocked && !m.Live(axis.name)) axis.value = axis.raw = 0;
  }
  m.touch.Update(dt);
  m.frameWheel = m.devices.wheel();
  m.devices.ClearFrameEvents();
  m.frameText.swap(m.pendingText);
  m.pendingText.clear();
  m.Note(InputCall::Kind::Update, [dt](InputCall& c) { c.value = dt; });
}

// --- named queries ---

bool InputSystem::GetButton(std::string_view name) const {
  const ButtonState* b = impl_->FindButton(name);
  return b && b->held;
}

bool InputSystem::GetButtonDown(std::string_view name) const {
  const ButtonState* b = impl_->FindButton(name);
  return b && b->held && !b->wasHeld;
}

bool InputSystem::GetButtonUp(std::string_view name) const {
  const ButtonState* b = impl_->FindButton(name);
  return b && !b->held && b->wasHeld;
}

float InputSystem::GetAxis(std::string_view name) const {
  // A configured axis wins over a touch axis of the same name. Touch axes are not among those
  // Update sets to 0 while blocked, so the next line applies the block itself.
  if (const AxisState* a = impl_->FindAxis(name)) return a->value;
  if (impl_->touch.HasAxis(name)) return impl_->blocked ? 0 : impl_->touch.GetAxis(name);
  impl_->Report("axis", name);
  return 0;
}

float InputSystem::GetAxisRaw(std::string_view name) const {
  if (const AxisState* a = impl_->FindAxis(name)) return a->raw;
  if (impl_->touch.HasAxis(name)) return impl_->blocked ? 0 : impl_->touch.GetAxis(name);
  impl_->Report("axis", name);
  return 0;
}

bool InputSystem::GetKey(std::string_view keyName) const {
  int key = impl_->FindKeyLogged(keyName);
  return key >= 0 && impl_->keyNow[size_t(key)];
}

bool InputSystem::GetKeyDown(std::string_view keyName) const {
  int key = impl_->FindKeyLogged(keyName);
  return key >= 0 && impl_->keyNow[size_t(key)] && !impl_->keyBefore[size_t(key)];
}

const std::string& InputSystem::text() const { return impl_->frameText; }
Vec2 InputSystem::mousePosition() const { return impl_->devices.mousePosition(); }
Vec2 InputSystem::mouseWheel() const { return impl_->frameWheel; }
int InputSystem::padCount() const { return impl_->devices.padCount(); }

// --- device events ---

bool InputSystem::OnKey(std::string_view keyName, bool down) {
  int key = impl_->FindKeyLogged(keyName);
  if (key < 0) return false;
  OnKey(key, down);
  return true;
}

void InputSystem::OnKey(int key, bool down) {
  impl_->devices.SetKey(key, down);
  impl_->Note(InputCall::Kind::Key, [&](InputCall& c) { c.a = key, c.on = down; });
}

void InputSystem::OnMouseButton(MouseButton button, bool down, Vec2 position) {
  impl_->devices.SetMouseButton(button, down);
  if (button != MouseButton::Left) return;
  if (down && IsTouchPlatform()) impl_->touch.OnTouchDown(kMouseFinger, position);
  // Lifted whatever the platform is now: it may have changed while held.
  if (!down) impl_->touch.OnTouchUp(kMouseFinger, position);
  impl_->Note(InputCall::Kind::MouseButton, [&](InputCall& c) { c.a = int(button), c.on = down, c.v = position; });
}

void InputSystem::SetMouseMotionDrivesAxes(bool on) {
  impl_->mouseMotionDrivesAxes = on;
  impl_->Note(InputCall::Kind::MouseMotionDrivesAxes, [on](InputCall& c) { c.on = on; });
}

void InputSystem::OnMouseMotion(Vec2 delta, Vec2 position) {
  // With the switch off the pointer still moves but mouse axes get no travel. The observer is
  // given the original delta, as the switch is noted on its own.
  impl_->devices.AddMouseMotion(impl_->mouseMotionDrivesAxes ? delta : Vec2(0), position);
  if (impl_->devices.MouseButtonHeld(MouseButton::Left)) impl_->touch.OnTouchMove(kMouseFinger, position);
  impl_->Note(InputCall::Kind::MouseMotion, [&](InputCall& c) { c.v = delta, c.w = position; });
}

void InputSystem::OnMouseWheel(Vec2 ticks) {
  impl_->devices.AddWheel(ticks);
  impl_->Note(InputCall::Kind::MouseWheel, [&](InputCall& c) { c.v = ticks; });
}
void InputSystem::OnPadConnected(int pad) {
  impl_->devices.ConnectPad(pad);
  impl_->Note(InputCall::Kind::PadConnected, [&](InputCall& c) { c.a = pad; });
}
void InputSystem::OnPadDisconnected(int pad) {
  impl_->devices.DisconnectPad(pad);
  impl_->Note(InputCall::Kind::PadDisconnected, [&](InputCall& c) { c.a = pad; });
}
void InputSystem::OnPadButton(int pad, PadButton button, bool down) {
  impl_->devices.SetPadButton(pad, button, down);
  impl_->Note(InputCall::Kind::PadButton, [&](InputCall& c) { c.a = pad, c.b = int(button), c.on = down; });
}
void InputSystem::OnPadAxis(int pad, PadAxis axis, float value) {
  impl_->devices.SetPadAxis(pad, axis, value);
  impl_->Note(InputCall::Kind::PadAxis, [&](InputCall& c) { c.a = pad, c.b = int(axis), c.value = value; });
}

bool InputSystem::OnPadButton(int pad, std::string_view buttonName, bool down) {
  std::optional<PadButton> button = FindPadButton(buttonName);
  if (!button) {
    impl_->Report("game pad button", buttonName);
    return false;
  }
  OnPadButton(pad, *button, down);
  return true;
}

bool InputSystem::OnPadAxis(int pad, std::string_view axisName, float value) {
  std::optional<PadAxis> axis = FindPadAxis(axisName);
  if (!axis) {
    impl_->Report("game pad axis", axisName);
    return false;
  }
  OnPadAxis(pad, *axis, value);
  return true;
}

void InputSystem::OnTouchDown(int64_t finger, Vec2 position) {
  impl_->touch.OnTouchDown(finger, position);
  impl_->Note(InputCall::Kind::TouchDown, [&](InputCall& c) { c.finger = finger, c.v = position; });
}
void InputSystem::OnTouchMove(int64_t finger, Vec2 position) {
  impl_->touch.OnTouchMove(finger, position);
  impl_->Note(InputCall::Kind::TouchMove, [&](InputCall& c) { c.finger = finger, c.v = position; });
}
void InputSystem::OnTouchUp(int64_t finger, Vec2 position) {
  impl_->touch.OnTouchUp(finger, position);
  impl_->Note(InputCall::Kind::TouchUp, [&](InputCall& c) { c.finger = finger, c.v = position; });
}
void InputSystem::OnText(std::string_view utf8) {
  impl_->pendingText += utf8;
  impl_->Note(InputCall::Kind::Text, [&](InputCall& c) { c.name = utf8; });
}
void InputSystem::SetScreenSize(Vec2 size) {
  impl_->touch.SetScreenSize(size);
  impl_->Note(InputCall::Kind::ScreenSize, [&](InputCall& c) { c.v = size; });
}

void InputSystem::ReleaseAll() {
  // The named buttons are left to the next Update, which gives them their release edge; scripted
  // holds and forced axes stay.
  impl_->devices.ReleaseAll();
  impl_->touch.CancelAllTouches();
  impl_->Note(InputCall::Kind::ReleaseAll);
}

// `live` lists the names that keep reporting. States are cleared only on the change to blocked; a
// repeated call just replaces the list and is noted, and the next Update applies the new list.
void InputSystem::SetGameInputBlocked(bool blocked, const std::vector<std::string>& live) {
  Impl& m = *impl_;
  if (m.live != live) m.live = live;
  if (blocked && !m.blocked) {
    // At once, and without release edges: the game just stops hearing.
    for (ButtonState& b : m.buttons)
      if (!m.Live(b.name)) b.held = b.wasHeld = false;
    for (AxisState& a : m.axes)
      if (!m.Live(a.name)) a.value = a.raw = 0;
    // Fingers on the joystick or the look pad would snap back on unblock.
    m.touch.CancelAllTouches();
  }
  m.blocked = blocked;
  m.Note(InputCall::Kind::GameInputBlocked, [&](InputCall& c) { c.on = blocked, c.live = live; });
}

bool InputSystem::gameInputBlocked() const { return impl_->blocked; }

// --- scripted source ---

bool InputSystem::Hold(std::string_view button) {
  ButtonState* b = impl_->FindButton(button);
  if (!b) return false;
  b->scriptedHeld = true;
  impl_->Note(InputCall::Kind::Hold, [&](InputCall& c) { c.name = button; });
  return true;
}

bool InputSystem::Release(std::string_view button) {
  ButtonState* b = impl_->FindButton(button);
  if (!b) return false;
  b->scriptedHeld = false;
  impl_->Note(InputCall::Kind::Release, [&](InputCall& c) { c.name = button; });
  return true;
}

bool InputSystem::Tap(std::string_view button) {
  ButtonState* b = impl_->FindButton(button);
  if (!b) return false;
  // Gives one held frame: the press edge in the next Update and the release edge in the one after.
  // On a button that is already held it makes no new edge.
  b->scriptedTap = true;
  impl_->Note(InputCall::Kind::Tap, [&](InputCall& c) { c.name = button; });
  return true;
}

bool InputSystem::SetAxis(std::string_view axis, float value) {
  int i = Lookup(impl_->axisIndex, axis);
  if (i >= 0) {
    AxisState& a = impl_->axes[size_t(i)];
    a.forced = value;
    // Set now as well, so a query before the next Update already gets it.
    a.value = a.raw = value;
  } else if (!impl_->touch.SetAxisOverride(axis, value)) {
    impl_->Report("axis", axis);
    return false;
  }
  impl_->Note(InputCall::Kind::SetAxis, [&](InputCall& c) { c.name = axis, c.value = value; });
  return true;
}

bool InputSystem::ClearAxis(std::string_view axis) {
  int i = Lookup(impl_->axisIndex, axis);
  if (i >= 0) {
    impl_->axes[size_t(i)].forced.reset();
  } else if (!impl_->touch.ClearAxisOverride(axis)) {
    impl_->Report("axis", axis);
    return false;
  }
  impl_->Note(InputCall::Kind::ClearAxis, [&](InputCall& c) { c.name = axis; });
  return true;
}

void InputSystem::ClearScripted() {
  for (ButtonState& b : impl_->buttons) b.scriptedHeld = b.scriptedTap = false;
  for (AxisState& a : impl_->axes) a.forced.reset();
  // These overrides are cleared by name, so a further touch axis is covered only once its name is
  // added to this list.
  for (std::string_view name : {"JSHor", "JSVer", "TPadHor", "TPadVer"}) impl_->touch.ClearAxisOverride(name);
  impl_->Note(InputCall::Kind::ClearScripted);
}

TouchControls& InputSystem::touch() { return impl_->touch; }
const TouchControls& InputSystem::touch() const { return impl_->touch; }

// --- session recording and replay ---

void InputSystem::SetObserver(InputObserver* observer) { impl_->observer = observer; }

// Replays a call through the public method of the same kind, so it takes the same path as a live
// one. Results are dropped: a name unknown to the present config is reported and the replay goes
// on. An unhandled kind does nothing.
void InputSystem::Apply(const InputCall& c) {
  using K = InputCall::Kind;
  switch (c.kind) {
    case K::BeginFrame: return BeginFrame();
    case K::Update: return Update(c.value);
    case K::Key:
      if (c.a >= 0 && c.a < KeyCount()) OnKey(c.a, c.on);
      return;
    case K::MouseButton:
      // Checked before the cast: the enum is one byte wide, so an unchecked 256 would turn into 0,
      // the left button.
      if (c.a >= 0 && c.a < int(MouseButton::Count)) OnMouseButton(MouseButton(c.a), c.on, c.v);
      return;
    case K::MouseMotion: return OnMouseMotion(c.v, c.w);
    case K::MouseMotionDrivesAxes: return SetMouseMotionDrivesAxes(c.on);
    case K::MouseWheel: return OnMouseWheel(c.v);
    case K::PadConnected: return OnPadConnected(c.a);
    case K::PadDisconnected: return OnPadDisconnected(c.a);
    case K::PadButton:
      if (c.b >= 0 && c.b < int(PadButton::Count)) OnPadButton(c.a, PadButton(c.b), c.on);
      return;
    case K::PadAxis:
      if (c.b >= 0 && c.b < int(PadAxis::Count)) OnPadAxis(c.a, PadAxis(c.b), c.value);
      return;
    case K::TouchDown: return OnTouchDown(c.finger, c.v);
    case K::TouchMove: return OnTouchMove(c.finger, c.v);
    case K::TouchUp: return OnTouchUp(c.finger, c.v);
    case K::Text: return OnText(c.name);
    case K::ScreenSize: return SetScreenSize(c.v);
    case K::ReleaseAll: return ReleaseAll();
    case K::GameInputBlocked: return SetGameInputBlocked(c.on, c.live);
    case K::Hold: Hold(c.name); return;
    case K::Release: Release(c.name); return;
    case K::Tap: Tap(c.name); return;
    case K::SetAxis: SetAxis(c.name, c.value); return;
    case K::ClearAxis: ClearAxis(c.name); return;
    case K::ClearScripted: return ClearScripted();
  }
}

}  // namespace engine
