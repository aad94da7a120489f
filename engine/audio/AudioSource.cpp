/*
 * Turns a component's public fields into calls on an AudioPlayer that it owns from Awake to
 * OnDestroy. Play calls go through CanPlay, which refuses a disabled source and otherwise runs
 * Sync, so the player has the current fields before it starts; a cue is reported afterwards. While
 * enabled, the source is also registered with the scene's AudioSystem, which repeats Sync each
 * frame.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioServices.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundCues.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

LONGSHOT_COMPONENT(AudioSource);

namespace {
const std::vector<const char*> kRolloffNames = {"Logarithmic", "Linear"};
}

void AudioSource::Reflect(FieldVisitor& v) {
  v.Field("clip", clip);
  v.Field("loop", loop);
  v.Field("playOnAwake", playOnAwake);
  v.Field("volume", volume);
  v.Field("pitch", pitch);
  v.Field("spatialBlend", spatialBlend);
  v.Field("minDistance", minDistance);
  v.Field("maxDistance", maxDistance);
  v.Enum("rolloffMode", rolloffMode, kRolloffNames);
}

void AudioSource::Awake() { player_ = TheAudioDevice().CreatePlayer(); }

void AudioSource::OnEnable() {
  system_ = &AudioSystem::Of(scene());
  system_->Register(*this);
  if (playOnAwake) Play();
}

// The player is stopped but kept, so enabling the source again can play without another Awake.
void AudioSource::OnDisable() {
  if (player_) player_->Stop();
  if (system_) system_->Unregister(*this);
  system_ = nullptr;
}

void AudioSource::OnDestroy() { player_.reset(); }

// Asks the library only when the name has changed, which keeps the per-frame Sync cheap. Callers
// must have checked player_.
void AudioSource::SyncClip() {
  if (clip == resolvedName_) return;
  resolvedName_ = clip;
  player_->SetClip(TheClipLibrary().Get(clip));
}

void AudioSource::Sync() {
  if (!player_) return;
  SyncClip();
  player_->SetLoop(loop);
  player_->SetVolume(volume);
  player_->SetPitch(pitch);
  player_->SetSpatialBlend(spatialBlend);
  player_->SetMinDistance(minDistance);
  player_->SetMaxDistance(maxDistance);
  player_->SetRolloff(rolloffMode);
  if (spatialBlend > 0) {
    uint64_t version = node().transformVersion();
    // An unmoved node is skipped. In 2D the version is not recorded, so a move made meanwhile is
    // still sent once spatialBlend rises above 0.
    if (version != placedVersion_) {
      player_->SetPosition(node().position());
      placedVersion_ = version;
    }
  }
}

// A source that is switched off cannot sound; saying so once per source
// points at the scene object that was left inactive.
bool AudioSource::CanPlay() {
  if (player_ && isActiveAndEnabled()) {
    Sync();
    return true;
  }
  if (!warnedDisabled_) {
    warnedDisabled_ = true;
    Log::Warning("<color=red>AudioSource:</color> cannot play on " + node().Path() + ": the source is not enabled and active");
  }
  return false;
}

void AudioSource::Report(std::string_view clipName) const {
  if (!clipName.empty()) ReportSoundCue({clipName, node().position(), spatialBlend});
}

void AudioSource::Play() {
  if (!CanPlay()) return;
  player_->Play();
  Report(clip);
}
void AudioSource::PlayDelayed(float delaySeconds) {
  if (!CanPlay()) return;
  player_->PlayDelayed(delaySeconds);
  Report(clip);
}
void AudioSource::PlayScheduled(double audioTime) {
  if (!CanPlay()) return;
  player_->PlayScheduled(audioTime);
  Report(clip);
}
void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
  if (!CanPlay()) return;
  // Fetched directly from the library, leaving the player's main clip and resolvedName_ as they
  // are.
  player_->PlayOneShot(TheClipLibrary().Get(clipName), volumeScale);
  Report(clipName);
}
void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!CanPlay()) return;
  player_->PlayOneShot(oneShot, volumeScale);
  if (oneShot) Report(oneShot->name());
}
// Stop, Pause and UnPause skip CanPlay, so they neither warn nor sync on a disabled source.
void AudioSource::Stop() {
  if (player_) player_->Stop();
}
void AudioSource::Pause() {
  if (player_) player_->Pause();
}
void AudioSource::UnPause() {
  if (player_) player_->UnPause();
}
bool AudioSource::isPlaying() const { return player_ && player_->isPlaying(); }
float AudioSource::time() const { return player_ ? player_->time() : 0.0f; }
void AudioSource::SetTime(float seconds) {
  if (!player_) return;
  // Makes the seek apply to the clip now named, even if the field changed since the last frame.
  SyncClip();
  player_->SetTime(seconds);
}

// Without a player, before Awake or after OnDestroy, the name is looked up directly.
AudioClipPtr AudioSource::clipAsset() {
  if (player_) {
    SyncClip();
    return player_->clip();
  }
  return TheClipLibrary().Get(clip);
}

}  // namespace engine
