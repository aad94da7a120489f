#pragma once
// On-screen controls for touch screens: a virtual joystick on the left of the
// screen, a touch-pad for looking on the right, and named buttons anywhere.
//
// The joystick's centre is wherever the finger came down; "JSHor"/"JSVer" are
// the finger's offset from there divided by the radius, clamped to the unit
// circle (up is +JSVer). The touch-pad reports how far its finger travelled
// this frame, times a scale ("TPadHor"/"TPadVer", up is +TPadVer). Buttons
// take a touch before the zones do; a finger keeps what it first touched
// until it lifts. All positions are window pixels, origin top-left.
//
// Rendering is not done here: the HUD draws from stick() and buttons().
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/UnknownNames.h"

namespace engine {

class InputSystem;

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;

  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool operator==(const ScreenRect&) const = default;
};

struct TouchSettings {
  float joystickRadius = 96;      // pixels of finger travel for a full deflection
  float touchPadScale = 1;        // "TPadHor" per pixel of finger travel in a frame
  // Zones as fractions of the screen, so they follow the window size.
  ScreenRect joystickZone{0, 0, 0.5f, 1};
  ScreenRect touchPadZone{0.5f, 0, 0.5f, 1};
  Vec2 joystickRest{0.15f, 0.75f};  // where the idle stick is drawn, fraction of the screen
  float opacity = 1;                // the player's choice, times the stick's own shading
};

class TouchControls {
 public:
  // What the HUD draws.
  struct StickView {
    bool active = false;
    Vec2 base{0};  // the centre: the touch-down point, or the rest position when idle
    Vec2 knob{0};  // the finger, held within the radius
    float radius = 0;
  };
  struct ButtonView {
    std::string name;
    ScreenRect rect;
    bool pressed = false;
    bool active = true;
  };

  TouchControls();
  ~TouchControls();

  void SetSettings(const TouchSettings& settings);
  const TouchSettings& settings() const { return settings_; }
  void SetScreenSize(Vec2 size);
  Vec2 screenSize() const { return screen_; }
  ScreenRect JoystickZone() const;
  ScreenRect TouchPadZone() const;

  // --- buttons ---
  // Adding an existing name moves it and keeps its callbacks.
  void AddButton(std::string_view name, ScreenRect rect);
  bool RemoveButton(std::string_view name);
  bool SetButtonRect(std::string_view name, ScreenRect rect);
  // An inactive button ignores touches; deactivating a pressed one releases it.
  bool SetButtonActive(std::string_view name, bool active);
  // onPress and onRelease follow the finger (press when it comes down on the
  // button, release when it lifts, wherever it is then); onTap is called once
  // per touch, right after onPress, for buttons that toggle.
  bool OnPress(std::string_view name, std::function<void()> callback);
  bool OnRelease(std::string_view name, std::function<void()> callback);
  bool OnTap(std::string_view name, std::function<void()> callback);

  // Scripted presses for automation; the callbacks run as for a finger.
  bool Press(std::string_view name);
  bool Release(std::string_view name);
  bool Tap(std::string_view name);

  // --- touches ---
  void OnTouchDown(int64_t finger, Vec2 position);
  void OnTouchMove(int64_t finger, Vec2 position);
  void OnTouchUp(int64_t finger, Vec2 position);
  void CancelAllTouches();  // lifts every finger (focus lost, pause)

  // --- frame ---
  // BeginFrame drops touch-pad travel and press edges gathered since the
  // last Update (input that arrived while no frame ran); Update turns what
  // arrived since into this frame's axes and button edges.
  void BeginFrame();
  void Update(float dt);

  // --- queries ---
  // "JSHor", "JSVer", "TPadHor", "TPadVer"; other names log once and give 0.
  float GetAxis(std::string_view name) const;
  bool HasAxis(std::string_view name) const;
  // Overrides an axis until cleared (automation, tests).
  bool SetAxisOverride(std::string_view name, float value);
  bool ClearAxisOverride(std::string_view name);
  // The on-screen button of that name; where there is none (or as well), the
  // named input of the attached input system, so the game can ask one place.
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  bool HasButton(std::string_view name) const;
  void SetFallback(const InputSystem* input) { fallback_ = input; }

  const StickView& stick() const { return stickView_; }
  const std::vector<ButtonView>& buttons() const { return buttonViews_; }
  int touchCount() const { return int(fingers_.size()); }

 private:
  enum class AxisId { JSHor, JSVer, TPadHor, TPadVer, Count };
  enum class Owner { None, Joystick, TouchPad, Button };
  struct Finger {
    int64_t id = 0;
    Owner owner = Owner::None;
    std::string button;  // when owner is Button
    Vec2 position{0};
  };
  struct Button {
    std::string name;
    ScreenRect rect;
    bool active = true;
    int pressCount = 0;  // fingers and scripted presses on it
    bool pressedThisFrame = false;  // so a press and release between two updates still shows
    bool scriptedTap = false;       // like pressedThisFrame, but survives BeginFrame
    bool held = false, wasHeld = false;  // as of the last Update
    std::function<void()> onPress, onRelease, onTap;
  };

  static std::optional<AxisId> FindAxisId(std::string_view name);
  Button* FindButton(std::string_view name);
  const Button* FindButton(std::string_view name) const;
  Button* ButtonAt(Vec2 position);
  Finger* FindFinger(int64_t id);
  void PressButton(Button& button);
  void ReleaseButton(std::string_view name);
  void LiftFinger(size_t index);
  Vec2 JoystickRestPosition() const;
  void RebuildViews();
  void RefreshViews();
  bool FallbackHas(std::string_view name) const;
  void ReportUnknown(std::string_view kind, std::string_view name) const;

  TouchSettings settings_;
  Vec2 screen_{1280, 720};
  std::vector<Button> buttons_;
  std::vector<Finger> fingers_;
  bool joystickHeld_ = false;
  Vec2 joystickBase_{0};
  Vec2 joystickFingerPos_{0};
  bool padHeld_ = false;
  Vec2 padDelta_{0};  // since BeginFrame
  float axes_[int(AxisId::Count)] = {};
  std::optional<float> overrides_[int(AxisId::Count)];
  StickView stickView_;
  std::vector<ButtonView> buttonViews_;
  const InputSystem* fallback_ = nullptr;
  mutable UnknownNames unknown_;
};

}  // namespace engine
