/*
 * Reads settings limited to a range or a list of names, putting the key's default in place of a
 * bad stored value. An absent key gives the default silently; a damaged one is also logged. The
 * stored value isn't rewritten, so the fallback repeats on each read until a Set replaces it.
 */
#include "contracts/PrefKeys.h"

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "engine/core/Log.h"

namespace PrefKeys {
namespace {

// Readers ask every frame: a damaged key is reported the first time each
// damaged value is seen, not sixty times a second.
void ReportDamaged(std::string_view key, const std::string& value, const std::string& fallback) {
  static std::set<std::pair<std::string, std::string>> reported;
  if (!reported.emplace(std::string(key), value).second) return;
  engine::Log::Warning("Settings: saved \"" + std::string(key) + "\" is damaged (" + value + "); " + fallback +
                       " is used");
}

std::string Shown(float v) {
  // to_string gives six decimals, trimmed here: 0.75 goes from "0.750000" to "0.75", and 1 from
  // "1.000000" through "1." to "1".
  std::string s = std::to_string(v);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

float RangeKey::Get() const {
  engine::PrefStore& prefs = engine::Prefs();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN can't be a valid setting, so as the default it marks a failed read; HasKey then tells an
  // absent key from a damaged one.
  const float value = prefs.GetFloat(name, nan);
  if (std::isnan(value) && !prefs.HasKey(name)) return fallback;
  // Both bounds are valid: HudScale accepts 1.5, while 1.6 reads as 1.
  if (std::isfinite(value) && value >= min && value <= max) return value;
  const std::string what = std::isnan(value) ? "a value that is not a number" : Shown(value) + ", outside " +
                                                                                     Shown(min) + " to " + Shown(max);
  ReportDamaged(name, what, "its default " + Shown(fallback));
  return fallback;
}

bool ChoiceKey::Allows(std::string_view value) const {
  // The match is exact and case-sensitive: "on" isn't "On".
  for (std::string_view c : choices)
    if (c == value) return true;
  return false;
}

std::string ChoiceKey::Get() const {
  engine::PrefStore& prefs = engine::Prefs();
  if (!prefs.HasKey(name)) return std::string(fallback);
  // Another kind of value reads as the impossible empty name.
  std::string value = prefs.GetString(name, "");
  if (Allows(value)) return value;
  ReportDamaged(name, value.empty() ? std::string("a value that is not one of its names") : "\"" + value + "\"",
                "its default \"" + std::string(fallback) + "\"");
  return std::string(fallback);
}

}  // namespace PrefKeys
