/*
 * Reads and writes the options directly through their preference keys, keeping only a change
 * counter in memory, which each setter raises after storing.
 */
#include "flow/AccessOptions.h"

#include <algorithm>
#include <cmath>

#include "contracts/PrefKeys.h"

namespace {
constexpr std::string_view kSafe = "Safe";
constexpr std::string_view kStandard = "Standard";
}  // namespace

bool AccessOptions::Captions() { return PrefKeys::Captions.Is(PrefKeys::kOn); }

void AccessOptions::SetCaptions(bool on) {
  PrefKeys::Captions.Set(on ? PrefKeys::kOn : PrefKeys::kOff);
  ++generation_;
}

bool AccessOptions::SafePalette() { return PrefKeys::Palette.Is(kSafe); }

void AccessOptions::SetSafePalette(bool safe) {
  PrefKeys::Palette.Set(safe ? kSafe : kStandard);
  ++generation_;
}

// A damaged value (outside 75%..150%, not a number) reads as 100%.
float AccessOptions::HudScale() { return PrefKeys::HudScale.Get(); }

void AccessOptions::SetHudScale(float scale) {
  // NaN would pass through the clamp below, so it leaves here with nothing stored.
  if (!std::isfinite(scale)) return;
  // Twentieths make 5% steps: 0.83 * 20 = 16.6 rounds to 17, giving 0.85.
  const float snapped = std::round(scale * 20) / 20;
  PrefKeys::HudScale.Set(std::clamp(snapped, PrefKeys::HudScale.min, PrefKeys::HudScale.max));
  ++generation_;
}

std::string AccessOptions::HudScalePercent() { return std::to_string(int(std::lround(HudScale() * 100))) + "%"; }
