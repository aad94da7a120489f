/*
 * Implements the players and the device as a front to AudioMixer. A player keeps its own settings
 * and the numbers of the voices it holds, with -1 for none; its setters store a value and then
 * have the mixer reapply the settings to those voices. With a null mixer_ a player still records
 * settings and play counts but makes no sound. The device owns the mixer and forwards to it, and
 * the functions at the end choose the backend it runs on.
 */
#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- player

AudioPlayer::~AudioPlayer() {
  // Without a mixer there is nothing to give back. Otherwise the voices are released while the
  // player is still registered, and only then does the mixer drop its pointer.
  if (!mixer_) return;
  Stop();
  mixer_->Unregister(this);
}

void AudioPlayer::ApplySettings() {
  if (!mixer_) return;
  if (mainVoice_ >= 0) mixer_->ApplyOwnerSettings(mainVoice_);
  for (int v : oneShotVoices_)
    if (v >= 0) mixer_->ApplyOwnerSettings(v);
}

void AudioPlayer::SetClip(AudioClipPtr clip) {
  // Setting the same clip again neither interrupts the sound nor loses a start time set earlier.
  if (clip == clip_) return;
  if (mixer_ && mainVoice_ >= 0) mixer_->Release(mainVoice_);
  clip_ = std::move(clip);
  // A start time chosen for the old clip means nothing in the new one.
  startTime_ = 0;
  if (mixer_ && clip_) mixer_->backend().Prepare(clip_);
}

void AudioPlayer::SetLoop(bool loop) {
  if (loop == loop_) return;
  loop_ = loop;
  // Only the main voice is updated, because one-shots never loop.
  if (mixer_ && mainVoice_ >= 0) mixer_->ApplyOwnerSettings(mainVoice_);
}

void AudioPlayer::SetVolume(float volume) {
  // Clamping comes before the comparison, so asking for 3 when the volume is already 1 changes
  // nothing.
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (volume == volume_) return;
  volume_ = volume;
  ApplySettings();
}

void AudioPlayer::SetPitch(float pitch) {
  pitch = std::clamp(pitch, 0.0f, 8.0f);
  if (pitch == pitch_) return;
  pitch_ = pitch;
  ApplySettings();
}

void AudioPlayer::SetSpatialBlend(float blend) {
  blend = std::clamp(blend, 0.0f, 1.0f);
  if (blend == spatialBlend_) return;
  spatialBlend_ = blend;
  ApplySettings();
}

void AudioPlayer::SetMinDistance(float metres) {
  metres = std::max(metres, 0.01f);
  if (metres == minDistance_) return;
  minDistance_ = metres;
  // Keeps maxDistance_ at or above minDistance_: a minimum of 600 with the default maximum of 500
  // raises the maximum to 600.
  maxDistance_ = std::max(maxDistance_, minDistance_);
  ApplySettings();
}

void AudioPlayer::SetMaxDistance(float metres) {
  // From this side the minimum wins, so a smaller maximum is raised to it instead of pulling it
  // down.
  metres = std::max(metres, minDistance_);
  if (metres == maxDistance_) return;
  maxDistance_ = metres;
  ApplySettings();
}

void AudioPlayer::SetRolloff(AudioRolloff rolloff) {
  if (rolloff == rolloff_) return;
  rolloff_ = rolloff;
  ApplySettings();
}

void AudioPlayer::SetPosition(const Vec3& position) {
  if (position == position_) return;
  position_ = position;
  // At blend 0 the sound sits at the listener and the position has no effect, so voices are left
  // alone. The stored value is used once SetSpatialBlend reapplies the settings.
  if (spatialBlend_ > 0) ApplySettings();
}

// Callers must have checked both clip_ and mixer_. A start time set with SetTime is used up here,
// so it applies to one start only. A main voice already held is reused, which makes a repeated
// play restart the sound rather than layer it.
void AudioPlayer::StartMain(double delaySeconds) {
  float offset = delaySeconds > 0 ? 0.0f : startTime_;  // a delayed start begins at the top
  startTime_ = 0;
  if (mainVoice_ < 0) mainVoice_ = mixer_->Acquire(this, false);
  mixer_->Start(mainVoice_, clip_, 1, offset, delaySeconds);
}

void AudioPlayer::Play() {
  if (!clip_) return;
  // Counted before the mixer check, so the bookkeeping goes on after the device is gone.
  ++playCount_;
  lastPlayed_ = clip_;
  if (!mixer_) return;
  // Resumes only if the paused voice still holds the current clip; otherwise the clip starts
  // afresh. Paused one-shots are not touched here and wait for UnPause.
  if (mainVoice_ >= 0 && mixer_->IsPaused(mainVoice_) && mixer_->ClipOf(mainVoice_) == clip_) {
    mixer_->Resume(mainVoice_);
    return;
  }
  StartMain(0);
}

void AudioPlayer::PlayDelayed(float delaySeconds) {
  if (!clip_) return;
  ++playCount_;
  lastPlayed_ = clip_;
  if (mixer_) StartMain(std::max(0.0f, delaySeconds));
}

void AudioPlayer::PlayScheduled(double audioTime) {
  if (!clip_) return;
  ++playCount_;
  lastPlayed_ = clip_;
  // Turns an absolute time into a delay: 12.5 on a clock at 12.0 waits 0.5 seconds. A time already
  // past becomes 0, and then a start time from SetTime applies as in Play.
  if (mixer_) StartMain(std::max(0.0, audioTime - mixer_->Clock()));
}

void AudioPlayer::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!clip) return;
  ++playCount_;
  lastPlayed_ = clip;
  if (!mixer_) return;
  // A free slot, else one whose sound has ended, else the oldest.
  auto slot = std::find_if(oneShotVoices_.begin(), oneShotVoices_.end(), [this](int v) {
    // A paused one-shot counts as busy, so it is not replaced while another slot is free or
    // finished.
    return v < 0 || (!mixer_->IsSounding(v) && !mixer_->IsPaused(v));
  });
  if (slot == oneShotVoices_.end()) {
    // With every slot busy, the lowest start order marks the sound that began first.
    slot = std::min_element(oneShotVoices_.begin(), oneShotVoices_.end(),
                            [this](int a, int b) { return mixer_->StartOrder(a) < mixer_->StartOrder(b); });
  }
  int index = int(slot - oneShotVoices_.begin());
  // A voice is acquired only for an empty slot; a reused slot keeps its voice, and Start replaces
  // what it was playing.
  if (oneShotVoices_[index] < 0) oneShotVoices_[index] = mixer_->Acquire(this, true);
  // The scale is limited only from below, so values above 1 are passed on.
  mixer_->Start(oneShotVoices_[index], clip, std::max(0.0f, volumeScale), 0, 0);
}

void AudioPlayer::Stop() {
  startTime_ = 0;
  if (!mixer_) return;
  if (mainVoice_ >= 0) mixer_->Release(mainVoice_);
  // v is a copy of the slot, so a change to oneShotVoices_ during Release does not affect the
  // number in use.
  for (int v : oneShotVoices_)
    if (v >= 0) mixer_->Release(v);
}

void AudioPlayer::Pause() {
  if (!mixer_) return;
  if (mainVoice_ >= 0) mixer_->Pause(mainVoice_);
  for (int v : oneShotVoices_)
    if (v >= 0) mixer_->Pause(v);
}

void AudioPlayer::UnPause() {
  if (!mixer_) return;
  if (mainVoice_ >= 0) mixer_->Resume(mainVoice_);
  for (int v : oneShotVoices_)
    if (v >= 0) mixer_->Resume(v);
}

bool AudioPlayer::isPlaying() const {
  if (!mixer_) return false;
  if (mainVoice_ >= 0 && mixer_->IsSounding(mainVoice_)) return true;
  return std::any_of(oneShotVoices_.begin(), oneShotVoices_.end(),
                     [this](int v) { return v >= 0 && mixer_->IsSounding(v); });
}

bool AudioPlayer::isPaused() const { return mixer_ && mainVoice_ >= 0 && mixer_->IsPaused(mainVoice_); }

float AudioPlayer::time() const {
  // While a main voice is held its live position is reported; otherwise this is the offset the
  // next Play will use.
  if (mixer_ && mainVoice_ >= 0) return mixer_->Offset(mainVoice_);
  return startTime_;
}

void AudioPlayer::SetTime(float seconds) {
  // With no clip the upper limit is 0, so any requested time becomes 0.
  seconds = std::clamp(seconds, 0.0f, clip_ ? clip_->length() : 0.0f);
  // A voice still waiting for its start is not moved; the time is kept for a later start instead,
  // just as when no voice is held.
  if (mixer_ && mainVoice_ >= 0 && !mixer_->IsPending(mainVoice_))
    mixer_->Seek(mainVoice_, seconds);
  else
    startTime_ = seconds;
}

// ---------------------------------------------------------------- device

struct AudioDeviceFactory {
  static std::unique_ptr<AudioDevice> Make(std::unique_ptr<AudioBackend> backend) {
    // Plain new is needed because the constructor is private: this struct is a friend, but
    // std::make_unique is not.
    return std::unique_ptr<AudioDevice>(new AudioDevice(std::make_unique<AudioMixer>(std::move(backend))));
  }
};

AudioDevice::AudioDevice(std::unique_ptr<AudioMixer> mixer) : mixer_(std::move(mixer)) {}
// Defaulted here rather than in the header, where AudioMixer is only declared and unique_ptr could
// not delete it.
AudioDevice::~AudioDevice() = default;

std::unique_ptr<AudioPlayer> AudioDevice::CreatePlayer() {
  auto player = std::unique_ptr<AudioPlayer>(new AudioPlayer(mixer_.get()));
  // The mixer receives a raw pointer while the caller owns the player, so the player's destructor
  // has to unregister it.
  mixer_->Register(player.get());
  return player;
}

const char* AudioDevice::backendName() const { return mixer_->backend().name(); }
bool AudioDevice::silent() const { return mixer_->backend().silent(); }
int AudioDevice::voiceCapacity() const { return mixer_->backend().voiceCapacity(); }
int AudioDevice::activeVoiceCount() const { return mixer_->activeVoiceCount(); }
void AudioDevice::SetListener(const Vec3& position, const Quat& rotation) { mixer_->SetListener(position, rotation); }
const Vec3& AudioDevice::listenerPosition() const { return mixer_->listenerPosition(); }
const Quat& AudioDevice::listenerRotation() const { return mixer_->listenerRotation(); }
void AudioDevice::SetMasterVolume(float volume) { mixer_->SetMasterVolume(volume); }
float AudioDevice::masterVolume() const { return mixer_->masterVolume(); }
void AudioDevice::SetPaused(bool paused) { mixer_->SetPaused(paused); }
bool AudioDevice::paused() const { return mixer_->paused(); }
double AudioDevice::audioTime() const { return mixer_->Clock(); }
void AudioDevice::Update(float realDeltaSeconds) { mixer_->Update(realDeltaSeconds); }
void AudioDevice::Prepare(const AudioClipPtr& clip) {
  if (clip) mixer_->backend().Prepare(clip);
}
bool AudioDevice::RenderLoopback(float* out, int frames) { return mixer_->backend().Render(out, frames); }
int AudioDevice::sampleRate() const { return mixer_->backend().sampleRate(); }

std::unique_ptr<AudioDevice> CreateSilentAudioDevice() { return AudioDeviceFactory::Make(MakeSilentBackend()); }

std::unique_ptr<AudioDevice> OpenAudioDevice(const AudioDeviceOptions& options) {
  std::string reason;
  // On failure the backend is null and `reason` goes into the warning, so callers of this function
  // get a working device either way.
  if (auto backend = OpenOpenALBackend(options.deviceName, &reason)) return AudioDeviceFactory::Make(std::move(backend));
  Log::Warning("Audio: no sound device (" + reason + "); continuing silently");
  return CreateSilentAudioDevice();
}

std::unique_ptr<AudioDevice> OpenLoopbackAudioDevice(int sampleRate, std::string* whyNot) {
  auto backend = OpenOpenALLoopback(sampleRate, whyNot);
  // Unlike OpenAudioDevice there is no silent fallback: a null backend gives a null device, and
  // the explanation is in *whyNot.
  return backend ? AudioDeviceFactory::Make(std::move(backend)) : nullptr;
}

}  // namespace engine
