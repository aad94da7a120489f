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
#include <string>

namespace engine {
class Button;
class Node;
class Slider;
class Text;
}  // namespace engine

struct SettingsControls {
  engine::Button* musicOn = nullptr;
  engine::Button* musicOff = nullptr;
  engine::Button* soundOn = nullptr;
  engine::Button* soundOff = nullptr;
  engine::Slider* slider = nullptr;
  engine::Text* sliderText = nullptr;

  // Shows the saved settings.
  void SavedSettings() const;
  // Handles the shared names ("MusicOn", "MusicOff", "SoundOn", "SoundOff",
  // "Sensitivity"); false for any other name.
  bool OnClick(const std::string& name) const;

  static std::string Percent(float value);
};
