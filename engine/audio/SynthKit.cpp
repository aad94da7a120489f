#include "engine/audio/SynthKit.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/ClipSynth.h"

namespace engine::synth {

namespace {
constexpr double kTwoPi = 6.283185307179586;

float Oscillator(Source source, double phase) {
  double frac = phase - std::floor(phase);
  switch (source) {
    case Source::Sine: return float(std::sin(kTwoPi * frac));
    case Source::Triangle: return float(frac < 0.5 ? 4 * frac - 1 : 3 - 4 * frac);
    case Source::Square: return frac < 0.5 ? 1.0f : -1.0f;
    case Source::Saw: return float(2 * frac - 1);
    case Source::Noise: break;
  }
  return 0;
}

float Envelope(const Layer& l, float t) {
  float a = l.attack > 0 ? std::min(t / l.attack, 1.0f) : 1.0f;
  float d = l.decay > 0 ? std::exp(-t / l.decay) : 1.0f;
  float r = l.release > 0 ? std::clamp((l.duration - t) / l.release, 0.0f, 1.0f) : 1.0f;
  return a * d * r;
}
}  // namespace

uint32_t SeedFromName(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : ClipResourceKey(name)) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

Buffer::Buffer(float seconds, int channels, uint32_t seed, int sampleRate)
    : rate_(sampleRate),
      channels_(channels),
      frames_(size_t(std::max(1.0f, std::round(seconds * float(sampleRate))))),
      state_(0x9E3779B97F4A7C15ull ^ seed),
      mix_(frames_ * size_t(channels), 0.0f) {}

float Buffer::NextNoise() { return Random(-1.0f, 1.0f); }

float Buffer::Random(float lo, float hi) {
  // splitmix64: small, fast and the same everywhere.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  double unit = double(z >> 11) * (1.0 / 9007199254740992.0);
  return lo + float(unit) * (hi - lo);
}

int Buffer::RandomInt(int lo, int hiInclusive) {
  int span = hiInclusive - lo + 1;
  return lo + std::min(span - 1, int(Random(0.0f, float(span))));
}

void Buffer::Add(const Layer& l) {
  size_t first = size_t(std::max(0.0f, l.start) * float(rate_));
  if (first >= frames_) return;
  size_t count = std::min(frames_ - first, size_t(std::max(0.0f, l.duration) * float(rate_)));
  scratch_.assign(count, 0.0f);
  double phase = 0;
  float glide = (l.freqEnd > 0 && l.freq > 0) ? l.freqEnd / l.freq : 1.0f;
  for (size_t i = 0; i < count; ++i) {
    float t = float(i) / float(rate_);
    float v;
    if (l.source == Source::Noise) {
      v = NextNoise();
    } else {
      v = Oscillator(l.source, phase);
      float f = glide == 1.0f ? l.freq : l.freq * std::pow(glide, t / std::max(l.duration, 1e-6f));
      if (l.vibratoDepth > 0) f *= 1.0f + l.vibratoDepth * float(std::sin(kTwoPi * l.vibratoHz * t));
      phase += double(f) / rate_;
    }
    scratch_[i] = v;
  }
  Filter(scratch_, l);
  float left = channels_ == 2 ? std::min(1.0f, 1.0f - l.pan) : 1.0f;
  float right = channels_ == 2 ? std::min(1.0f, 1.0f + l.pan) : 1.0f;
  for (size_t i = 0; i < count; ++i) {
    float v = scratch_[i] * l.amp * Envelope(l, float(i) / float(rate_));
    size_t at = (first + i) * size_t(channels_);
    mix_[at] += v * left;
    if (channels_ == 2) mix_[at + 1] += v * right;
  }
}

void Buffer::Filter(std::vector<float>& s, const Layer& l) const {
  auto onePole = [this](float cutoff) { return 1.0f - float(std::exp(-kTwoPi * cutoff / rate_)); };
  if (l.lowpass > 0) {
    float a = onePole(l.lowpass), y = 0;
    for (float& x : s) x = (y += a * (x - y));
  }
  if (l.highpass > 0) {
    float a = onePole(l.highpass), y = 0;
    for (float& x : s) {
      y += a * (x - y);
      x -= y;
    }
  }
  if (l.bandpass > 0) {
    // Chamberlin state-variable filter; stable while the centre stays well
    // below a sixth of the sample rate, which the recipes respect.
    float f = 2.0f * float(std::sin(kTwoPi * 0.5 * std::min(l.bandpass, rate_ / 6.5f) / rate_));
    float damping = 1.0f / std::max(l.q, 0.5f);
    float low = 0, band = 0;
    for (float& x : s) {
      low += f * band;
      float high = x - low - damping * band;
      band += f * high;
      x = band;
    }
  }
}

AudioClipPtr Buffer::Finish(std::string name, float peak) const {
  float maxAbs = 0;
  for (float v : mix_) maxAbs = std::max(maxAbs, std::fabs(v));
  float gain = maxAbs > 0 ? peak / maxAbs : 0.0f;
  std::vector<int16_t> samples(mix_.size());
  for (size_t i = 0; i < mix_.size(); ++i)
    samples[i] = int16_t(std::lround(std::clamp(mix_[i] * gain, -1.0f, 1.0f) * 32767.0f));
  return std::make_shared<AudioClip>(std::move(name), channels_, rate_, std::move(samples));
}

}  // namespace engine::synth
