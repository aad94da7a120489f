// The backend without a sound card: voices advance on a simulated timeline
// fed by Advance(), so "is it still playing" has the same answer it would
// have with sound, and a headless run is reproducible.
#include <cmath>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

namespace {

// A voice is a slot index from 0 to 127, not range-checked here. A slot stays active from Start
// until Stop or until Advance runs it off its end, and that includes time spent paused or waiting
// out its delay.
class SilentBackend final : public AudioBackend {
 public:
  const char* name() const override { return "silent"; }
  bool silent() const override { return true; }
  int voiceCapacity() const override { return kVoices; }
  int sampleRate() const override { return 48000; }
  // Any delay: the timeline counts it down itself.
  double maxStartDelay(bool) const override { return 1e30; }

  // Reuses the slot whatever it was doing, overwriting all of its state. The clip must not be
  // null, since its length is read at once.
  void Start(int voice, const AudioClipPtr& clip, const VoiceParams& p, float offsetSeconds,
             double delaySeconds) override {
    Voice& v = voices_[voice];
    v.active = true;
    v.paused = false;
    v.length = clip->length();
    v.offset = std::min(offsetSeconds, v.length);
    v.delay = delaySeconds;
    v.pitch = p.pitch;
    v.loop = p.loop;
  }
  // Pitch and looping are the parameters that move the timeline; changes count from the next
  // Advance.
  void Apply(int voice, const VoiceParams& p) override {
    voices_[voice].pitch = p.pitch;
    voices_[voice].loop = p.loop;
  }
  void Stop(int voice) override { voices_[voice].active = false; }
  void Pause(int voice) override { voices_[voice].paused = true; }
  void Resume(int voice) override { voices_[voice].paused = false; }
  bool IsActive(int voice) const override { return voices_[voice].active; }
  float Offset(int voice) const override { return voices_[voice].offset; }
  // Moves the position without reviving a stopped voice or shortening a pending delay.
  void Seek(int voice, float seconds) override { voices_[voice].offset = std::min(seconds, voices_[voice].length); }

  void SetListener(const Vec3&, const Vec3&, const Vec3&) override {}
  void SetMasterGain(float) override {}
  double Clock() const override { return clock_; }

  void Advance(float seconds) override {
    // The clock runs on even when every voice is paused or idle.
    clock_ += seconds;
    for (Voice& v : voices_) {
      if (!v.active || v.paused) continue;
      double left = seconds;
      // The delay uses up part of the step and the rest plays. With 0.3 s of delay, a 0.5 s step
      // and pitch 2, the offset grows by 0.4 s.
      if (v.delay > 0) {
        double waited = std::min(v.delay, left);
        v.delay -= waited;
        left -= waited;
      }
      v.offset += float(left) * v.pitch;
      if (v.offset < v.length) continue;
      if (v.loop && v.length > 0)
        v.offset = std::fmod(v.offset, v.length);
      else
        v.active = false;
    }
  }

 private:
  static constexpr int kVoices = 128;
  struct Voice {
    bool active = false;
    bool paused = false;
    bool loop = false;
    float length = 0;
    float offset = 0;
    float pitch = 1;
    double delay = 0;
  };
  std::vector<Voice> voices_ = std::vector<Voice>(kVoices);
  double clock_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSilentBackend() { return std::make_unique<SilentBackend>(); }

}  // namespace engine
