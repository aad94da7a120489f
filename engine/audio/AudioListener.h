#pragma once
// The ears of the scene, on the camera. Each frame, after LateUpdate, the
// device's listener takes the node's world position and rotation. With
// several enabled listeners the one enabled last hears. An application pause
// reaching the listener holds all sound until the application resumes.
#include "engine/core/Component.h"

namespace engine {

class AudioDevice;
class AudioSystem;

class AudioListener : public Component {
  LONGSHOT_COMPONENT_TYPE(AudioListener)
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

  // Puts the device's listener where this node is (the audio step calls it).
  void PlaceListener(AudioDevice& device) const;

 private:
  AudioSystem* system_ = nullptr;
};

}  // namespace engine
