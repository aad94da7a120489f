#pragma once
// How a button that can be held or tapped switches a state (the sights, the
// run): held only while pressed, toggled by each press, or both (a quick tap
// toggles, a long press holds). The mode comes down to one number, the press
// length that still counts as a tap.
#include <string_view>

enum class PressMode { Hold = 0, Toggle = 1, Both = 2 };

// The player's saved choice ("Hold", "Toggle", "Both"); anything else is Both.
constexpr PressMode PressModeNamed(std::string_view name) {
  if (name == "Hold") return PressMode::Hold;
  if (name == "Toggle") return PressMode::Toggle;
  return PressMode::Both;
}

// Longest press, in seconds, that counts as a tap. A hold-only button has
// none; a toggle-only button treats every press as a tap.
constexpr float TapLimit(PressMode mode) {
  constexpr float kByMode[] = {0, 999, 0.4f};
  const int i = int(mode);
  return i >= 0 && i < 3 ? kByMode[i] : kByMode[int(PressMode::Both)];
}
