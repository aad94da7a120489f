/*
 * Translates between control names in text and the numeric codes of a Binding, in both directions.
 * A name's position in its table is its code: keys come from KeyTable.h, in lower case and with a
 * hash index, while mouse and pad names are fixed arrays in enum order. ParseBinding picks the
 * table from the part before the colon, and BindingName goes back the same way. The tables do not
 * change once built, so lookups share no changing state.
 */
#include "engine/input/InputNames.h"

#include <array>
#include <cctype>
#include <unordered_map>
#include <vector>

#include "engine/input/KeyTable.h"

namespace engine {
namespace {

// Turns each table entry into a string literal; the order of the table becomes the key index.
#define LONGSHOT_KEY_STRING(sdlSuffix) #sdlSuffix,
constexpr const char* kKeySuffixes[] = {LONGSHOT_KEY_TABLE(LONGSHOT_KEY_STRING)};
#undef LONGSHOT_KEY_STRING

// A name's position must equal its enum value: "right" stands third, and MouseButton::Right is 2.
// Leaving out the last entry would still compile and give an empty name; the same holds for the
// three arrays below.
constexpr std::array<std::string_view, size_t(MouseButton::Count)> kMouseButtons = {
    "left", "middle", "right", "x1", "x2"};
constexpr std::array<std::string_view, size_t(MouseAxis::Count)> kMouseAxes = {
    "x", "y", "wheel", "wheelx"};
constexpr std::array<std::string_view, size_t(PadButton::Count)> kPadButtons = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
    "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright",
    "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"};
constexpr std::array<std::string_view, size_t(PadAxis::Count)> kPadAxes = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

// `byName` holds views into `names`, so a copy of this struct would point into the strings of the
// original; Keys() therefore hands out a reference to a single object.
struct KeyNames {
  std::vector<std::string> names;
  std::unordered_map<std::string_view, int> byName;

  KeyNames() {
    names.reserve(std::size(kKeySuffixes));
    for (const char* suffix : kKeySuffixes) {
      std::string name(suffix);
      for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
      names.push_back(std::move(name));
    }
    // Views into `names`, which no longer grows.
    for (size_t i = 0; i < names.size(); ++i) byName.emplace(names[i], int(i));
  }
};

// Built on first use, so it is ready even for a call made during static initialisation.
const KeyNames& Keys() {
  static const KeyNames keys;
  return keys;
}

template <class Enum, size_t N>
std::optional<Enum> FindIn(const std::array<std::string_view, N>& table, std::string_view name) {
  for (size_t i = 0; i < N; ++i) {
    if (table[i] == name) return Enum(i);
  }
  return std::nullopt;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

int KeyCount() { return int(Keys().names.size()); }

// Case matters: the stored names are in lower case, so a name with a capital letter is not found.
std::optional<int> FindKey(std::string_view name) {
  const auto& byName = Keys().byName;
  auto it = byName.find(name);
  if (it == byName.end()) return std::nullopt;
  return it->second;
}

std::string_view KeyName(int key) {
  const auto& names = Keys().names;
  if (key < 0 || key >= int(names.size())) return {};
  return names[size_t(key)];
}

std::optional<MouseButton> FindMouseButton(std::string_view name) { return FindIn<MouseButton>(kMouseButtons, name); }
std::optional<MouseAxis> FindMouseAxis(std::string_view name) { return FindIn<MouseAxis>(kMouseAxes, name); }
std::optional<PadButton> FindPadButton(std::string_view name) { return FindIn<PadButton>(kPadButtons, name); }
std::optional<PadAxis> FindPadAxis(std::string_view name) { return FindIn<PadAxis>(kPadAxes, name); }
// No range check here or in the three overloads below: the value must be below Count.
std::string_view ControlName(MouseButton button) { return kMouseButtons[size_t(button)]; }
std::string_view ControlName(MouseAxis axis) { return kMouseAxes[size_t(axis)]; }
std::string_view ControlName(PadButton button) { return kPadButtons[size_t(button)]; }
std::string_view ControlName(PadAxis axis) { return kPadAxes[size_t(axis)]; }

// Takes the text apart at the first colon: "mouse:left" gives device "mouse" and control "left",
// code 0. Blanks are not trimmed, so "key: a" looks for a key named " a". `*error` is written only
// on failure.
std::optional<Binding> ParseBinding(std::string_view text, std::string* error) {
  auto fail = [&](std::string message) -> std::optional<Binding> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    return fail("binding " + Quoted(text) + " needs a device: key:, mouse: or pad:");
  }
  std::string_view device = text.substr(0, colon);
  std::string_view control = text.substr(colon + 1);
  if (device == "key") {
    if (auto key = FindKey(control)) return Binding{InputSource::Key, uint16_t(*key)};
    return fail("unknown key name " + Quoted(control));
  }
  if (device == "mouse") {
    if (auto b = FindMouseButton(control)) return Binding{InputSource::MouseButton, uint16_t(*b)};
    if (auto a = FindMouseAxis(control)) return Binding{InputSource::MouseAxis, uint16_t(*a)};
    return fail("unknown mouse control " + Quoted(control));
  }
  if (device == "pad") {
    if (auto b = FindPadButton(control)) return Binding{InputSource::PadButton, uint16_t(*b)};
    if (auto a = FindPadAxis(control)) return Binding{InputSource::PadAxis, uint16_t(*a)};
    return fail("unknown game pad control " + Quoted(control));
  }
  return fail("unknown device " + Quoted(device) + " in " + Quoted(text) + " (key:, mouse: or pad:)");
}

// For a binding made by ParseBinding this gives text that parses back to the same binding.
std::string BindingName(const Binding& binding) {
  switch (binding.source) {
    case InputSource::Key: return "key:" + std::string(KeyName(binding.code));
    case InputSource::MouseButton: return "mouse:" + std::string(ControlName(MouseButton(binding.code)));
    case InputSource::MouseAxis: return "mouse:" + std::string(ControlName(MouseAxis(binding.code)));
    case InputSource::PadButton: return "pad:" + std::string(ControlName(PadButton(binding.code)));
    case InputSource::PadAxis: return "pad:" + std::string(ControlName(PadAxis(binding.code)));
  }
  return {};
}

}  // namespace engine
