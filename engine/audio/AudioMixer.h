#pragma once
// The device's bookkeeping, shared by every backend: which player holds which
// voice, scheduled starts the backend cannot hold itself, application pause,
// and the translation of a player's settings into voice parameters.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioMixer {
 public:
  explicit AudioMixer(std::unique_ptr<AudioBackend> backend);
  ~AudioMixer();

  AudioBackend& backend() { return *backend_; }
  const AudioBackend& backend() const { return *backend_; }

  void Register(AudioPlayer* player);
  void Unregister(AudioPlayer* player);

  // Voices for a player. Start* replace what the voice was doing.
  int Acquire(AudioPlayer* owner, bool oneShot);
  void Start(int voice, const AudioClipPtr& clip, float volumeScale, float offsetSeconds, double delaySeconds);
  void Release(int voice);  // stops it and clears the owner's index
  void Pause(int voice);
  void Resume(int voice);
  bool IsSounding(int voice) const;  // started or waiting, not paused by the player
  bool IsPaused(int voice) const;
  bool IsPending(int voice) const;
  float Offset(int voice) const;
  void Seek(int voice, float seconds);
  const AudioClipPtr& ClipOf(int voice) const { return voices_[voice].clip; }
  uint64_t StartOrder(int voice) const { return voices_[voice].startOrder; }
  void ApplyOwnerSettings(int voice);

  void SetListener(const Vec3& position, const Quat& rotation);
  const Vec3& listenerPosition() const { return listenerPosition_; }
  const Quat& listenerRotation() const { return listenerRotation_; }
  void SetMasterVolume(float volume);
  float masterVolume() const { return masterVolume_; }
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  double Clock() const { return backend_->Clock(); }
  void Update(float realDeltaSeconds);
  int activeVoiceCount() const;

 private:
  enum class VoiceState { Free, Pending, Started };
  struct Voice {
    VoiceState state = VoiceState::Free;
    AudioPlayer* owner = nullptr;
    bool oneShot = false;
    bool userPaused = false;
    bool appPaused = false;
    AudioClipPtr clip;
    float volumeScale = 1;
    double startAt = 0;  // audio clock time of a pending start
    uint64_t startOrder = 0;
  };

  VoiceParams ParamsFor(const Voice& v) const;
  int Steal();
  void Detach(int voice);  // forgets the owner's index to this voice
  void StartNow(int voice, float offsetSeconds, double delaySeconds);

  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  std::vector<AudioPlayer*> players_;
  uint64_t nextStartOrder_ = 1;
  Vec3 listenerPosition_{0};
  Quat listenerRotation_{1, 0, 0, 0};
  float masterVolume_ = 1;
  bool paused_ = false;
  bool warnedExhausted_ = false;
};

}  // namespace engine
