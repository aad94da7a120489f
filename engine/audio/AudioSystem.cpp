/*
 * Keeps a scene's enabled sources and listeners as plain pointers that they add and remove
 * themselves, and drives them once per frame. The listener is placed first, then the sources sync,
 * and the device update comes last so that it works with this frame's values.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioServices.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
// Every scene the engine loads gets its audio step from the start, so no
// source adds one while the scene is stepping its systems.
const bool kInstalled = [] {
  Engine::RegisterSceneSystem([](Scene& scene) { scene.AddSystem<AudioSystem>(); });
  return true;
}();
}  // namespace

AudioSystem& AudioSystem::Of(Scene& scene) {
  if (auto* system = scene.GetSystem<AudioSystem>()) return *system;
  return *scene.AddSystem<AudioSystem>();
}

void AudioSystem::Register(AudioSource& source) {
  if (source.systemIndex_ >= 0) return;
  source.systemIndex_ = int(sources_.size());
  sources_.push_back(&source);
}

// Moves the last source into the gap, so the order of sources_ is not kept.
void AudioSystem::Unregister(AudioSource& source) {
  int i = source.systemIndex_;
  if (i < 0) return;
  sources_[i] = sources_.back();
  sources_[i]->systemIndex_ = i;
  sources_.pop_back();
  source.systemIndex_ = -1;
}

void AudioSystem::Register(AudioListener& listener) {
  // Removing first avoids duplicates and moves a listener registered again to the back. After A
  // then B, B hears; disabling B gives A its turn again.
  Unregister(listener);
  listeners_.push_back(&listener);
}

void AudioSystem::Unregister(AudioListener& listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void AudioSystem::AfterLateUpdate(float dt) {
  AudioDevice& device = TheAudioDevice();
  if (AudioListener* ears = listener()) ears->PlaceListener(device);
  for (AudioSource* source : sources_) source->Sync();
  Engine* engine = Engine::Current();
  // Unscaled time keeps slow motion from slowing the device; dt serves when no engine is current.
  device.Update(engine ? engine->clock().unscaledDeltaTime : dt);
}

}  // namespace engine
