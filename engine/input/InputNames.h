#pragma once
// The physical controls a binding can name, device by device, and the text
// form of a binding ("key:lctrl", "mouse:left", "mouse:x", "pad:righttrigger").
// The name tables are our own so the configuration parser and the scripted
// source work without SDL; the SDL backend translates onto them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class MouseButton : uint8_t { Left, Middle, Right, X1, X2, Count };
// Deltas per frame: pointer travel in pixels (screen y grows downward) and
// wheel ticks (positive away from the user / to the right).
enum class MouseAxis : uint8_t { X, Y, Wheel, WheelX, Count };

// The standard game-pad layout (positional: A is the bottom face button).
enum class PadButton : uint8_t {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight, Misc1, Paddle1, Paddle2, Paddle3, Paddle4,
  Touchpad, Count
};
// Sticks in [-1, 1] (y grows downward, as the hardware reports it); triggers
// in [0, 1].
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class InputSource : uint8_t { Key, MouseButton, MouseAxis, PadButton, PadAxis };

struct Binding {
  InputSource source = InputSource::Key;
  uint16_t code = 0;  // key index, or the enum value of the source's control

  bool IsAnalog() const { return source == InputSource::MouseAxis || source == InputSource::PadAxis; }
  bool operator==(const Binding&) const = default;
};

// Keys are numbered by the order of KeyTable.h.
int KeyCount();
std::optional<int> FindKey(std::string_view name);
std::string_view KeyName(int key);

std::optional<MouseButton> FindMouseButton(std::string_view name);
std::optional<MouseAxis> FindMouseAxis(std::string_view name);
std::optional<PadButton> FindPadButton(std::string_view name);
std::optional<PadAxis> FindPadAxis(std::string_view name);
std::string_view ControlName(MouseButton button);
std::string_view ControlName(MouseAxis axis);
std::string_view ControlName(PadButton button);
std::string_view ControlName(PadAxis axis);

// Parses "device:control". On failure returns nothing and, if `error` is
// given, says what was wrong in words that name the offending part.
std::optional<Binding> ParseBinding(std::string_view text, std::string* error = nullptr);
std::string BindingName(const Binding& binding);

}  // namespace engine
