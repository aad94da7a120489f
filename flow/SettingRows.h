#pragma once
// The rows of the second settings page, as data: each names its widget in
// the menu scene (a button that steps through the choices, or a slider with
// a read-out "<name>Value"), the saved key behind it and how the value
// shows. The console's `setting` command reads and writes the same rows, so
// a script sets exactly what the page would.
//
// Adding a setting: declare its key in contracts/PrefKeys.h, add a row here
// and one to SETTING_ROWS in tools/gen_menu.py (same name), and read the
// key where it takes effect.
#include <span>
#include <string>
#include <string_view>

namespace PrefKeys {
struct ChoiceKey;
struct RangeKey;
}  // namespace PrefKeys

struct SettingRow {
  enum class Shown { Percent, Whole };
  std::string_view name;
  const PrefKeys::ChoiceKey* choice = nullptr;  // a row of named choices...
  const PrefKeys::RangeKey* range = nullptr;    // ...or a slider over a range
  Shown shown = Shown::Percent;

  // The value as the page shows it: "ON", "TOGGLE", "120%", "75".
  std::string Text() const;
  // The saved value in its own form ("On", "0.5"), as the console prints it.
  std::string Value() const;
  // Writes a value given in its own form; false with a reason otherwise.
  bool Set(std::string_view value, std::string* error) const;
  // A choice row's next choice, wrapping round.
  void Step() const;
  float RangeValue() const;
};

std::span<const SettingRow> SettingRows();
const SettingRow* FindSettingRow(std::string_view name);
// A display row (graphics preset, frame cap) just changed: hands it to the
// renderer of this run, when there is one.
void ApplyDisplaySetting(const SettingRow& row);
// The command line chose the frame cap for this run: the saved one waits.
void PinFrameCap(bool pinned);
// The window's frame cap from the saved setting: 30, 60 or 0 (none).
int SavedFrameCap();
