#pragma once
// The player's accessibility options: captions of the sounds, a palette
// told apart without red and green, and the size of the HUD's read-outs.
// Each lives under its own saved key (contracts/PrefKeys.h); a store
// without them gives captions off, the standard palette and 100%. Setting
// one writes it at once and tells the HUD to show it (generation()); the
// settings page writes the keys itself, and a mission HUD shows what it
// finds when it starts.
#include <string>

struct AccessOptions {
  static bool Captions();
  static void SetCaptions(bool on);
  static bool SafePalette();
  static void SetSafePalette(bool safe);
  // 0.75 to 1.5; the console sets it in steps of 5%.
  static float HudScale();
  static void SetHudScale(float scale);
  static std::string HudScalePercent();

  // Raised by every setter; the HUD applies the options when it changes.
  static int generation() { return generation_; }

 private:
  static inline int generation_ = 0;
};
