/*
 * Keeps the music, sound and sensitivity widgets and their saved keys in step, both ways.
 * SavedSettings carries the saved values to the widgets; OnClick takes a widget's name, writes the
 * key and refreshes the widgets that show it. The state lives in the keys and the struct just
 * refers to widgets, so both can be const. A widget that is not set is skipped.
 */
#include "flow/SettingsControls.h"

#include "engine/core/Rounding.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "contracts/PrefKeys.h"

namespace {

// Reads the key itself, so a fresh panel and a click go through the same path. Each button is
// tested alone: a panel with one of the pair still gets that one updated.
void ShowPair(const PrefKeys::StringKey& key, engine::Button* on, engine::Button* off) {
  const std::string value = key.Get();
  if (value != PrefKeys::kOn && value != PrefKeys::kOff) return;
  const bool isOn = value == PrefKeys::kOn;
  if (on) on->interactable = !isOn;
  if (off) off->interactable = isOn;
}

// The write must come first, because ShowPair reads the key back and would otherwise show the old
// choice.
void Choose(const PrefKeys::StringKey& key, std::string_view value, engine::Button* on, engine::Button* off) {
  key.Set(value);
  ShowPair(key, on, off);
}

}  // namespace

void SettingsControls::Reflect(engine::FieldVisitor& v) {
  v.Field("musicOn", musicOn);
  v.Field("musicOff", musicOff);
  v.Field("soundOn", soundOn);
  v.Field("soundOff", soundOff);
  v.Field("sliderImage", sliderImage);
  v.Field("sliderText", sliderText);
}

// The product is taken in double so that it is not rounded to float before the real rounding.
// 0.125 gives 12.5 and shows "12%"; 0.375 gives 37.5 and shows "38%".
std::string SettingsControls::Percent(float value) { return std::to_string(engine::RoundHalfEven(double(value) * 100)) + "%"; }

void SettingsControls::SavedSettings() const {
  ShowPair(PrefKeys::Music, musicOn.get(), musicOff.get());
  ShowPair(PrefKeys::Sound, soundOn.get(), soundOff.get());
  const float saved = PrefKeys::Sensitivity.Get();
  float shown = saved;
  if (sliderImage) {
    // Set without notifying, so that showing the value does not count as a move of the slider and
    // write the clamped value over the saved one.
    sliderImage->SetValueWithoutNotify(saved);
    shown = sliderImage->value;
  }
  if (sliderText) sliderText->text = Percent(shown);
}

bool SettingsControls::OnClick(const std::string& name) const {
  if (name == "MusicOn") {
    Choose(PrefKeys::Music, PrefKeys::kOn, musicOn.get(), musicOff.get());
  } else if (name == "MusicOff") {
    Choose(PrefKeys::Music, PrefKeys::kOff, musicOn.get(), musicOff.get());
  } else if (name == "SoundOn") {
    Choose(PrefKeys::Sound, PrefKeys::kOn, soundOn.get(), soundOff.get());
  } else if (name == "SoundOff") {
    Choose(PrefKeys::Sound, PrefKeys::kOff, soundOn.get(), soundOff.get());
  } else if (name == "Sensitivity") {
    // The name still counts as handled without a slider, so the caller does not look for another
    // owner.
    if (!sliderImage) return true;
    PrefKeys::Sensitivity.Set(sliderImage->value);
    if (sliderText) sliderText->text = Percent(sliderImage->value);
  } else {
    return false;
  }
  return true;
}
