#pragma once
// The player's key and pad bindings: which named inputs they may rebind,
// rebinding and resetting them, and keeping them in the saved game
// ("Bindings", the input configuration lines of the buttons that differ
// from content/input/input.cfg), laid over the shipped file at start.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputBindings.h"

namespace engine {
class InputSystem;
}

namespace Bindings {

// Every configured button but the panels' own keys ("UI Up"...), which
// stay fixed so the menus can always be worked.
std::vector<std::string> Actions(const engine::InputSystem& input);
// Binds and saves; a control another action had moves (see RebindButton).
engine::RebindResult Bind(engine::InputSystem& input, std::string_view action, const engine::Binding& binding);
void ResetToDefaults(engine::InputSystem& input);
// "SPACE / PAD A" for an action; past `fit` characters the rest is counted
// ("P / ESCAPE +2") so a row's button holds it.
std::string Shown(const engine::InputSystem& input, std::string_view action, size_t fit = std::string::npos);
// At start: the saved bindings over the loaded file. A damaged saved value
// is logged naming the key; its bad lines are skipped, the rest applies.
void LoadSaved(engine::InputSystem& input);

}  // namespace Bindings
