#pragma once
// Raw device state between two frames: what is held now and what went down
// since the frame began, so a press and release inside one frame still
// counts for that frame. Pads are kept per id and read together: any pad's
// button, the largest deflection of any pad's axis.
#include <array>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputNames.h"

namespace engine {

struct DigitalControl {
  bool held = false;
  bool pressedThisFrame = false;

  bool Active() const { return held || pressedThisFrame; }
  void Set(bool down) {
    if (down && !held) pressedThisFrame = true;
    held = down;
  }
};

class InputDevices {
 public:
  InputDevices();

  // Forgets presses and deltas gathered so far; held controls stay held.
  void ClearFrameEvents();
  void ReleaseAll();

  void SetKey(int key, bool down);
  void SetMouseButton(MouseButton button, bool down);
  void AddMouseMotion(Vec2 delta, Vec2 position);
  void AddWheel(Vec2 ticks);
  void ConnectPad(int pad);
  void DisconnectPad(int pad);
  void SetPadButton(int pad, PadButton button, bool down);
  void SetPadAxis(int pad, PadAxis axis, float value);

  // A button-like reading in [0, 1] for digital controls, the signed device
  // value for analogue ones.
  float Value(const Binding& binding) const;
  bool KeyActive(int key) const;
  bool KeyPressedThisFrame(int key) const;
  bool MouseButtonHeld(MouseButton button) const { return mouseButtons_[size_t(button)].held; }
  bool MouseButtonActive(MouseButton button) const { return mouseButtons_[size_t(button)].Active(); }
  // Held, or pressed since the frame began, on any pad.
  bool PadButtonActive(PadButton button) const;
  Vec2 mousePosition() const { return mousePosition_; }
  Vec2 wheel() const { return wheel_; }  // ticks since the frame events were cleared
  int padCount() const { return int(pads_.size()); }

 private:
  struct Pad {
    int id = 0;
    std::array<DigitalControl, size_t(PadButton::Count)> buttons{};
    std::array<float, size_t(PadAxis::Count)> axes{};
  };
  Pad& PadById(int id);

  std::vector<DigitalControl> keys_;
  std::array<DigitalControl, size_t(MouseButton::Count)> mouseButtons_{};
  Vec2 mouseDelta_{0};
  Vec2 wheel_{0};
  Vec2 mousePosition_{0};
  std::vector<Pad> pads_;
};

}  // namespace engine
