/*
 * Keeps the two fixed colour sets, each a function-local static built once and handed out by
 * reference, so callers may hold on to it.
 */
#include "flow/HudPalette.h"

namespace {
// Scales 0..255 channels to 0..1, so 60 becomes about 0.235; alpha is given as 0..1 already.
constexpr engine::Color Rgb(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
}  // namespace

// The authored look of the HUD and the player's read-outs.
const HudPalette& HudPalette::Standard() {
  // The values follow the struct's field order; reordering its fields would silently swap colours.
  static const HudPalette p{Rgb(60, 200, 80), Rgb(255, 255, 255, 0.8f), {1, 1, 1, 0.7f}, {1, 0.25f, 0.2f, 0.9f},
                            {1, 0.8f, 0.1f, 1}, Rgb(176, 0, 0, 0.4f)};
  return p;
}

const HudPalette& HudPalette::Safe() {
  static const HudPalette p{Rgb(86, 180, 233), Rgb(240, 228, 66, 0.9f), {1, 1, 1, 0.8f}, Rgb(230, 159, 0, 0.95f),
                            Rgb(0, 114, 178, 1), Rgb(230, 159, 0, 0.45f)};
  return p;
}
