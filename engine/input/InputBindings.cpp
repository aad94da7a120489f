/*
 * Edits and describes the player's button bindings. RebindButton changes a configuration in place,
 * Difference extracts the buttons that depart from a base, ButtonLines writes them as text, and
 * LayOver puts such an overlay back on a base. Buttons are matched by exact name throughout, and a
 * button's binding list is replaced whole, not merged. DisplayName serves the messages for the
 * player, while ButtonLines keeps the configuration's own names.
 */
#include "engine/input/InputBindings.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace engine {
namespace {

bool IsPad(const Binding& b) { return b.source == InputSource::PadButton || b.source == InputSource::PadAxis; }

std::string Upper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values other than EOF, so the char goes through unsigned
  // char first.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The pointer refers into config.buttons and holds until a button is added or removed; changing a
// button's bindings leaves it valid.
ButtonConfig* Find(InputConfig& config, std::string_view name) {
  for (ButtonConfig& b : config.buttons)
    if (b.name == name) return &b;
  return nullptr;
}

bool Has(const ButtonConfig& b, const Binding& binding) {
  return std::find(b.bindings.begin(), b.bindings.end(), binding) != b.bindings.end();
}

// Short names the player knows, where the configuration's would not fit a row.
std::string_view Short(std::string_view control) {
  static constexpr std::pair<std::string_view, std::string_view> kShort[] = {
      {"leftshoulder", "LB"}, {"rightshoulder", "RB"}, {"leftstick", "LS"}, {"rightstick", "RS"},
      {"lefttrigger", "LT"}, {"righttrigger", "RT"}, {"dpup", "D-PAD UP"}, {"dpdown", "D-PAD DOWN"},
      {"dpleft", "D-PAD LEFT"}, {"dpright", "D-PAD RIGHT"}, {"leftbracket", "["}, {"rightbracket", "]"},
      {"backslash", "\\"}, {"backquote", "`"}, {"lshift", "L SHIFT"}, {"rshift", "R SHIFT"},
      {"lctrl", "L CTRL"}, {"rctrl", "R CTRL"}, {"lalt", "L ALT"}, {"ralt", "R ALT"}, {"return", "ENTER"},
      {"kp_enter", "KEYPAD ENTER"}, {"ac_back", "BACK KEY"}, {"backspace", "BACKSPACE"}};
  for (const auto& [name, shown] : kShort)
    if (name == control) return shown;
  return control;
}

}  // namespace

bool SameSlot(const Binding& a, const Binding& b) { return IsPad(a) == IsPad(b); }

std::string DisplayName(const Binding& binding) {
  const std::string name = BindingName(binding);
  const size_t colon = name.find(':');
  // Short matches the configuration's lower-case names, so it must run before Upper. Its result
  // may view the temporary substring, which Upper copies before the expression ends. A pad button
  // whose name ends in ":leftshoulder" reads "PAD LB".
  const std::string control = Upper(Short(colon == std::string::npos ? name : name.substr(colon + 1)));
  switch (binding.source) {
    case InputSource::Key: return control;
    case InputSource::MouseButton:
    case InputSource::MouseAxis: return "MOUSE " + control;
    case InputSource::PadButton:
    case InputSource::PadAxis: return "PAD " + control;
  }
  return control;
}

InputConfig LayOver(const InputConfig& base, const InputConfig& overlay, std::vector<std::string>* errors) {
  InputConfig out = base;
  for (const ButtonConfig& b : overlay.buttons) {
    if (ButtonConfig* target = Find(out, b.name)) {
      // An empty list is copied too, so an overlay can leave a button with no binding at all.
      target->bindings = b.bindings;
    } else if (errors) {
      errors->push_back("no button \"" + b.name + "\" to bind; its saved binding is skipped");
    }
  }
  return out;
}

InputConfig Difference(const InputConfig& config, const InputConfig& base) {
  InputConfig out;
  for (const ButtonConfig& b : config.buttons) {
    const ButtonConfig* original = base.FindButton(b.name);
    // The order of the bindings counts: the same ones in another sequence are a difference.
    // Buttons the base lacks are kept as well, though LayOver onto that base would skip them.
    if (!original || original->bindings != b.bindings) out.buttons.push_back(b);
  }
  return out;
}

std::string ButtonLines(const InputConfig& overlay) {
  std::string text;
  for (const ButtonConfig& b : overlay.buttons) {
    text += "button \"" + b.name + "\" = ";
    if (b.bindings.empty()) text += "none";
    for (size_t i = 0; i < b.bindings.size(); ++i) text += (i ? ", " : "") + BindingName(b.bindings[i]);
    text += "\n";
  }
  return text;
}

RebindResult RebindButton(InputConfig& config, std::string_view button, const Binding& binding,
                          const std::vector<std::string>& peers) {
  RebindResult r;
  ButtonConfig* target = Find(config, button);
  if (!target) {
    r.error = "no button \"" + std::string(button) + "\"";
    return r;
  }
  if (binding.source == InputSource::MouseAxis) {
    r.error = DisplayName(binding) + " is a mouse movement and cannot be a button";
    return r;
  }
  const std::string name = Upper(target->name);
  // Neither an error nor a change: changed stays false, error stays empty and only the message is
  // set.
  if (Has(*target, binding)) {
    r.message = name + " already uses " + DisplayName(binding);
    return r;
  }
  auto old = std::find_if(target->bindings.begin(), target->bindings.end(),
                          [&](const Binding& b) { return SameSlot(b, binding); });
  // A copy, because the peers need the old control's value and the list entry is overwritten at
  // the end. It stays empty when the button has nothing in that slot.
  std::optional<Binding> replaced;
  if (old != target->bindings.end()) replaced = *old;
  for (const std::string& peer : peers) {
    ButtonConfig* other = peer == target->name ? nullptr : Find(config, peer);
    // Only peers lose the control; an action outside the list keeps it, and a peer name without a
    // button is passed over.
    if (!other || !Has(*other, binding)) continue;
    auto it = std::find(other->bindings.begin(), other->bindings.end(), binding);
    // With Jump on Space and Fire on F, binding F to Jump gives Fire Space. If Fire already has
    // Space, its F is just removed, which avoids a duplicate. If Jump had only a pad binding,
    // there is nothing to hand over and Fire loses F.
    if (replaced && !Has(*other, *replaced)) {
      *it = *replaced;
    } else {
      other->bindings.erase(it);
    }
    // The result and its message name the first peer that held the control, even when several did.
    if (r.displacedFrom.empty()) {
      r.displacedFrom = other->name;
      if (replaced && Has(*other, *replaced)) r.handedOver = replaced;
    }
  }
  if (replaced) {
    *std::find(target->bindings.begin(), target->bindings.end(), *replaced) = binding;
  } else {
    // The slot was empty, so the binding is added and those of the other slot stay as they are.
    target->bindings.push_back(binding);
  }
  r.changed = true;
  r.message = name + " now uses " + DisplayName(binding);
  if (!r.displacedFrom.empty()) {
    const std::string from = Upper(r.displacedFrom);
    r.message = DisplayName(binding) + " moved from " + from + " to " + name + "; " + from +
                (r.handedOver ? " now uses " + DisplayName(*r.handedOver) : " has no other key for it");
  }
  return r;
}

}  // namespace engine
