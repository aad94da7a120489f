/*
 * Holds the raw state of keys, mouse and pads and answers for a binding with one float. Events
 * change the state through the Set, Add and Connect methods at any moment of a frame. The owner
 * has to read first and call ClearFrameEvents after, since that drops the presses, mouse travel
 * and wheel ticks gathered for the frame, while held controls and pad axes last.
 */
#include "engine/input/InputDevices.h"

#include <algorithm>
#include <cmath>

namespace engine {

// One entry per key of the name table, so the key index in a Binding is also the index here; the
// range checks below rest on this size.
InputDevices::InputDevices() : keys_(size_t(KeyCount())) {}

void InputDevices::ClearFrameEvents() {
  for (DigitalControl& k : keys_) k.pressedThisFrame = false;
  for (DigitalControl& b : mouseButtons_) b.pressedThisFrame = false;
  for (Pad& pad : pads_) {
    for (DigitalControl& b : pad.buttons) b.pressedThisFrame = false;
  }
  mouseDelta_ = Vec2(0);
  wheel_ = Vec2(0);
}

// Clears `held` directly and leaves pressedThisFrame, so a press made in this frame still counts
// until ClearFrameEvents. Pads stay connected.
void InputDevices::ReleaseAll() {
  for (DigitalControl& k : keys_) k.held = false;
  for (DigitalControl& b : mouseButtons_) b.held = false;
  for (Pad& pad : pads_) {
    for (DigitalControl& b : pad.buttons) b.held = false;
    pad.axes.fill(0);
  }
}

void InputDevices::SetKey(int key, bool down) {
  if (key >= 0 && key < int(keys_.size())) keys_[size_t(key)].Set(down);
}

void InputDevices::SetMouseButton(MouseButton button, bool down) {
  if (button < MouseButton::Count) mouseButtons_[size_t(button)].Set(down);
}

void InputDevices::AddMouseMotion(Vec2 delta, Vec2 position) {
  mouseDelta_ += delta;
  mousePosition_ = position;
}

void InputDevices::AddWheel(Vec2 ticks) { wheel_ += ticks; }

// Finds the pad or adds it, so an event from an id that was not announced creates its pad. Use the
// reference before `pads_` changes again.
InputDevices::Pad& InputDevices::PadById(int id) {
  for (Pad& pad : pads_) {
    if (pad.id == id) return pad;
  }
  Pad& pad = pads_.emplace_back();
  pad.id = id;
  return pad;
}

void InputDevices::ConnectPad(int pad) { PadById(pad); }

// Dropping the entry also drops its held buttons and axis values, so nothing stays down after the
// pad is gone.
void InputDevices::DisconnectPad(int pad) {
  std::erase_if(pads_, [pad](const Pad& p) { return p.id == pad; });
}

void InputDevices::SetPadButton(int pad, PadButton button, bool down) {
  if (button < PadButton::Count) PadById(pad).buttons[size_t(button)].Set(down);
}

void InputDevices::SetPadAxis(int pad, PadAxis axis, float value) {
  if (axis < PadAxis::Count) PadById(pad).axes[size_t(axis)] = value;
}

bool InputDevices::KeyActive(int key) const {
  return key >= 0 && key < int(keys_.size()) && keys_[size_t(key)].Active();
}

bool InputDevices::KeyPressedThisFrame(int key) const {
  return key >= 0 && key < int(keys_.size()) && keys_[size_t(key)].pressedThisFrame;
}

float InputDevices::Value(const Binding& binding) const {
  switch (binding.source) {
    case InputSource::Key:
      return KeyActive(binding.code) ? 1.0f : 0.0f;
    case InputSource::MouseButton:
      return binding.code < mouseButtons_.size() && mouseButtons_[binding.code].Active() ? 1.0f : 0.0f;
    case InputSource::MouseAxis:
      switch (MouseAxis(binding.code)) {
        case MouseAxis::X: return mouseDelta_.x;
        case MouseAxis::Y: return mouseDelta_.y;
        case MouseAxis::Wheel: return wheel_.y;
        case MouseAxis::WheelX: return wheel_.x;
        default: return 0;
      }
    case InputSource::PadButton:
      for (const Pad& pad : pads_) {
        if (binding.code < pad.buttons.size() && pad.buttons[binding.code].Active()) return 1;
      }
      return 0;
    // Magnitudes are compared but the sign is kept: pads at 0.5 and -0.8 give -0.8. On a tie the
    // first pad wins.
    case InputSource::PadAxis: {
      float best = 0;
      for (const Pad& pad : pads_) {
        if (binding.code >= pad.axes.size()) continue;
        float v = pad.axes[binding.code];
        if (std::fabs(v) > std::fabs(best)) best = v;
      }
      return best;
    }
  }
  return 0;
}

// There is no range check here: `button` must be below PadButton::Count.
bool InputDevices::PadButtonActive(PadButton button) const {
  for (const Pad& p : pads_)
    if (p.buttons[size_t(button)].Active()) return true;
  return false;
}

}  // namespace engine
