#pragma once
// The audio step of one scene, after LateUpdate (when cameras and emitters
// have reached their final places for the frame): places the listener,
// brings every enabled AudioSource's settings and position to its player,
// then advances the device by the frame's real time, so a silent device
// keeps time with the frames and finished voices go back to the pool.
//
// Every scene the engine builds gets one (registered with the engine's
// scene systems); Of() adds one to a scene built by hand.
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

class AudioSource;
class AudioListener;

class AudioSystem : public SceneSystem {
 public:
  static AudioSystem& Of(Scene& scene);

  void AfterLateUpdate(float dt) override;

  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void Register(AudioListener& listener);
  void Unregister(AudioListener& listener);
  AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.back(); }
  int sourceCount() const { return int(sources_.size()); }

 private:
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;  // in order of enabling; the last one hears
};

}  // namespace engine
