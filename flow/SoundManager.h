#pragma once
// The menu's background music and the button click, gated by the saved
// settings: every frame the music starts when "Music" reads "On" and is not
// playing, and pauses when it reads "Off" and is playing (any other value
// leaves it as it is). Buttons call ButtonClick, which plays the click while
// "Sound" reads "On".
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

class SoundManager : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(SoundManager)
 public:
  engine::Ref<engine::AudioSource> musicSource;
  engine::Ref<engine::AudioSource> soundSource;
  std::string button = "Sounds/Click";

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void BackgroundMusic();
  void ButtonClick();

 private:
  bool paused_ = false;  // paused by us, so the next start resumes it
};
