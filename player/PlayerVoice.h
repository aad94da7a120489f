#pragma once
// A non-positional sound voice of the player (pain, death, hit marker,
// bullet-time whooshes): one of the AudioSources on the player object,
// playing clips by resource name once each. It counts what it was asked to
// play, so tests and the console can tell what would have sounded.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

class PlayerVoice {
 public:
  void Bind(engine::AudioSource* source);
  // An empty clip name is "no clip set": nothing plays and nothing is counted.
  void PlayOnce(const std::string& clip, float volume = 1);
  void SetPitch(float pitch);
  const std::string& lastClip() const { return lastClip_; }
  int playCount() const { return playCount_; }

 private:
  engine::Ref<engine::AudioSource> source_;
  std::string lastClip_;
  int playCount_ = 0;
};

// A one-shot at a point (the walker's landing, jump and gasp sounds), with
// the usual voice settings: blend 0 is non-positional.
void PlayClipAt(const std::string& clip, const engine::Vec3& position, float volume, float blend = 0, float pitch = 1,
                float minDistance = 1, float maxDistance = 500);
