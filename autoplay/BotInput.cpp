/*
 * Remembers which buttons and axis values it has sent and passes on only what changes. Tap goes
 * straight through and leaves no record. The destructor releases whatever is still held, so the
 * input system must outlive this object.
 */
#include "autoplay/BotInput.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

void BotInput::Set(const std::string& button, bool held, float minHold) {
  bool& was = held_[button];
  if (was == held || !input_) return;
  const double now = engine::Time().time;
  // A release refused here is not remembered, so the caller must ask again: with a minHold of
  // 0.25, a press at 10.0 s ignores a release at 10.1 and lets one at 10.3 through.
  if (!held && now - pressedAt_[button] < minHold) return;
  was = held;
  if (held) {
    input_->Hold(button);
    pressedAt_[button] = now;
  } else {
    input_->Release(button);
  }
}

void BotInput::Tap(const std::string& button) {
  if (input_) input_->Tap(button);
}

void BotInput::SetAxis(const std::string& axis, float value) {
  auto it = axes_.find(axis);
  if (it != axes_.end() && it->second == value) return;
  axes_[axis] = value;
  if (!input_) return;
  if (value == 0) input_->ClearAxis(axis);
  else input_->SetAxis(axis, value);
}

void BotInput::Look(float yawDeg, float pitchDeg, float degreesPerUnit) {
  if (degreesPerUnit <= 1e-6f) degreesPerUnit = 1;
  // Below a hundredth of a degree the hand is still.
  auto units = [&](float deg) { return std::fabs(deg) < 0.01f ? 0.0f : deg / degreesPerUnit; };
  SetAxis("Mouse X", units(yawDeg));
  SetAxis("Mouse Y", units(pitchDeg));
}

void BotInput::ReleaseAll() {
  if (!input_) return;
  // Buttons go up at once here, whatever their minimum hold.
  for (auto& [name, held] : held_)
    if (held) input_->Release(name);
  held_.clear();
  for (auto& [name, value] : axes_)
    if (value != 0) input_->ClearAxis(name);
  axes_.clear();
}
