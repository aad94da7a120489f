#pragma once
// Audio: an output device and the players that make sound through it.
//
// Model. The device mixes a fixed pool of voices. An AudioPlayer is one sound
// emitter in the world (a gun, a soldier's voice, the music): it holds the
// settings (clip, loop, volume, pitch, 2D/3D blend, distances, position) and
// borrows voices from the pool while it sounds, one for Play() and a few more
// for overlapping PlayOneShot() calls. When the pool runs dry the oldest
// one-shot anywhere is cut off to make room.
//
// Backends. OpenAudioDevice() opens the system's sound output through OpenAL;
// without one (no sound card, a server, a broken driver) it logs one line and
// hands back the silent backend, which keeps exactly the same bookkeeping on
// a simulated timeline: a clip "plays" for its length divided by its pitch as
// Update() is fed time. Game logic and tests behave the same on both. A
// loopback device renders into memory instead of a sound card, for tests.
//
// 2D/3D blend. OpenAL has no such control; a blend of 0 is played
// listener-relative at the listener (full level, centred), 1 at the player's
// position with distance attenuation, and values between at the point that
// fraction of the way from the listener to the player. That moves both the
// panning and the attenuation toward 2D together, which is close to a
// crossfade between the two mixes without a second voice.
//
// Distances follow the usual game rules: logarithmic roll-off is full level
// up to minDistance and minDistance / distance beyond it (held from
// maxDistance on); linear roll-off falls from full at minDistance to silence
// at maxDistance. Coordinates are the engine's (+x right, +y up, +z forward).
//
// Clock. audioTime() is the audio clock: seconds of sound the device has
// mixed (on the silent backend, the time fed to Update). PlayScheduled starts
// a clip on that clock to the sample, independent of the frame rate.
//
// Scene objects use the AudioSource and AudioListener components
// (AudioSource.h, AudioListener.h), which wrap these players.
//
// Threads: main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Math.h"

namespace engine {

class AudioMixer;

enum class AudioRolloff { Logarithmic, Linear };

class AudioPlayer {
 public:
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Settings take effect at once, also on what is already sounding.
  // A new clip stops the current Play() voice; one-shots carry on.
  void SetClip(AudioClipPtr clip);
  const AudioClipPtr& clip() const { return clip_; }
  void SetLoop(bool loop);
  bool loop() const { return loop_; }
  void SetVolume(float volume);  // clamped to [0, 1]
  float volume() const { return volume_; }
  void SetPitch(float pitch);    // playback speed; clamped to [0, 8]; 0 freezes
  float pitch() const { return pitch_; }
  void SetSpatialBlend(float blend);  // 0 = 2D .. 1 = 3D
  float spatialBlend() const { return spatialBlend_; }
  void SetMinDistance(float metres);
  float minDistance() const { return minDistance_; }
  void SetMaxDistance(float metres);
  float maxDistance() const { return maxDistance_; }
  void SetRolloff(AudioRolloff rolloff);
  AudioRolloff rolloff() const { return rolloff_; }
  void SetPosition(const Vec3& position);
  const Vec3& position() const { return position_; }

  // Starts the clip from time() (0 unless SetTime was called), or resumes it
  // when paused. A null clip is silence: nothing happens.
  void Play();
  void PlayDelayed(float delaySeconds);
  // Starts at `audioTime` on the device's audio clock (at once if past).
  void PlayScheduled(double audioTime);
  // Fire and forget at volume() x volumeScale; overlaps earlier one-shots,
  // up to kOneShotVoices at once (the oldest is cut after that). Never loops.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1);
  // Stops the Play() voice and every one-shot.
  void Stop();
  void Pause();
  void UnPause();
  // Something of this player is sounding or waiting for its scheduled start.
  // False while paused; application pause does not change it.
  bool isPlaying() const;
  bool isPaused() const;

  // Seconds into the Play() clip; set before Play() to start later in it.
  float time() const;
  void SetTime(float seconds);

  // Bookkeeping for tests and the console: how many Play / PlayDelayed /
  // PlayScheduled / PlayOneShot calls had a clip, and the last such clip.
  int playCount() const { return playCount_; }
  const AudioClipPtr& lastPlayedClip() const { return lastPlayed_; }
  // False once the device is gone; every call is then a harmless no-op.
  bool attached() const { return mixer_ != nullptr; }

  static constexpr int kOneShotVoices = 4;

 private:
  friend class AudioMixer;
  friend class AudioDevice;
  explicit AudioPlayer(AudioMixer* mixer) : mixer_(mixer) {}
  void StartMain(double delaySeconds);
  void ApplySettings();

  AudioMixer* mixer_;
  int registryIndex_ = -1;
  AudioClipPtr clip_;
  bool loop_ = false;
  float volume_ = 1;
  float pitch_ = 1;
  float spatialBlend_ = 0;
  float minDistance_ = 1;
  float maxDistance_ = 500;
  AudioRolloff rolloff_ = AudioRolloff::Logarithmic;
  Vec3 position_{0};
  float startTime_ = 0;  // offset the next Play() starts from
  int mainVoice_ = -1;
  std::array<int, kOneShotVoices> oneShotVoices_{-1, -1, -1, -1};
  int playCount_ = 0;
  AudioClipPtr lastPlayed_;
};

class AudioDevice {
 public:
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Players may outlive the device; they then fall silent.
  std::unique_ptr<AudioPlayer> CreatePlayer();

  const char* backendName() const;  // "OpenAL", "OpenAL loopback", "silent"
  bool silent() const;
  int voiceCapacity() const;
  int activeVoiceCount() const;

  // The camera sets this every frame.
  void SetListener(const Vec3& position, const Quat& rotation);
  const Vec3& listenerPosition() const;
  const Quat& listenerRotation() const;

  void SetMasterVolume(float volume);
  float masterVolume() const;

  // Application pause: everything sounding holds still until resumed; the
  // silent clock stops too.
  void SetPaused(bool paused);
  bool paused() const;

  double audioTime() const;

  // Once per frame with the real (unscaled) frame time: hands back voices
  // that have finished, starts scheduled plays that are due and, on the
  // silent backend, moves the simulated timeline on. The active scene's
  // AudioSystem does this; call it yourself only when no scene runs.
  void Update(float realDeltaSeconds);

  // Uploads a clip ahead of its first play (scene load), so a first shot
  // costs nothing extra. Optional.
  void Prepare(const AudioClipPtr& clip);

  // Loopback devices only: mixes `frames` frames of interleaved stereo
  // floats into `out`. False on other devices.
  bool RenderLoopback(float* out, int frames);
  int sampleRate() const;

 private:
  friend struct AudioDeviceFactory;
  explicit AudioDevice(std::unique_ptr<AudioMixer> mixer);
  std::unique_ptr<AudioMixer> mixer_;
};

struct AudioDeviceOptions {
  std::string deviceName;  // empty: the system's default output
};

// The system's output through OpenAL, or the silent backend with one log line
// ("Audio: no sound device (...); continuing silently") when there is none.
std::unique_ptr<AudioDevice> OpenAudioDevice(const AudioDeviceOptions& options = {});
// Headless runs: no sound, a clock that only moves with Update(), so a run
// with a given seed is reproducible.
std::unique_ptr<AudioDevice> CreateSilentAudioDevice();
// Renders into memory (see RenderLoopback). Null with *whyNot set when the
// OpenAL build lacks loopback support.
std::unique_ptr<AudioDevice> OpenLoopbackAudioDevice(int sampleRate, std::string* whyNot);

}  // namespace engine
