/*
 * Polls the saved music setting each frame and starts, resumes or pauses the source to match, so
 * whoever changes the setting need not tell this component. Clicks come as a "ButtonClick"
 * message, hooked up in Awake.
 */
#include "flow/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "contracts/PrefKeys.h"

LONGSHOT_COMPONENT(SoundManager);

void SoundManager::Reflect(engine::FieldVisitor& v) {
  v.Field("musicSource", musicSource);
  v.Field("soundSource", soundSource);
  v.Field("button", button);
}

void SoundManager::Awake() {
  OnMessage("ButtonClick", [this](const engine::MessageArg&) { ButtonClick(); });
}

void SoundManager::Update() { BackgroundMusic(); }

void SoundManager::BackgroundMusic() {
  engine::AudioSource* music = musicSource.get();
  if (!music) return;
  const std::string setting = PrefKeys::Music.Get();
  if (setting == PrefKeys::kOn && !music->isPlaying()) {
    // UnPause carries on where our own pause stopped the track; Play starts it from the beginning.
    if (paused_) {
      music->UnPause();
    } else {
      music->Play();
    }
    paused_ = false;
  } else if (setting == PrefKeys::kOff && music->isPlaying()) {
    music->Pause();
    paused_ = true;
  }
}

void SoundManager::ButtonClick() {
  if (PrefKeys::SoundOn() && soundSource) soundSource->PlayOneShot(button);
}
