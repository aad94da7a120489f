/*
 * Turns SDL events into the device-neutral calls of InputSystem. Start brings up SDL's controller
 * support, installs the rumble handler and opens the pads already attached; HandleEvent then takes
 * one event at a time and opens or closes pads as they come and go. Open pads sit in a map that
 * event handling, rumble and the destructor share. The InputSystem is held by reference and must
 * outlive this object, whose destructor still calls it after a successful Start.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyTable.h"
#include "engine/input/TouchControls.h"

namespace engine {
namespace {

// Both tables list the same keys in the same order, so the position in one is
// the key index in the other.
#define LONGSHOT_SDL_KEYCODE(sdlSuffix) SDLK_##sdlSuffix,
constexpr SDL_Keycode kSdlKeycodes[] = {LONGSHOT_KEY_TABLE(LONGSHOT_SDL_KEYCODE)};
#undef LONGSHOT_SDL_KEYCODE

// Built on the first call and kept. Indices follow the key table: a is 0, z is 25, the digits take
// 26 to 35 and RETURN is 36.
const std::unordered_map<SDL_Keycode, int>& KeyIndexByKeycode() {
  static const auto table = [] {
    std::unordered_map<SDL_Keycode, int> map;
    for (size_t i = 0; i < std::size(kSdlKeycodes); ++i) map.emplace(kSdlKeycodes[i], int(i));
    return map;
  }();
  return table;
}

// SDL's controller enums follow the same standard layout as ours.
static_assert(int(PadButton::A) == SDL_CONTROLLER_BUTTON_A);
static_assert(int(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(int(PadButton::Touchpad) == SDL_CONTROLLER_BUTTON_TOUCHPAD);
// The casts in HandleEvent rely on these matches; a differing count stops the build instead of
// shifting buttons at run time.
static_assert(int(PadButton::Count) == SDL_CONTROLLER_BUTTON_MAX);
static_assert(int(PadAxis::LeftX) == SDL_CONTROLLER_AXIS_LEFTX);
static_assert(int(PadAxis::LeftTrigger) == SDL_CONTROLLER_AXIS_TRIGGERLEFT);
static_assert(int(PadAxis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
static_assert(int(PadAxis::Count) == SDL_CONTROLLER_AXIS_MAX);

std::optional<MouseButton> ToMouseButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_X1: return MouseButton::X1;
    case SDL_BUTTON_X2: return MouseButton::X2;
    default: return std::nullopt;
  }
}

// The negative end of Sint16 reaches one step further: -32768 / 32767 is just below -1, so the
// clamp brings it back to -1. Triggers are cut at 0 to stay in [0, 1].
float PadAxisValue(Uint8 axis, Sint16 value) {
  float v = std::clamp(float(value) / 32767.0f, -1.0f, 1.0f);
  bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  return trigger ? std::max(v, 0.0f) : v;
}

}  // namespace

struct SdlInput::Impl {
  InputSystem& input;
  bool started = false;
  // Keyed by instance id, which stays with a pad while it is attached; a device index can shift
  // when another pad leaves. The map owns the open handles.
  std::unordered_map<SDL_JoystickID, SDL_GameController*> pads;

  explicit Impl(InputSystem& in) : input(in) {}

  // Takes a device index, not an instance id. A pad attached at start-up can be met twice, in
  // Start's loop and again as an added event; the lookup keeps it from being opened and announced
  // a second time.
  void OpenPad(int deviceIndex) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || pads.count(id)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
      Log::Warning(std::string("Input: cannot open game pad: ") + SDL_GetError());
      return;
    }
    pads.emplace(id, pad);
    input.OnPadConnected(int(id));
    const char* name = SDL_GameControllerName(pad);
    Log::Info(std::string("Input: game pad connected: ") + (name ? name : "unnamed"));
  }

  // Takes an instance id, unlike OpenPad. A pad that never opened is not in the map and is
  // ignored, so each disconnect reported here follows a connect.
  void ClosePad(SDL_JoystickID id) {
    auto it = pads.find(id);
    if (it == pads.end()) return;
    SDL_GameControllerClose(it->second);
    pads.erase(it);
    input.OnPadDisconnected(int(id));
    Log::Info("Input: game pad disconnected");
  }

  // Fingers come in [0, 1] of the window; the touch controls work in pixels.
  Vec2 FingerPosition(const SDL_TouchFingerEvent& finger) const {
    // Used only when the event's window is not found or has no area. In a 1920 by 1080 window a
    // finger at (0.25, 0.5) lands on (480, 540).
    Vec2 size = input.touch().screenSize();
    if (SDL_Window* window = SDL_GetWindowFromID(finger.windowID)) {
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      if (w > 0 && h > 0) size = Vec2(float(w), float(h));
    }
    return Vec2(finger.x, finger.y) * size;
  }

  // Returns false even for the events it acts on, so the caller can still treat them as its own.
  bool HandleWindow(const SDL_WindowEvent& window) {
    if (window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      input.SetScreenSize(Vec2(float(window.data1), float(window.data2)));
    } else if (window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      input.ReleaseAll();
    }
    return false;
  }
};

SdlInput::SdlInput(InputSystem& input) : impl_(std::make_unique<Impl>(input)) {}

// The handler goes first, because it captures this object and walks the pads. Pads are closed
// while the subsystem is still up, and the quit runs only if Start's init succeeded, to keep SDL's
// count balanced.
SdlInput::~SdlInput() {
  if (impl_->started) impl_->input.SetRumbleHandler(nullptr);
  for (auto& [id, pad] : impl_->pads) SDL_GameControllerClose(pad);
  if (impl_->started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A second call after success does nothing. After a failure it may be tried again, and HandleEvent
// still passes on keyboard, mouse and touch.
bool SdlInput::Start() {
  if (impl_->started) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("Input: no game pad support: ") + SDL_GetError());
    return false;
  }
  impl_->started = true;
  // Every open pad shakes; one without a motor says no, which is fine.
  impl_->input.SetRumbleHandler([this](float strength, float seconds) {
    // Both motors get the same level: a strength of 0.5 becomes 32767 after truncation. Time is
    // capped at 5 seconds, or 5000 ms.
    const auto level = Uint16(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
    const auto ms = Uint32(std::clamp(seconds, 0.0f, 5.0f) * 1000);
    for (auto& [id, pad] : impl_->pads) SDL_GameControllerRumble(pad, level, level, ms);
  });
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i)) impl_->OpenPad(i);
  }
  return true;
}

// True means the event is of a kind handled here, even if it was dropped, such as a key repeat or
// a key missing from the table.
bool SdlInput::HandleEvent(const SDL_Event& event) {
  InputSystem& input = impl_->input;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key is already down; its repeats are not new presses.
      if (event.key.repeat) return true;
      const auto& keys = KeyIndexByKeycode();
      // Looked up by keycode, which follows the keyboard layout, not by the key's physical
      // position.
      auto it = keys.find(event.key.keysym.sym);
      if (it != keys.end()) input.OnKey(it->second, event.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_TEXTINPUT:
      input.OnText(event.text.text);
      return true;
    case SDL_MOUSEMOTION:
      // Touches also arrive as fingers; their mouse echo would count twice.
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
      input.OnMouseMotion(Vec2(float(event.motion.xrel), float(event.motion.yrel)),
                          Vec2(float(event.motion.x), float(event.motion.y)));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return true;
      if (auto button = ToMouseButton(event.button.button)) {
        input.OnMouseButton(*button, event.type == SDL_MOUSEBUTTONDOWN,
                            Vec2(float(event.button.x), float(event.button.y)));
      }
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return true;
      // SDL reports reversed values under flipped scrolling; multiplying by -1 restores the usual
      // sign, so -2 becomes 2.
      float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.OnMouseWheel(Vec2(event.wheel.preciseX, event.wheel.preciseY) * flip);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device SDL puts the device index in this field; for a removed one, the
      // instance id. The two must not be swapped.
      impl_->OpenPad(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      impl_->ClosePad(SDL_JoystickID(event.cdevice.which));
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // The range check keeps the cast inside PadButton. The pad number passed on is the instance
      // id that OnPadConnected was given.
      if (event.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
        input.OnPadButton(int(event.cbutton.which), PadButton(event.cbutton.button),
                          event.type == SDL_CONTROLLERBUTTONDOWN);
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.axis < SDL_CONTROLLER_AXIS_MAX) {
        input.OnPadAxis(int(event.caxis.which), PadAxis(event.caxis.axis),
                        PadAxisValue(event.caxis.axis, event.caxis.value));
      }
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Fingers SDL makes up from the mouse; the mouse already drives touch.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
      Vec2 position = impl_->FingerPosition(event.tfinger);
      int64_t finger = int64_t(event.tfinger.fingerId);
      if (event.type == SDL_FINGERDOWN) input.OnTouchDown(finger, position);
      else if (event.type == SDL_FINGERMOTION) input.OnTouchMove(finger, position);
      else input.OnTouchUp(finger, position);
      return true;
    }
    case SDL_WINDOWEVENT:
      return impl_->HandleWindow(event.window);
    default:
      return false;
  }
}

// Only direct devices count, meaning screens touched where the picture is; a laptop's trackpad is
// indirect and does not make this true.
bool SdlTouchScreenPresent() {
  for (int i = 0; i < SDL_GetNumTouchDevices(); ++i) {
    if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
  }
  return false;
}

}  // namespace engine
