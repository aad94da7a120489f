#pragma once
// A sound as the mixer sees it: interleaved signed 16-bit PCM, one or two
// channels, at its own sample rate. Clips are immutable once made and shared
// by pointer, so one footstep clip can be in flight on many voices.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  // Interleaved: frame f, channel c is samples()[f * channels() + c].
  const std::vector<int16_t>& samples() const { return samples_; }
  size_t frames() const { return samples_.size() / size_t(channels_); }
  // Seconds at pitch 1.
  float length() const { return float(double(frames()) / sampleRate_); }

 private:
  std::string name_;
  int channels_;
  int sampleRate_;
  std::vector<int16_t> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// RIFF/WAVE reader. Accepts PCM 8/16/24/32-bit and 32-bit float, mono or
// stereo (also in the extensible header), and converts to 16-bit. On failure
// returns null and sets *error to a sentence starting with `sourceName` (the
// file path for LoadWav). The clip is called `clipName`, or by the source
// name / file stem when that is empty.
AudioClipPtr ParseWav(std::span<const uint8_t> bytes, std::string_view sourceName, std::string* error,
                      std::string_view clipName = {});
AudioClipPtr LoadWav(const std::filesystem::path& path, std::string* error, std::string_view clipName = {});

// Canonical 16-bit PCM WAV bytes of a clip (for content tools and tests).
std::vector<uint8_t> EncodeWav(const AudioClip& clip);

}  // namespace engine
