/*
 * Lets actions be rebound over the shipped configuration and keeps the difference saved. Bind,
 * ResetToDefaults and LoadSaved change the input system's overlay; the first two then write it out
 * as text, and LoadSaved parses that text back from the same key. Actions decides which buttons
 * Bind accepts, and Shown formats an action's current bindings.
 */
#include "flow/Bindings.h"

#include "contracts/PrefKeys.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace Bindings {
namespace {

void Save(const engine::InputSystem& input) { PrefKeys::Bindings.Set(engine::ButtonLines(input.overlay())); }

}  // namespace

std::vector<std::string> Actions(const engine::InputSystem& input) {
  std::vector<std::string> out;
  // rfind from position 0 matches only at the start, so a name with "UI " further in stays
  // bindable.
  for (const engine::ButtonConfig& b : input.baseConfig().buttons)
    if (b.name.rfind("UI ", 0) != 0) out.push_back(b.name);
  return out;
}

engine::RebindResult Bind(engine::InputSystem& input, std::string_view action, const engine::Binding& binding) {
  const std::vector<std::string> actions = Actions(input);
  bool known = false;
  for (const std::string& a : actions) known = known || a == action;
  // A name outside the list, a panel key included, is refused before the input system is touched.
  if (!known) {
    engine::RebindResult r;
    r.error = "no action \"" + std::string(action) + "\" to bind";
    return r;
  }
  engine::RebindResult r = input.Rebind(action, binding, actions);
  // A rebind that changed nothing leaves the stored text as it was.
  if (r.changed) Save(input);
  engine::Log::Info("Bindings: " + (r.error.empty() ? r.message : r.error));
  return r;
}

void ResetToDefaults(engine::InputSystem& input) {
  input.ResetBindings();
  Save(input);
  engine::Log::Info("Bindings: every action is back to its shipped keys and buttons");
}

std::string Shown(const engine::InputSystem& input, std::string_view action, size_t fit) {
  const engine::ButtonConfig* b = input.config().FindButton(action);
  if (!b || b->bindings.empty()) return "NONE";
  std::string out;
  size_t shown = 0;
  // The first binding is taken whatever its length. With four bindings, fit 13 gives "P / ESCAPE
  // +2" (1 + 9 characters, 3 kept for the count), while fit 12 gives "P +3".
  for (const engine::Binding& binding : b->bindings) {
    const std::string next = (out.empty() ? "" : " / ") + engine::DisplayName(binding);
    const size_t left = b->bindings.size() - shown - 1;
    // Room for this one, and for the count of the rest if any remain.
    if (!out.empty() && out.size() + next.size() + (left ? 3 : 0) > fit) break;
    out += next;
    ++shown;
  }
  if (shown < b->bindings.size()) out += " +" + std::to_string(b->bindings.size() - shown);
  return out;
}

void LoadSaved(engine::InputSystem& input) {
  engine::PrefStore& prefs = engine::Prefs();
  if (!prefs.HasKey(PrefKeys::Bindings.name)) return;
  const std::string label = "saved \"" + std::string(PrefKeys::Bindings.name) + "\"";
  // Another kind of value reads as this sentinel, which no configuration holds.
  const std::string text = prefs.GetString(PrefKeys::Bindings.name, "\n#not text");
  if (text == "\n#not text") {
    engine::Log::Warning("Settings: " + label + " is not text; the shipped bindings are used");
    return;
  }
  engine::InputConfigResult parsed = engine::ParseInputConfig(text, label);
  if (!parsed.config.axes.empty())
    engine::Log::Warning("Settings: " + label + " names axes, which are not the player's to bind; they are skipped");
  parsed.config.axes.clear();
  // The panels' keys are fixed: a saved line for one is ignored.
  std::erase_if(parsed.config.buttons, [&](const engine::ButtonConfig& b) {
    // A null reason keeps the button; any other text is logged and the button dropped from the
    // overlay.
    const char* why = b.name.rfind("UI ", 0) == 0    ? "is a panel key, which stays fixed"
                      : !input.baseConfig().FindButton(b.name) ? "is no button of the game"
                                                             : nullptr;
    if (why) engine::Log::Warning("Settings: " + label + " binds \"" + b.name + "\", which " + why + "; skipped");
    return why != nullptr;
  });
  // Nothing is saved here, so skipped lines stay in the stored text until Bind or ResetToDefaults
  // writes it again.
  input.SetOverlay(parsed.config);
}

}  // namespace Bindings
