#pragma once
// One call that changed the input system's state, as data: what a session
// recording keeps of the devices and the scripted source, and what a replay
// hands back to InputSystem::Apply in the same order.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct InputCall {
  // The values are written to recordings: append, never renumber.
  enum class Kind : uint8_t {
    BeginFrame = 1,
    Update,                 // value: dt
    Key,                    // a: key index, on: down
    MouseButton,            // a: button, on: down, v: position
    MouseMotion,            // v: delta, w: position
    MouseMotionDrivesAxes,  // on
    MouseWheel,             // v: ticks
    PadConnected,           // a: pad
    PadDisconnected,        // a: pad
    PadButton,              // a: pad, b: button, on: down
    PadAxis,                // a: pad, b: axis, value
    TouchDown,              // finger, v: position
    TouchMove,              // finger, v: position
    TouchUp,                // finger, v: position
    Text,                   // name: the UTF-8 text
    ScreenSize,             // v: size
    ReleaseAll,
    GameInputBlocked,       // on: blocked, live: names kept live
    Hold,                   // name: button
    Release,                // name: button
    Tap,                    // name: button
    SetAxis,                // name: axis, value
    ClearAxis,              // name: axis
    ClearScripted,
    Last = ClearScripted,
  };

  Kind kind = Kind::BeginFrame;
  int a = 0, b = 0;
  bool on = false;
  float value = 0;
  Vec2 v{0}, w{0};
  int64_t finger = 0;
  std::string name;
  std::vector<std::string> live;

  bool operator==(const InputCall&) const = default;
};

// Told of every call that changes the input system's state, after it ran.
class InputObserver {
 public:
  virtual ~InputObserver() = default;
  virtual void OnInputCall(const InputCall& call) = 0;
};

}  // namespace engine
