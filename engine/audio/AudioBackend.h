#pragma once
// What a sound output must do for the mixer: a fixed set of numbered voices
// that each play one clip with a gain, pitch and placement, a listener, a
// master gain and a clock. The mixer (AudioMixer.h) owns all bookkeeping of
// who uses which voice; a backend only makes (or simulates) the sound.
#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace engine {

struct VoiceParams {
  float gain = 1;
  float pitch = 1;
  bool loop = false;
  bool relative = true;  // position is relative to the listener
  Vec3 position{0};      // engine coordinates
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  virtual bool silent() const { return false; }
  virtual int voiceCapacity() const = 0;
  virtual int sampleRate() const = 0;

  // The longest start delay Start() honours itself; the mixer holds longer
  // waits and starts the voice once the rest fits.
  virtual double maxStartDelay(bool loop) const = 0;
  virtual void Prepare(const AudioClipPtr& clip) {}
  // Starts `clip` on `voice` `delaySeconds` from now on the audio clock,
  // `offsetSeconds` into the clip. Replaces whatever the voice was doing.
  virtual void Start(int voice, const AudioClipPtr& clip, const VoiceParams& params, float offsetSeconds,
                     double delaySeconds) = 0;
  virtual void Apply(int voice, const VoiceParams& params) = 0;
  virtual void Stop(int voice) = 0;
  virtual void Pause(int voice) = 0;
  virtual void Resume(int voice) = 0;
  // Playing, paused, or waiting out its start delay.
  virtual bool IsActive(int voice) const = 0;
  virtual float Offset(int voice) const = 0;
  virtual void Seek(int voice, float seconds) = 0;

  virtual void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) = 0;
  virtual void SetMasterGain(float gain) = 0;
  virtual double Clock() const = 0;
  // Real time passed (not while the device is paused); the silent backend
  // runs its timeline on it.
  virtual void Advance(float seconds) {}
  virtual bool Render(float* stereoOut, int frames) { return false; }
};

std::unique_ptr<AudioBackend> MakeSilentBackend();
// Null with *error set when no device or context can be had.
std::unique_ptr<AudioBackend> OpenOpenALBackend(const std::string& deviceName, std::string* error);
std::unique_ptr<AudioBackend> OpenOpenALLoopback(int sampleRate, std::string* error);

}  // namespace engine
