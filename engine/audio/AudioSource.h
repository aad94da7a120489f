#pragma once
// A sound emitter on a node: the scene-file face of an AudioPlayer (Audio.h).
// The fields are the designers' settings and may be changed by game code at
// any time; they reach the sound before every play call and once a frame
// (AudioSystem, after LateUpdate), when the emitter also follows its node's
// world position.
//
// A source with playOnAwake set starts its clip each time it is enabled (so
// also when its scene loads); disabling the component or deactivating its
// node stops it. Play calls on a disabled source are refused with a warning.
// Every play that starts a sound is reported as a cue (SoundCues.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
  LONGSHOT_COMPONENT_TYPE(AudioSource)
 public:
  std::string clip;  // resource name ("Sounds/MissionStart"); empty plays nothing
  bool loop = false;
  bool playOnAwake = true;
  float volume = 1;        // 0..1
  float pitch = 1;         // playback speed; the game sets it to the time scale
  float spatialBlend = 0;  // 0 = 2D (everywhere at full level) .. 1 = 3D
  float minDistance = 1;   // full level up to here
  float maxDistance = 500;
  AudioRolloff rolloffMode = AudioRolloff::Logarithmic;

  void Reflect(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Play();
  void PlayDelayed(float delaySeconds);
  void PlayScheduled(double audioTime);  // on AudioDevice::audioTime()
  // One-shots by name or by clip; both mix over whatever plays already.
  void PlayOneShot(std::string_view clipName, float volumeScale = 1);
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1);
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  float time() const;
  void SetTime(float seconds);
  // The clip the `clip` name resolves to (null when it names nothing).
  AudioClipPtr clipAsset();

  int playCount() const { return player_ ? player_->playCount() : 0; }
  AudioClipPtr lastPlayedClip() const { return player_ ? player_->lastPlayedClip() : nullptr; }
  AudioPlayer* player() const { return player_.get(); }

  // Pushes the fields and the node's position to the player (AudioSystem
  // calls this every frame; play calls do it first).
  void Sync();

 private:
  friend class AudioSystem;
  void SyncClip();

  bool CanPlay();
  // Tells the sound's listeners (captions) that `clipName` started here.
  void Report(std::string_view clipName) const;

  std::unique_ptr<AudioPlayer> player_;
  AudioSystem* system_ = nullptr;
  std::string resolvedName_;  // the `clip` value player_'s clip came from
  uint64_t placedVersion_ = ~uint64_t(0);
  int systemIndex_ = -1;
  bool warnedDisabled_ = false;
};

}  // namespace engine
