#pragma once
// Named buttons and axes over keyboard, mouse, game pads, touch and a
// scripted source.
//
// A frame of input, in the app's loop:
//   input.BeginFrame();            // drops stale edges and deltas
//   ...feed device events...       // SdlInput::HandleEvent, or the On* calls
//   input.Update(dt);              // this frame's held/down/up and axis values
//   ...game code queries...
// Everything that arrived between BeginFrame and Update belongs to that
// frame: a key pressed and released in between is held for the frame and
// released on the next. Scripted calls (Hold, Tap, SetAxis) may come at any
// time and apply from the next Update.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputCall.h"
#include "engine/input/InputBindings.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputNames.h"

namespace engine {

class TouchControls;

class InputSystem {
 public:
  // The finger id the mouse's left button drives on a touch platform, so a
  // desktop can try the on-screen controls. Negative, so it cannot clash
  // with a real finger.
  static constexpr int64_t kMouseFinger = -1;

  InputSystem();
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // --- configuration ---
  // Returns false when the file cannot be read (then nothing is bound); a
  // file with bad lines still loads its good ones. Messages go to the log.
  bool LoadConfig(const std::string& path);
  void SetConfig(const InputConfig& config);
  const InputConfig& config() const;
  const std::vector<std::string>& configErrors() const;
  bool HasButton(std::string_view name) const;
  bool HasAxis(std::string_view name) const;  // configured, or an on-screen axis

  // --- frame ---
  void BeginFrame();
  // `dt` is real (unscaled) seconds: smoothing keeps running while the game
  // clock is paused.
  void Update(float dt);

  // --- named queries (an unknown name gives false / 0 and is logged once) ---
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  // Button-driven axes move toward their target; device-driven axes are the
  // device value, dead zone applied, times sensitivity. The on-screen axes
  // ("JSHor"...) answer here too when no configured axis has their name.
  float GetAxis(std::string_view name) const;
  // Button-driven: -1, 0 or 1 (or the trigger's level); device-driven: the
  // same value as GetAxis, for it is never smoothed.
  float GetAxisRaw(std::string_view name) const;

  // Individual keys by configuration name ("backquote"), for text fields.
  bool GetKey(std::string_view keyName) const;
  bool GetKeyDown(std::string_view keyName) const;
  // UTF-8 text typed this frame.
  const std::string& text() const;
  Vec2 mousePosition() const;
  // Wheel ticks this frame (y positive away from the user), blocked or not.
  Vec2 mouseWheel() const;
  int padCount() const;

  // --- device-neutral events ---
  bool OnKey(std::string_view keyName, bool down);  // false for an unknown name
  void OnKey(int key, bool down);
  void OnMouseButton(MouseButton button, bool down, Vec2 position);
  void OnMouseMotion(Vec2 delta, Vec2 position);
  // While off, mouse motion moves the pointer only: the mouse axes read 0.
  // The app turns it off when the mouse is a pointer (pause, console, ads),
  // so steering the pointer to a button does not also turn the view.
  void SetMouseMotionDrivesAxes(bool on);
  void OnMouseWheel(Vec2 ticks);
  void OnPadConnected(int pad);
  void OnPadDisconnected(int pad);
  void OnPadButton(int pad, PadButton button, bool down);
  bool OnPadButton(int pad, std::string_view buttonName, bool down);
  void OnPadAxis(int pad, PadAxis axis, float value);  // sticks [-1, 1], triggers [0, 1]
  bool OnPadAxis(int pad, std::string_view axisName, float value);
  void OnTouchDown(int64_t finger, Vec2 position);
  void OnTouchMove(int64_t finger, Vec2 position);
  void OnTouchUp(int64_t finger, Vec2 position);
  void OnText(std::string_view utf8);
  void SetScreenSize(Vec2 size);
  // Everything lets go (the window lost focus and will not see the key-ups).
  void ReleaseAll();

  // While the game's input is blocked (the console is open, a panel covers
  // play), every named button reads released and every axis 0 from the
  // next Update on, whatever the devices or scripts say, except the names
  // kept live (the console key, the pause key). Keys by name, typed text
  // and the pointer position still report: the console and panels use them.
  void SetGameInputBlocked(bool blocked, const std::vector<std::string>& live = {});
  bool gameInputBlocked() const;

  // --- scripted source (console, automation, tests) ---
  // Hold/Release/Tap take button names; Tap is down on the next Update and
  // up on the one after. SetAxis pins an axis (configured or on-screen) to a
  // value until ClearAxis. Each returns false, logged, for an unknown name.
  bool Hold(std::string_view button);
  bool Release(std::string_view button);
  bool Tap(std::string_view button);
  bool SetAxis(std::string_view axis, float value);
  bool ClearAxis(std::string_view axis);
  void ClearScripted();

  TouchControls& touch();
  const TouchControls& touch() const;

  // --- session recording and replay ---
  // The observer hears every state-changing call above (BeginFrame and
  // Update included) after it ran; null stops it. Calls another call makes
  // on the way (OnKey by name) are heard once.
  void SetObserver(InputObserver* observer);
  // Makes the call an observer heard, with the same effect.
  void Apply(const InputCall& call);

  // --- the player's own bindings ---
  // The configuration loaded from the file stays the base; an overlay
  // replaces the bindings of the buttons it names (unknown names are
  // skipped, logged). config() is the base with the overlay laid over it.
  const InputConfig& baseConfig() const;
  const InputConfig& overlay() const;
  void SetOverlay(const InputConfig& overlay);
  // Binds `binding` to `button` among `peers` (see RebindButton in
  // InputBindings.h) and keeps the result in the overlay.
  RebindResult Rebind(std::string_view button, const Binding& binding, const std::vector<std::string>& peers);
  void ResetBindings();  // back to the base: the overlay is emptied
  // The first key, mouse button or pad button that went down in the last
  // Update, blocked or not: what "press the new key" waits for.
  std::optional<Binding> pressedControl() const;

  // --- vibration ---
  // Shakes the game pads at `strength` (0..1) for `seconds`. The window's
  // backend hands it to the pads; headless runs only count it.
  void Rumble(float strength, float seconds);
  using RumbleHandler = std::function<void(float strength, float seconds)>;
  void SetRumbleHandler(RumbleHandler handler);
  int rumbleCount() const;
  float lastRumbleStrength() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
