#pragma once
// The music, sound and sensitivity controls that the settings panel and the
// pause panel share. The selected state of an on/off pair shows as the
// button of the current setting being non-interactable; a saved value that
// is neither "On" nor "Off" leaves both buttons as they are.
//
// The read-out shows the slider's value x 100 rounded half to even with
// "%". A saved sensitivity outside the slider's range is shown clamped to
// it (the slider cannot stand outside its range), and is not rewritten
// until the player moves the slider.
//
// Both panels hold one of these and reflect its fields as their own
// (`musicOn`, `musicOff`, `soundOn`, `soundOff`, `sliderImage`, `sliderText`).
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

struct SettingsControls {
  engine::Ref<engine::Button> musicOn;
  engine::Ref<engine::Button> musicOff;
  engine::Ref<engine::Button> soundOn;
  engine::Ref<engine::Button> soundOff;
  engine::Ref<engine::Slider> sliderImage;
  engine::Ref<engine::Text> sliderText;

  void Reflect(engine::FieldVisitor& v);

  // Shows the saved settings.
  void SavedSettings() const;
  // Handles the shared names ("MusicOn", "MusicOff", "SoundOn", "SoundOff",
  // "Sensitivity"); false for any other name.
  bool OnClick(const std::string& name) const;

  static std::string Percent(float value);
};
