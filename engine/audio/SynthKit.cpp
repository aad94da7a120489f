/*
 * Turns layer descriptions into samples and mixes them into one clip. Add renders a layer into a
 * scratch buffer, filters it, then applies envelope and pan while summing into the mix; Finish
 * normalises the mix and converts it to 16 bits. Two generators run side by side, one for noise
 * samples and one for the recipes' random choices, so the length of a noise layer does not disturb
 * later choices. Both advance with use, which makes the order of calls part of the result.
 */
#include "engine/audio/SynthKit.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/ClipSynth.h"

namespace engine::synth {

namespace {
constexpr double kTwoPi = 6.283185307179586;

// sin(2 pi x) for x in [0, 1): a 7th-order odd polynomial on the folded
// quarter wave, within 4e-6 of the library sine and several times faster.
float FastSine(double x) {
  double t = x < 0.5 ? x : x - 1.0;                  // (-0.5, 0.5)
  // Mirrors the outer quarters inward, where the sine has equal values: 0.4 becomes 0.1.
  if (t > 0.25) t = 0.5 - t;
  else if (t < -0.25) t = -0.5 - t;                  // [-0.25, 0.25]
  double y = kTwoPi * t, y2 = y * y;
  return float(y * (1.0 + y2 * (-1.0 / 6 + y2 * (1.0 / 120 + y2 * (-1.0 / 5040 + y2 * (1.0 / 362880))))));
}

// Expects a phase in [0, 1). Noise has no phase and is handled in Add before this is reached.
float Oscillator(Source source, double phase) {
  switch (source) {
    case Source::Sine: return FastSine(phase);
    case Source::Triangle: return float(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
    case Source::Square: return phase < 0.5 ? 1.0f : -1.0f;
    case Source::Saw: return float(2 * phase - 1);
    case Source::Noise: break;
  }
  return 0;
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

// At least one frame is kept, so a clip is never empty. The noise seed is forced odd because
// xorshift would stay at zero for ever if it started there.
Buffer::Buffer(float seconds, int channels, uint32_t seed, int sampleRate)
    : rate_(sampleRate),
      channels_(channels),
      frames_(size_t(std::max(1.0f, std::round(seconds * float(sampleRate))))),
      state_(0x9E3779B97F4A7C15ull ^ seed),
      noise_(seed | 1u),
      mix_(frames_ * size_t(channels), 0.0f) {}

// xorshift32: white noise is most of what the recipes draw, and it needs no
// more than this.
float Buffer::NextNoise() {
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  // Reading the bits as signed and dividing by 2^31 maps them to -1 to 1.
  return float(int32_t(noise_)) * (1.0f / 2147483648.0f);
}

float Buffer::Random(float lo, float hi) {
  // splitmix64: small, fast and the same everywhere.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Keeps the top 53 bits, as many as a double holds exactly, and scales them to [0, 1).
  double unit = double(z >> 11) * (1.0 / 9007199254740992.0);
  return lo + float(unit) * (hi - lo);
}

int Buffer::RandomInt(int lo, int hiInclusive) {
  int span = hiInclusive - lo + 1;
  // Rounding to float can make the draw equal span, so the result is capped. For 0 to 4 the span
  // is 5: 3.7 gives 3, and 5.0 gives 4 instead of 5.
  return lo + std::min(span - 1, int(Random(0.0f, float(span))));
}

void Buffer::Add(const Layer& l) {
  size_t first = size_t(std::max(0.0f, l.start) * float(rate_));
  if (first >= frames_) return;
  // A layer reaching past the end is shortened, and its glide and release are then fitted to the
  // shorter count, so it still fades out.
  size_t count = std::min(frames_ - first, size_t(std::max(0.0f, l.duration) * float(rate_)));
  if (count == 0) return;
  scratch_.assign(count, 0.0f);
  // Pitch glide and decay advance by a constant factor per sample.
  double freq = l.freq;
  // The count-th root of the frequency ratio, so that multiplying once per sample arrives at
  // freqEnd at the end.
  double glideStep = (l.freqEnd > 0 && l.freq > 0) ? std::pow(double(l.freqEnd) / l.freq, 1.0 / double(count)) : 1.0;
  double vibratoPhase = 0, phase = 0;
  const double perSample = 1.0 / rate_;
  for (size_t i = 0; i < count; ++i) {
    if (l.source == Source::Noise) {
      scratch_[i] = NextNoise();
      continue;
    }
    scratch_[i] = Oscillator(l.source, phase);
    double f = freq;
    if (l.vibratoDepth > 0) {
      f *= 1.0 + l.vibratoDepth * FastSine(vibratoPhase);
      vibratoPhase += double(l.vibratoHz) * perSample;
      if (vibratoPhase >= 1) vibratoPhase -= 1;
    }
    phase += f * perSample;
    if (phase >= 1) phase -= std::floor(phase);
    freq *= glideStep;
  }
  // Filtering comes before the envelope, so the attack and release also fade whatever the filters
  // ring or smear.
  Filter(scratch_, l);
  // Panning lowers the far side and never raises the near one: 0.35 gives left 0.65, right 1.
  // Centre is full on both.
  float left = channels_ == 2 ? std::min(1.0f, 1.0f - l.pan) : 1.0f;
  float right = channels_ == 2 ? std::min(1.0f, 1.0f + l.pan) : 1.0f;
  size_t attackEnd = size_t(std::max(0.0f, l.attack) * float(rate_));
  size_t releaseFrames = size_t(std::max(0.0f, l.release) * float(rate_));
  double decayStep = l.decay > 0 ? std::exp(-1.0 / (double(l.decay) * rate_)) : 1.0;
  double decay = 1;
  // The decay runs from the first sample, under the attack, and falls to about 37% after `decay`
  // seconds.
  for (size_t i = 0; i < count; ++i, decay *= decayStep) {
    float env = float(decay) * l.amp;
    if (i < attackEnd) env *= float(i) / float(attackEnd);
    // The last sample is scaled by 1 / (releaseFrames + 1). With no release the test fails for
    // every sample, as count - i is at least 1.
    if (count - i <= releaseFrames) env *= float(count - i) / float(releaseFrames + 1);
    float v = scratch_[i] * env;
    size_t at = (first + i) * size_t(channels_);
    mix_[at] += v * left;
    if (channels_ == 2) mix_[at + 1] += v * right;
  }
}

// Works in place, in series: low-pass, high-pass, then band-pass, each starting from rest.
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
      // The high-pass is the input minus its own low-passed copy.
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
  // The loudest sample lands on the requested peak however many layers were summed. A silent mix
  // gets gain 0 instead of a division by zero.
  float gain = maxAbs > 0 ? peak / maxAbs : 0.0f;
  std::vector<int16_t> samples(mix_.size());
  for (size_t i = 0; i < mix_.size(); ++i) {
    float v = std::clamp(mix_[i] * gain, -1.0f, 1.0f) * 32767.0f;
    // The cast truncates toward zero, so half a step is added away from zero to round to nearest.
    samples[i] = int16_t(v >= 0 ? v + 0.5f : v - 0.5f);
  }
  return std::make_shared<AudioClip>(std::move(name), channels_, rate_, std::move(samples));
}

}  // namespace engine::synth
