// The OpenAL backend: one AL source per voice, one AL buffer per clip (made
// on first use or by Prepare, kept for the device's life), the listener, and
// the device clock. Also the loopback device that renders into memory.
//
// Start delays are done inside the mixer thread of OpenAL, not by waiting
// for a frame: the clip is queued behind a shared buffer of silence whose
// start offset is chosen so that exactly the delay of silence is left. The
// device clock reads the end of the last mixed block, which is where a
// newly played source begins, so the clip starts on the sample asked for.
//
// The engine's frame is left-handed (+z forward), OpenAL's right-handed (-z
// forward), so z is negated on the way in.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Upper bound on the number of sources. The constructor may end up with fewer, so callers have to
// go by voiceCapacity.
constexpr int kMaxVoices = 128;
// Longest sample-exact start delay; longer waits are held by the mixer and
// started once they fit. Shorter than the silence so pitches up to 4 fit.
constexpr double kMaxStartDelay = 0.25;
// Has to cover kMaxStartDelay times the highest pitch: 0.25 seconds at pitch 4 uses up the whole
// second. If either grows without this, Start cuts the delay short.
constexpr double kSilenceSeconds = 1.0;

// Writes at least four digits, so 40963 becomes "0xA003". The longest result, eight digits with
// the prefix and terminator, takes 11 of the 16 characters.
std::string Hex(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", unsigned(code));
  return text;
}

// Yields null when the function is unknown, so the result must be tested before it is called. Fn
// has to be the exact pointer type of the named function, as the cast checks nothing.
template <class Fn>
Fn AlcProc(ALCdevice* device, const char* name) {
  return reinterpret_cast<Fn>(alcGetProcAddress(device, name));
}

// Owns the device and the context and closes both in the destructor. A voice number indexes
// sources_ and voices_ alike, and must be from 0 to voiceCapacity() - 1 because the methods do not
// check it.
class OpenALBackend final : public AudioBackend {
 public:
  OpenALBackend(ALCdevice* device, ALCcontext* context, bool loopback, int sampleRate)
      : device_(device), context_(context), loopback_(loopback), sampleRate_(sampleRate) {
    opened_ = std::chrono::steady_clock::now();
    MakeCurrent();
    ALCint monoSources = kMaxVoices;
    alcGetIntegerv(device_, ALC_MONO_SOURCES, 1, &monoSources);
    int wanted = std::clamp(int(monoSources), 1, kMaxVoices);
    for (int i = 0; i < wanted; ++i) {
      ALuint source = 0;
      alGenSources(1, &source);
      // Stops at the first source the driver refuses and works with those made so far, so the
      // capacity can be lower than the device announced.
      if (alGetError() != AL_NO_ERROR) break;
      sources_.push_back(source);
    }
    voices_.resize(sources_.size());
    // With this extension each source can have its own distance model, set in ApplyParams. Without
    // it, all voices share the inverse model chosen below.
    perSourceModel_ = alIsExtensionPresent("AL_EXT_source_distance_model");
    if (perSourceModel_) alEnable(AL_SOURCE_DISTANCE_MODEL);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    if (alcIsExtensionPresent(device_, "ALC_SOFT_device_clock"))
      getInteger64_ = AlcProc<LPALCGETINTEGER64VSOFT>(device_, "alcGetInteger64vSOFT");
    // Stays null on an ordinary device, which is what makes Render return false there.
    if (loopback_) render_ = AlcProc<LPALCRENDERSAMPLESSOFT>(device_, "alcRenderSamplesSOFT");
  }

  ~OpenALBackend() override {
    MakeCurrent();
    // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source. The context must still be current for both.
    for (ALuint s : sources_) alSourceStop(s);
    if (!sources_.empty()) alDeleteSources(ALsizei(sources_.size()), sources_.data());
    for (auto& [clip, entry] : buffers_)
      if (entry.buffer) alDeleteBuffers(1, &entry.buffer);
    for (auto& [format, buffer] : silence_) alDeleteBuffers(1, &buffer);
    // A context must not be current when it is destroyed, and the device can only be closed once
    // its context is gone.
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  const char* name() const override { return loopback_ ? "OpenAL loopback" : "OpenAL"; }
  int voiceCapacity() const override { return int(sources_.size()); }
  int sampleRate() const override { return sampleRate_; }
  // A looping clip cannot sit behind silence (the queue would loop it too).
  double maxStartDelay(bool loop) const override { return loop ? 0.0 : kMaxStartDelay; }

  void Prepare(const AudioClipPtr& clip) override {
    MakeCurrent();
    BufferFor(clip);
  }

  // Resets the source, fetches the clip's buffer, applies the parameters and then plays by one of
  // two routes: queued behind silence when there is a delay, or attached directly when there is
  // none or the clip loops.
  void Start(int voice, const AudioClipPtr& clip, const VoiceParams& p, float offsetSeconds,
             double delaySeconds) override {
    MakeCurrent();
    ALuint source = sources_[voice];
    // The source has to be stopped first, since its buffer cannot be changed while it plays or is
    // paused. Setting buffer 0 then also empties a queue left by an earlier delayed start.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    voices_[voice] = VoiceInfo{clip->sampleRate(), 0, false};
    ALuint buffer = BufferFor(clip);
    if (!buffer) return;  // reported on upload; the voice stays stopped and is handed back
    ApplyParams(source, p);
    // Counted in clip frames, which are used up faster at a higher pitch. A delay of 0.1 seconds
    // at 44100 Hz and pitch 2 needs 8820 frames, which still last 0.1 seconds.
    long delayFrames = std::lround(delaySeconds * clip->sampleRate() * p.pitch);
    if (delayFrames > 0 && !p.loop) {
      long silenceFrames = long(kSilenceSeconds * clip->sampleRate());
      delayFrames = std::min(delayFrames, silenceFrames);
      // Buffers in one queue must share a format, so the silence is picked by the clip's own rate
      // and channel count.
      ALuint queue[2] = {SilenceFor(clip->sampleRate(), clip->channels()), buffer};
      alSourceQueueBuffers(source, 2, queue);
      alSourcei(source, AL_LOOPING, AL_FALSE);
      // Skips the silence that is not wanted: with 44100 frames of it and a delay of 8820,
      // playback begins at frame 35280.
      alSourcei(source, AL_SAMPLE_OFFSET, ALint(silenceFrames - delayFrames));
      voices_[voice].leadFrames = silenceFrames;
      voices_[voice].queued = true;
    } else {
      alSourcei(source, AL_BUFFER, ALint(buffer));
      alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
      if (offsetSeconds > 0) alSourcef(source, AL_SEC_OFFSET, offsetSeconds);
    }
    alSourcePlay(source);
  }

  void Apply(int voice, const VoiceParams& p) override {
    MakeCurrent();
    ApplyParams(sources_[voice], p);
    // A queued voice is left alone, as looping would repeat the silence together with the clip.
    if (!voices_[voice].queued) alSourcei(sources_[voice], AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  }

  void Stop(int voice) override {
    MakeCurrent();
    alSourceStop(sources_[voice]);
  }
  void Pause(int voice) override {
    MakeCurrent();
    alSourcePause(sources_[voice]);
  }
  void Resume(int voice) override {
    MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(sources_[voice], AL_SOURCE_STATE, &state);
    // Only a paused source is played, because alSourcePlay on one that is playing or stopped would
    // start it again from the beginning.
    if (state == AL_PAUSED) alSourcePlay(sources_[voice]);
  }

  bool IsActive(int voice) const override {
    MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(sources_[voice], AL_SOURCE_STATE, &state);
    // Paused counts as active. A voice whose upload failed in Start was never played, so it reads
    // as inactive.
    return state == AL_PLAYING || state == AL_PAUSED;
  }

  float Offset(int voice) const override {
    MakeCurrent();
    ALint frames = 0;
    alGetSourcei(sources_[voice], AL_SAMPLE_OFFSET, &frames);
    const VoiceInfo& v = voices_[voice];
    // For a queued source the offset counts from the start of the silence, so the lead is taken
    // off. With a lead of 48000 at 48000 Hz, frame 60000 reads as 0.25 seconds, and any position
    // inside the silence reads as 0.
    return float(std::max<long>(0, frames - v.leadFrames)) / float(v.rate);
  }

  void Seek(int voice, float seconds) override {
    MakeCurrent();
    const VoiceInfo& v = voices_[voice];
    // Adds the lead back, so that seconds count from the start of the clip, as in Offset.
    alSourcei(sources_[voice], AL_SAMPLE_OFFSET, ALint(v.leadFrames + std::lround(seconds * v.rate)));
  }

  void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) override {
    MakeCurrent();
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
  }

  void SetMasterGain(float gain) override {
    MakeCurrent();
    alListenerf(AL_GAIN, gain);
  }

  double Clock() const override {
    // Asks the device directly and so needs no current context. The fallback is wall time since
    // construction, which does not move in step with mixed blocks.
    if (getInteger64_) {
      ALCint64SOFT nanoseconds = 0;
      getInteger64_(device_, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
      return double(nanoseconds) * 1e-9;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
  }

  bool Render(float* stereoOut, int frames) override {
    // stereoOut must have room for two floats per frame, since the loopback context is created as
    // stereo float.
    if (!render_ || frames <= 0) return false;
    render_(device_, stereoOut, frames);
    return true;
  }

 private:
  struct VoiceInfo {
    // The default is not zero, so Offset can divide by it for a voice that was never started.
    int rate = 48000;
    long leadFrames = 0;  // silence queued ahead of the clip
    bool queued = false;
  };
  struct BufferEntry {
    AudioClipPtr clip;  // keeps the address from being reused by another clip
    ALuint buffer = 0;
  };

  // AL calls act on whichever context is current in the process, so methods that use them call
  // this first. Otherwise a second backend, such as the loopback one, could receive them.
  void MakeCurrent() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }

  void ApplyParams(ALuint source, const VoiceParams& p) {
    alSourcef(source, AL_GAIN, p.gain);
    alSourcef(source, AL_PITCH, std::max(p.pitch, 0.0f));
    alSourcei(source, AL_SOURCE_RELATIVE, p.relative ? AL_TRUE : AL_FALSE);
    alSource3f(source, AL_POSITION, p.position.x, p.position.y, -p.position.z);
    alSourcef(source, AL_REFERENCE_DISTANCE, p.minDistance);
    alSourcef(source, AL_MAX_DISTANCE, std::max(p.maxDistance, p.minDistance));
    // With factor 1 the inverse model gives minDistance / distance: a minDistance of 2 heard from
    // 8 gives 0.25, and beyond maxDistance the gain stops falling. The linear model reaches
    // silence at maxDistance.
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    if (perSourceModel_)
      alSourcei(source, AL_DISTANCE_MODEL,
                p.rolloff == AudioRolloff::Linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
  }

  // Returns the cached buffer or uploads the clip on first use. The result is 0 when the upload
  // failed, and callers have to handle that.
  ALuint BufferFor(const AudioClipPtr& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.buffer;
    // Clears any error left by an earlier call, so that the check below reports on this upload
    // alone.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples().data(),
                 ALsizei(clip->samples().size() * sizeof(int16_t)), clip->sampleRate());
    if (ALenum error = alGetError(); error != AL_NO_ERROR) {
      Log::Warning("Audio: clip \"" + clip->name() + "\" could not be handed to OpenAL (error " + Hex(error) +
                   "); it stays silent");
      alDeleteBuffers(1, &buffer);
      buffer = 0;
    }
    // A failure is stored too, as buffer 0, so the clip is neither uploaded again nor warned about
    // on every play.
    buffers_.emplace(clip.get(), BufferEntry{clip, buffer});
    return buffer;
  }

  ALuint SilenceFor(int rate, int channels) {
    auto key = std::make_pair(rate, channels);
    auto it = silence_.find(key);
    if (it != silence_.end()) return it->second;
    // Holds one value per channel: 48000 Hz stereo needs 96000. The frame count must equal
    // silenceFrames in Start, which works out its offset from the same constant.
    std::vector<int16_t> zeros(size_t(kSilenceSeconds * rate) * size_t(channels), 0);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, zeros.data(),
                 ALsizei(zeros.size() * sizeof(int16_t)), rate);
    silence_.emplace(key, buffer);
    return buffer;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  int sampleRate_;
  bool perSourceModel_ = false;
  LPALCGETINTEGER64VSOFT getInteger64_ = nullptr;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  std::chrono::steady_clock::time_point opened_;
  std::vector<ALuint> sources_;
  std::vector<VoiceInfo> voices_;
  std::unordered_map<const AudioClip*, BufferEntry> buffers_;
  std::map<std::pair<int, int>, ALuint> silence_;
};

}  // namespace

// An empty name asks for the system's default output. On success the backend takes over device and
// context; on failure nothing stays open.
std::unique_ptr<AudioBackend> OpenOpenALBackend(const std::string& deviceName, std::string* error) {
  ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!device) {
    *error = deviceName.empty() ? "no default output could be opened" : "output \"" + deviceName + "\" could not be opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context) {
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    *error = std::string("no mixing context on \"") + (name ? name : "?") + "\" (ALC error " +
             Hex(alcGetError(device)) + ")";
    alcCloseDevice(device);
    return nullptr;
  }
  ALCint rate = 0;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  // Falls back to 48000 when the device does not report a rate.
  return std::make_unique<OpenALBackend>(device, context, false, rate > 0 ? int(rate) : 48000);
}

std::unique_ptr<AudioBackend> OpenOpenALLoopback(int sampleRate, std::string* error) {
  // The lambda returns a null pointer, which converts to an empty unique_ptr at each return. error
  // may be null here.
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // The loopback functions are looked up without a device, because they are needed to open one.
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return fail("this OpenAL has no loopback extension");
  auto open = AlcProc<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
  auto supported = AlcProc<LPALCISRENDERFORMATSUPPORTEDSOFT>(nullptr, "alcIsRenderFormatSupportedSOFT");
  if (!open || !supported) return fail("the loopback functions are missing");
  ALCdevice* device = open(nullptr);
  if (!device) return fail("the loopback device could not be opened");
  if (!supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    return fail("stereo float at " + std::to_string(sampleRate) + " Hz is not supported");
  }
  // No head-related filtering: tests read plain left/right levels.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    alcCloseDevice(device);
    return fail("no mixing context on the loopback device");
  }
  return std::make_unique<OpenALBackend>(device, context, true, sampleRate);
}

}  // namespace engine
