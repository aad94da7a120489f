/*
 * Ties a node to its scene's AudioSystem while enabled, so that the system can call PlaceListener
 * each frame; an application pause goes straight to the device instead.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioServices.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

namespace engine {

LONGSHOT_COMPONENT(AudioListener);

void AudioListener::OnEnable() {
  system_ = &AudioSystem::Of(scene());
  system_->Register(*this);
}

// Clearing system_ makes a repeated disable do nothing.
void AudioListener::OnDisable() {
  if (system_) system_->Unregister(*this);
  system_ = nullptr;
}

void AudioListener::OnApplicationPause(bool paused) { TheAudioDevice().SetPaused(paused); }

void AudioListener::PlaceListener(AudioDevice& device) const { device.SetListener(node().position(), node().rotation()); }

}  // namespace engine
