#pragma once
// A pooled positional sound emitter: plays one clip where it was put and
// goes back to the pool when the clip is over (in game time, so a paused
// game keeps it). The pool's PlayClipAt hands it the clip.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

class TempAudioTimer : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(TempAudioTimer)
 public:
  void Awake() override;
  void Update() override;
  engine::AudioSource* Play(const std::string& clip, float vol, float blend, float pitch, float minDist,
                            float maxDist);

 private:
  engine::Ref<engine::AudioSource> source_;
  double endTime_ = 0;
};
