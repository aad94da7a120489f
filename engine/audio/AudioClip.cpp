/*
 * Reads WAV bytes into 16-bit clips and writes clips back out as WAV. LoadWav pulls in the whole
 * file and hands it to ParseWav, which runs a WavReader: it walks the chunks, checks the format
 * chunk, then decodes the first data chunk. A step that rejects the input stores one message
 * through Fail and returns null or false, and Read puts the source name in front of that message.
 * The format must be known before the data, since the decoder relies on the checks made there.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

// Callers must pass one or two channels and a positive rate, since frames() and length() divide by
// them; the asserts check this in debug builds only.
AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), samples_(std::move(samples)) {
  assert(channels_ == 1 || channels_ == 2);
  assert(sampleRate_ > 0);
  // Drops a trailing partial frame, so seven stereo samples become six and samples().size() is a
  // whole multiple of the channel count.
  samples_.resize(samples_.size() - samples_.size() % size_t(channels_));
}

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before shifting; as a plain int, a top byte of 0x80 or more shifted by 24
// would reach the sign bit.
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct WavFormat {
  uint16_t encoding = 0;  // kFormatPcm or kFormatFloat after unwrapping the extensible header
  int channels = 0;
  int sampleRate = 0;
  int blockAlign = 0;
  int bits = 0;
};

// Each sample converted to 16 bits by keeping its top bits; float is clamped.
int16_t ConvertSample(const uint8_t* p, const WavFormat& f) {
  if (f.encoding == kFormatFloat) {
    float v;
    std::memcpy(&v, p, 4);
    // NaN would pass through clamp unchanged and has no integer value to round to, so non-finite
    // samples become silence.
    if (!std::isfinite(v)) return 0;
    // Scaling by 32767 keeps both ends in range: 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives
    // 16384.
    return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  }
  switch (f.bits) {
    // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    case 8: return int16_t((int(p[0]) - 128) * 256);
    case 16: return int16_t(ReadU16(p));
    // The lowest byte comes first, so starting one byte in drops it: bytes 56 34 12 (hex) give
    // 0x1234. The 32-bit case skips two bytes in the same way.
    case 24: return int16_t(ReadU16(p + 1));
    default: return int16_t(ReadU16(p + 2));  // 32
  }
}

// Holds only views of the bytes and the source name, so both must outlive the reader.
class WavReader {
 public:
  WavReader(std::span<const uint8_t> bytes, std::string_view source) : bytes_(bytes), source_(source) {}

  AudioClipPtr Read(std::string clipName, std::string* error) {
    AudioClipPtr clip = ReadChunks(std::move(clipName));
    if (!clip && error) *error = std::string(source_) + ": " + problem_;
    return clip;
  }

 private:
  AudioClipPtr Fail(std::string problem) {
    problem_ = std::move(problem);
    return nullptr;
  }

  AudioClipPtr ReadChunks(std::string clipName) {
    if (bytes_.size() < 12) return Fail("too short to be a WAV file (" + std::to_string(bytes_.size()) + " bytes)");
    if (std::memcmp(bytes_.data(), "RIFF", 4) != 0 || std::memcmp(bytes_.data() + 8, "WAVE", 4) != 0)
      return Fail("not a RIFF/WAVE file");
    size_t pos = 12;
    bool haveFormat = false;
    WavFormat format;
    // Goes on only while a full 8-byte chunk header fits, which also keeps `remaining` from
    // wrapping below zero. Chunks with other ids are skipped; if one claims a size past the end,
    // the loop stops and the missing chunk is reported.
    while (pos + 8 <= bytes_.size()) {
      const uint8_t* header = bytes_.data() + pos;
      uint32_t size = ReadU32(header + 4);
      size_t body = pos + 8;
      size_t remaining = bytes_.size() - body;
      if (std::memcmp(header, "fmt ", 4) == 0) {
        if (size > remaining) return Fail("truncated in the format chunk");
        if (!ParseFormat(bytes_.subspan(body, size), format)) return nullptr;
        haveFormat = true;
      } else if (std::memcmp(header, "data", 4) == 0) {
        if (!haveFormat) return Fail("data chunk comes before any format chunk");
        if (size > remaining)
          return Fail("truncated: the data chunk declares " + std::to_string(size) + " bytes but only " +
                      std::to_string(remaining) + " follow");
        return Decode(bytes_.subspan(body, size), format, std::move(clipName));
      }
      // A chunk at 12 with a 5-byte body puts the next header at 12 + 8 + 5 + 1 = 26.
      pos = body + size + (size & 1u);  // chunks are padded to even length
    }
    return Fail(haveFormat ? "truncated: no data chunk" : "truncated: no format chunk");
  }

  bool ParseFormat(std::span<const uint8_t> chunk, WavFormat& f) {
    // The comma operator discards the null clip from Fail and returns false, so message and result
    // are set in one statement.
    if (chunk.size() < 16) return Fail("format chunk is too short"), false;
    const uint8_t* p = chunk.data();
    f.encoding = ReadU16(p);
    f.channels = ReadU16(p + 2);
    // A stored rate too large for int turns negative here and is caught by the range check below.
    f.sampleRate = int(ReadU32(p + 4));
    f.blockAlign = ReadU16(p + 12);
    f.bits = ReadU16(p + 14);
    if (f.encoding == kFormatExtensible) {
      if (chunk.size() < 40) return Fail("extensible format chunk is too short"), false;
      // The real encoding replaces the wrapper value, so the checks below and ConvertSample only
      // deal with PCM or float.
      f.encoding = ReadU16(p + 24);  // first two bytes of the sub-format GUID
    }
    if (f.encoding != kFormatPcm && f.encoding != kFormatFloat)
      return Fail("unsupported encoding " + std::to_string(f.encoding) + " (only PCM and float)"), false;
    bool bitsOk = f.encoding == kFormatFloat ? f.bits == 32 : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    if (!bitsOk) return Fail("unsupported sample size of " + std::to_string(f.bits) + " bits"), false;
    if (f.channels != 1 && f.channels != 2)
      return Fail("has " + std::to_string(f.channels) + " channels; only mono and stereo are supported"), false;
    if (f.sampleRate < 1000 || f.sampleRate > 192000)
      return Fail("implausible sample rate " + std::to_string(f.sampleRate)), false;
    // Requires tightly packed samples, for example 2 * 24 / 8 = 6 bytes for 24-bit stereo. Decode
    // depends on it: it divides by blockAlign and steps through the data one sample at a time.
    if (f.blockAlign != f.channels * f.bits / 8)
      return Fail("block size " + std::to_string(f.blockAlign) + " does not match the channels and sample size"), false;
    return true;
  }

  AudioClipPtr Decode(std::span<const uint8_t> data, const WavFormat& f, std::string clipName) {
    // Integer division ignores a partial last frame: 4103 bytes of 16-bit stereo give 1025 frames.
    size_t frames = data.size() / size_t(f.blockAlign);
    if (frames == 0) return Fail("has no audio frames");
    int bytesPerSample = f.bits / 8;
    std::vector<int16_t> samples(frames * size_t(f.channels));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = ConvertSample(data.data() + i * bytesPerSample, f);
    return std::make_shared<AudioClip>(std::move(clipName), f.channels, f.sampleRate, std::move(samples));
  }

  std::span<const uint8_t> bytes_;
  std::string_view source_;
  std::string problem_;
};

void PutU16(uint8_t* at, uint16_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}
void PutU32(uint8_t* at, uint32_t v) {
  PutU16(at, uint16_t(v));
  PutU16(at + 2, uint16_t(v >> 16));
}

}  // namespace

AudioClipPtr ParseWav(std::span<const uint8_t> bytes, std::string_view sourceName, std::string* error,
                      std::string_view clipName) {
  WavReader reader(bytes, sourceName);
  return reader.Read(std::string(clipName.empty() ? sourceName : clipName), error);
}

AudioClipPtr LoadWav(const std::filesystem::path& path, std::string* error, std::string_view clipName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path.string() + ": cannot be opened";
    return nullptr;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string name = clipName.empty() ? path.stem().string() : std::string(clipName);
  return ParseWav(bytes, path.string(), error, name);
}

// Writes a fixed 44-byte header followed by the samples. The RIFF size leaves out its own first 8
// bytes, hence 36 + dataBytes: one second of 8000 Hz mono has 16000 data bytes and a RIFF size of
// 16036. No padding byte is needed, as 16-bit data has an even length.
std::vector<uint8_t> EncodeWav(const AudioClip& clip) {
  constexpr size_t kHeader = 44;
  uint32_t dataBytes = uint32_t(clip.samples().size() * 2);
  uint16_t blockAlign = uint16_t(clip.channels() * 2);
  std::vector<uint8_t> out(kHeader + dataBytes);
  uint8_t* p = out.data();
  std::memcpy(p, "RIFF", 4);
  PutU32(p + 4, 36 + dataBytes);
  std::memcpy(p + 8, "WAVEfmt ", 8);
  PutU32(p + 16, 16);
  PutU16(p + 20, kFormatPcm);
  PutU16(p + 22, uint16_t(clip.channels()));
  PutU32(p + 24, uint32_t(clip.sampleRate()));
  // Bytes per second: 44100 Hz stereo gives 44100 * 4 = 176400.
  PutU32(p + 28, uint32_t(clip.sampleRate()) * blockAlign);
  PutU16(p + 32, blockAlign);
  PutU16(p + 34, 16);
  std::memcpy(p + 36, "data", 4);
  PutU32(p + 40, dataBytes);
  // The cast keeps the bit pattern, so -1 is stored as the bytes FF FF.
  for (size_t i = 0; i < clip.samples().size(); ++i) PutU16(p + kHeader + 2 * i, uint16_t(clip.samples()[i]));
  return out;
}

}  // namespace engine
