/*
 * Keeps one table that ties each setting's name to its saved key, so settings pages and other
 * callers read, print, parse and step settings by the same rules. A row holds either a choice key
 * or a range key, and each SettingRow method branches on which one is set. Choice changes are
 * saved first and then passed to ApplyDisplaySetting, which reads the key back and updates the
 * render device for the graphics and frame cap rows.
 */
#include "flow/SettingRows.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "contracts/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/NumberText.h"
#include "engine/core/Rounding.h"
#include "engine/render/RenderDevice.h"

namespace {

// Touch look is the first page's slider: its key is read without a range
// check there (a value outside the slider shows clamped and stays saved), so
// this row reads it the same way.
constexpr PrefKeys::RangeKey kTouchLook{"Sensitivity", 0.5f, 0.05f, 0.95f};

using Shown = SettingRow::Shown;
// Each row sets exactly one of the two key pointers; Set uses range unchecked once choice is null,
// so a row with neither would crash.
const SettingRow kRows[] = {
    {"InvertLook", &PrefKeys::InvertLook},
    {"MouseSensitivity", nullptr, &PrefKeys::MouseSensitivity},
    {"PadSensitivity", nullptr, &PrefKeys::PadSensitivity},
    {"TouchSensitivity", nullptr, &kTouchLook},
    {"AimSensitivity", nullptr, &PrefKeys::AimSensitivity},
    {"PadDeadZone", nullptr, &PrefKeys::PadDeadZone},
    {"Vibration", &PrefKeys::Vibration},
    {"FieldOfView", nullptr, &PrefKeys::FieldOfView, Shown::Whole},
    {"HeadBob", &PrefKeys::HeadBob},
    {"ShowFps", &PrefKeys::ShowFps},
    {"Graphics", &PrefKeys::GraphicsChoice},
    {"FrameCap", &PrefKeys::FrameCap},
    {"AimMode", &PrefKeys::AimMode},
    {"CrouchMode", &PrefKeys::CrouchMode},
    {"SprintMode", &PrefKeys::SprintMode},
    // The accessibility page.
    {"Captions", &PrefKeys::Captions},
    {"Palette", &PrefKeys::Palette},
    {"HudScale", nullptr, &PrefKeys::HudScale},
};

// While this is true, a new frame cap is still saved but does not reach the device.
bool frameCapPinned = false;

// Short, without trailing zeros: 0.5, 75, 1.25.
std::string Number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for negative char values.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

float SettingRow::RangeValue() const {
  if (!range) return 0;
  if (range == &kTouchLook) {
    const float v = PrefKeys::Sensitivity.Get();
    // A saved 1.2 reads as 0.95, and NaN or infinity as the fallback 0.5.
    return std::isfinite(v) ? std::clamp(v, range->min, range->max) : range->fallback;
  }
  return range->Get();
}

std::string SettingRow::Text() const {
  if (choice) {
    const std::string v = choice->Get();
    // "Both": a tap switches, a long press holds.
    return v == PrefKeys::kBoth ? "TAP OR HOLD" : Upper(v);
  }
  const float v = RangeValue();
  // A whole row prints 75 as "75", any other row prints 0.5 as "50%". Ties go to the even number,
  // so 0.125 becomes "12%".
  if (shown == Shown::Whole) return std::to_string(engine::RoundHalfEven(double(v)));
  return std::to_string(engine::RoundHalfEven(double(v) * 100)) + "%";
}

std::string SettingRow::Value() const {
  // This is the stored spelling, which Set accepts back, not the label wording that Text makes.
  if (choice) return choice->Get();
  return Number(RangeValue());
}

bool SettingRow::Set(std::string_view value, std::string* error) const {
  if (choice) {
    for (std::string_view c : choice->choices) {
      if (!SameLetters(c, value)) continue;
      // Stores the table's own spelling, not the caller's, since Step compares choices exactly.
      choice->Set(c);
      ApplyDisplaySetting(*this);
      return true;
    }
    std::string names;
    for (std::string_view c : choice->choices) names += (names.empty() ? "" : ", ") + std::string(c);
    *error = std::string(name) + " takes " + names + ", got \"" + std::string(value) + "\"";
    return false;
  }
  float v = 0;
  // Out-of-range numbers are refused, not clamped; both ends are allowed. The error pointer is
  // written without a check, so callers must pass one.
  if (!engine::ParseFiniteFloat(std::string(value), &v) || v < range->min || v > range->max) {
    *error = std::string(name) + " takes a number from " + Number(range->min) + " to " +
             Number(range->max) + ", got \"" + std::string(value) + "\"";
    return false;
  }
  range->Set(v);
  return true;
}

void SettingRow::Step() const {
  if (!choice || choice->choices.empty()) return;
  const std::string now = choice->Get();
  size_t i = 0;
  while (i < choice->choices.size() && choice->choices[i] != now) ++i;
  // The modulo wraps the last choice to the first: of three, index 2 goes to 0.
  choice->Set(choice->choices[(i + 1) % choice->choices.size()]);
  ApplyDisplaySetting(*this);
}

std::span<const SettingRow> SettingRows() { return kRows; }

const SettingRow* FindSettingRow(std::string_view name) {
  for (const SettingRow& r : kRows)
    if (SameLetters(r.name, name)) return &r;
  return nullptr;
}

int SavedFrameCap() {
  const std::string cap = PrefKeys::FrameCap.Get();
  // Zero stands for no cap. std::stoi throws on text that does not start with a number, so every
  // other choice of this key must be numeric.
  return cap == PrefKeys::kUncapped ? 0 : std::stoi(cap);
}

// Only the flag changes here; unpinning does not send the saved cap to the device.
void PinFrameCap(bool pinned) { frameCapPinned = pinned; }

void ApplyDisplaySetting(const SettingRow& row) {
  auto* device = engine::TheEngine().Service<engine::RenderDevice>();
  // Without a render device the setting stays saved and nothing is applied.
  if (!device) return;
  if (row.choice == &PrefKeys::GraphicsChoice) {
    // A name that ParsePreset does not know leaves the current quality in place.
    if (const auto preset = engine::ParsePreset(PrefKeys::GraphicsChoice.Get()))
      device->SetQuality(engine::RenderQuality::For(*preset));
  }
  if (row.choice == &PrefKeys::FrameCap && !frameCapPinned) device->SetFrameCap(SavedFrameCap());
}
