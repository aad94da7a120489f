#pragma once
// The building blocks of the built-in sounds: a float mix buffer and layers
// (an oscillator or noise, an envelope, a pitch glide, simple filters, a pan)
// added into it. Everything is driven by a seeded generator, so a recipe
// makes the same samples on every run and every machine with the same build.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::synth {

enum class Source { Sine, Triangle, Square, Saw, Noise };

struct Layer {
  Source source = Source::Sine;
  float start = 0;         // seconds into the clip
  float duration = 0.1f;
  float freq = 440;        // oscillators; ignored by noise
  float freqEnd = 0;       // > 0: exponential glide to this by the end
  float vibratoHz = 0;
  float vibratoDepth = 0;  // fraction of the frequency
  float amp = 1;
  // Envelope: linear attack, exponential decay with time constant `decay`
  // (0 = none), linear release over the last `release` seconds.
  float attack = 0.002f;
  float decay = 0;
  float release = 0.005f;
  float lowpass = 0;       // one-pole cut-offs in Hz, 0 = off
  float highpass = 0;
  float bandpass = 0;      // resonant band-pass centre in Hz, 0 = off
  float q = 1;
  float pan = 0;           // -1 left .. 1 right (stereo buffers)
};

// Layer with chainable setters, so a recipe line reads as the sound it adds:
//   b.Add(Hiss(0, 0.03f, 1).Env(0.0005f, 0.008f).Hp(1800));
struct L : Layer {
  L& Env(float attackS, float decayS, float releaseS = 0.005f) {
    attack = attackS;
    decay = decayS;
    release = releaseS;
    return *this;
  }
  L& Glide(float toHz) {
    freqEnd = toHz;
    return *this;
  }
  L& Vib(float hz, float depth) {
    vibratoHz = hz;
    vibratoDepth = depth;
    return *this;
  }
  L& Lp(float hz) {
    lowpass = hz;
    return *this;
  }
  L& Hp(float hz) {
    highpass = hz;
    return *this;
  }
  L& Bp(float hz, float quality) {
    bandpass = hz;
    q = quality;
    return *this;
  }
  L& Pan(float p) {
    pan = p;
    return *this;
  }
};

inline L Osc(Source source, float start, float duration, float freq, float amp) {
  L l;
  l.source = source;
  l.start = start;
  l.duration = duration;
  l.freq = freq;
  l.amp = amp;
  return l;
}
inline L Hiss(float start, float duration, float amp) { return Osc(Source::Noise, start, duration, 0, amp); }

class Buffer {
 public:
  Buffer(float seconds, int channels, uint32_t seed, int sampleRate = 44100);

  void Add(const Layer& layer);
  // Uniform in [lo, hi], from the buffer's own seeded generator.
  float Random(float lo, float hi);
  int RandomInt(int lo, int hiInclusive);
  float seconds() const { return float(frames_) / float(rate_); }

  // Scales to the given peak and quantises to 16 bits.
  AudioClipPtr Finish(std::string name, float peak) const;

 private:
  float NextNoise();
  void Filter(std::vector<float>& signal, const Layer& layer) const;

  int rate_;
  int channels_;
  size_t frames_;
  uint64_t state_;
  uint32_t noise_;
  std::vector<float> mix_;
  std::vector<float> scratch_;
};

// FNV-1a of the name without its "Sounds/" prefix, so each clip seeds its
// own variation and both spellings of a name sound the same.
uint32_t SeedFromName(const std::string& name);

}  // namespace engine::synth
