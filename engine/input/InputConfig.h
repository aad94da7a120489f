#pragma once
// The input configuration: named buttons and axes and the physical controls
// bound to them. Text form, one statement per line, '#' starts a comment:
//
//   button "Fire" = mouse:left, key:lctrl, pad:rightshoulder
//   button "Help" = none
//   axis "Horizontal" positive=key:d,key:right negative=key:a gravity=3 sensitivity=3 snap
//   axis "Mouse X" source=mouse:x sensitivity=0.1
//   axis "Xbox R Trigger" source=pad:righttrigger deadzone=0.05
//
// A button is held while any of its bindings is; a pad axis bound to a button
// counts as held from 0.5 up. An axis is either driven by buttons (positive=
// and negative=, smoothed toward -1/0/1) or passes device values through
// (source=, scaled by sensitivity). Repeating a name adds bindings to a button
// and an alternative to an axis (the one with the larger value wins).
// A line with a mistake is reported with file and line and skipped.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputNames.h"

namespace engine {

struct ButtonConfig {
  std::string name;
  std::vector<Binding> bindings;
};

struct AxisConfig {
  std::string name;
  // Button-driven: the axis seeks +1 while a positive binding is held, -1 for
  // a negative one, 0 for none or both.
  std::vector<Binding> positive;
  std::vector<Binding> negative;
  // Device-driven: the value of the source with the larger magnitude.
  std::vector<Binding> sources;
  float gravity = 3;       // units per second back to 0 when released; 0 = at once
  float sensitivity = 3;   // button-driven: units per second toward the target (0 = at once);
                           // device-driven: multiplier of the device value
  float deadzone = 0.001f; // device values smaller than this count as 0
  bool snap = false;       // reversing direction starts from 0 instead of sliding through it
  bool invert = false;

  bool IsDeviceDriven() const { return !sources.empty(); }
};

struct InputConfig {
  std::vector<ButtonConfig> buttons;
  std::vector<AxisConfig> axes;  // an axis name may repeat: alternatives

  const ButtonConfig* FindButton(std::string_view name) const;
  const AxisConfig* FindAxis(std::string_view name) const;  // the first alternative
};

struct InputConfigResult {
  InputConfig config;
  std::vector<std::string> errors;  // "file:line: message", each also logged
  bool fileRead = true;
};

// `fileName` only labels the messages.
InputConfigResult ParseInputConfig(std::string_view text, std::string_view fileName);
// A missing or unreadable file gives an empty configuration and one error.
InputConfigResult LoadInputConfig(const std::string& path);

}  // namespace engine
