#pragma once
// Helpers shared by the audio tests: hand-made clips and a log capture.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "tests/support/LogCapture.h"

namespace audiotest {

// A steady full-scale sine, no fades: its level is the same all through.
inline engine::AudioClipPtr Tone(float seconds, float hz = 1000, int rate = 48000, int channels = 1,
                                 float amp = 0.5f) {
  size_t frames = size_t(seconds * float(rate));
  std::vector<int16_t> s(frames * size_t(channels));
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      s[f * channels + c] = int16_t(std::lround(amp * 32767 * std::sin(6.283185307 * hz * double(f) / rate)));
  return std::make_shared<engine::AudioClip>("tone", channels, rate, std::move(s));
}

// A constant level: the first rendered sample that differs from zero marks
// the exact frame where the clip starts.
inline engine::AudioClipPtr Level(float seconds, int rate = 48000, float amp = 0.5f) {
  std::vector<int16_t> s(size_t(seconds * float(rate)), int16_t(amp * 32767));
  return std::make_shared<engine::AudioClip>("level", 1, rate, std::move(s));
}

using testsupport::LogCapture;

}  // namespace audiotest
