#pragma once
// The player's own bindings over the shipped configuration: an overlay of
// buttons whose bindings replace the base's, and rebinding that never
// leaves one control on two actions. A button has two slots: keyboard and
// mouse, and the game pad. A new key takes the place of the button's first
// key or mouse button, a pad button that of its first pad binding; an
// action that held the new control before gets the replaced one instead
// (a swap), or loses it when there was none.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputConfig.h"

namespace engine {

struct RebindResult {
  bool changed = false;
  std::string error;                  // set when nothing could be bound
  std::string displacedFrom;          // the action that had the control before
  std::optional<Binding> handedOver;  // what that action got in its place
  std::string message;                // one line for the player
};

// Keyboard and mouse buttons share a slot; pad buttons and axes the other.
bool SameSlot(const Binding& a, const Binding& b);
// "SPACE", "MOUSE LEFT", "PAD A": a binding as a player reads it.
std::string DisplayName(const Binding& binding);

// The base with each overlay button's bindings in place of the base's.
// Overlay buttons the base lacks are skipped with a message in `errors`.
InputConfig LayOver(const InputConfig& base, const InputConfig& overlay, std::vector<std::string>* errors = nullptr);
// The buttons of `config` whose bindings differ from the base's.
InputConfig Difference(const InputConfig& config, const InputConfig& base);
// Configuration text of the overlay's buttons, one button line each; a
// button left without bindings is written "= none". ParseInputConfig reads it.
std::string ButtonLines(const InputConfig& overlay);

// Binds `binding` to `button`; `peers` are the actions among which a
// control must stay unique (others, such as the panels' keys, may share it).
RebindResult RebindButton(InputConfig& config, std::string_view button, const Binding& binding,
                          const std::vector<std::string>& peers);

}  // namespace engine
