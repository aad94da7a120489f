/*
 * Plays one clip on the node's AudioSource, then deactivates the node when the deadline set by
 * Play has passed.
 */
#include "weapons/TempAudioTimer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

LONGSHOT_COMPONENT(TempAudioTimer);

void TempAudioTimer::Awake() {
  source_ = node().GetComponent<engine::AudioSource>();
  if (!source_) {
    source_ = node().AddComponent<engine::AudioSource>();
    // A source added here stays silent until Play has set its clip and ranges.
    source_->playOnAwake = false;
  }
}

engine::AudioSource* TempAudioTimer::Play(const std::string& clip, float vol, float blend, float pitch,
                                          float minDist, float maxDist) {
  // Covers a Play that comes before Awake has run.
  if (!source_) Awake();
  engine::AudioSource* s = source_.get();
  s->clip = clip;
  s->spatialBlend = blend;
  s->minDistance = minDist;
  s->maxDistance = maxDist;
  s->volume = vol;
  s->pitch = pitch;
  s->Play();
  const engine::AudioClipPtr asset = s->clipAsset();
  // Without a clip asset the length counts as 0, so the next Update switches the node off.
  endTime_ = engine::Time().time + (asset ? asset->length() : 0.0);
  return s;
}

void TempAudioTimer::Update() {
  if (engine::Time().time >= endTime_) node().SetActive(false);
}
