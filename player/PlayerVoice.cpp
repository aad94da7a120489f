#include "player/PlayerVoice.h"

#include <memory>

#include "engine/audio/AudioServices.h"
#include "engine/audio/AudioSource.h"

void PlayerVoice::Bind(engine::AudioSource* source) {
  source_ = source;
  if (source) source->spatialBlend = 0;
}

void PlayerVoice::PlayOnce(const std::string& clip, float volume) {
  if (clip.empty()) return;
  lastClip_ = clip;
  ++playCount_;
  if (engine::AudioSource* s = source_.get(); s && s->isActiveAndEnabled()) s->PlayOneShot(clip, volume);
}

void PlayerVoice::SetPitch(float pitch) {
  if (engine::AudioSource* s = source_.get()) s->pitch = pitch;
}

void PlayClipAt(const std::string& clip, const engine::Vec3& position, float volume, float blend, float pitch,
                float minDistance, float maxDistance) {
  if (clip.empty()) return;
  // One shared emitter: the device pools the voices. Settings apply to what
  // is still sounding, which only matters for positional one-shots, and the
  // player's own sounds are all played non-positional.
  static std::unique_ptr<engine::AudioPlayer> shared;
  if (!shared || !shared->attached()) shared = engine::TheAudioDevice().CreatePlayer();
  shared->SetSpatialBlend(blend);
  shared->SetPitch(pitch);
  shared->SetMinDistance(minDistance);
  shared->SetMaxDistance(maxDistance);
  shared->SetPosition(position);
  shared->PlayOneShot(engine::TheClipLibrary().Get(clip), volume);
}
