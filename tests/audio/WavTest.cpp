/*
 * Feeds WAV bytes to the parser and the file loader and checks the clip or the error text that
 * comes back. Most inputs are built by hand, byte by byte, so that headers can be valid, unusual
 * or wrong at will; the encoder supplies the round trip and the files on disk. Parsing is expected
 * to turn each supported sample format into 16-bit samples and to name the source in each error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "AudioTestUtil.h"
#include "engine/audio/AudioClip.h"

using namespace engine;

namespace {

// WAV numbers are stored low byte first: 0x1234 becomes 0x34, 0x12.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, uint16_t(v));
  Put16(b, uint16_t(v >> 16));
}
// Takes exactly four characters and leaves out the terminator, so the tag must be at least that
// long.
void PutTag(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

// The test tables fill this by position, so the order of the fields matters. Left empty, it
// describes 16-bit mono PCM.
struct WavFormatChunk {
  uint16_t encoding = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  bool extensible = false;
  uint16_t subFormat = 1;
};

// A WAV with an arbitrary format chunk, an unknown odd-sized chunk before the
// data (to exercise the padding rule) and the given raw sample bytes.
std::vector<uint8_t> MakeWav(const WavFormatChunk& f, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  Put32(b, 0);  // readers must not rely on the RIFF size
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  // The longer form is the 16 basic bytes, a 2-byte extension size and 22 bytes of extension.
  Put32(b, f.extensible ? 40 : 16);
  // 0xFFFE tells a reader to take the real encoding from the sub-format further on.
  Put16(b, f.extensible ? 0xFFFE : f.encoding);
  Put16(b, f.channels);
  Put32(b, f.rate);
  // Bytes per frame: 16-bit stereo gives 2 * 16 / 8 = 4.
  uint16_t block = uint16_t(f.channels * f.bits / 8);
  Put32(b, f.rate * block);
  Put16(b, block);
  Put16(b, f.bits);
  if (f.extensible) {
    Put16(b, 22);
    Put16(b, f.bits);
    // Speaker mask: 3 is front left and front right, 4 is front centre.
    Put32(b, f.channels == 2 ? 3 : 4);
    Put16(b, f.subFormat);
    // Fills the 16-byte sub-format identifier with zeros after its first two bytes, so the reader
    // has to accept it on those two alone.
    for (int i = 0; i < 14; ++i) b.push_back(0);
  }
  PutTag(b, "LIST");
  // The size leaves out the pad byte. A reader that skips just three bytes lands on the pad and
  // misses the data chunk.
  Put32(b, 3);
  b.insert(b.end(), {'a', 'b', 'c', 0});  // three bytes plus the pad byte
  PutTag(b, "data");
  Put32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

}  // namespace

TEST(Wav, EncodedClipsReadBackUnchanged) {
  for (int channels : {1, 2}) {
    auto tone = audiotest::Tone(0.05f, 440, 44100, channels);
    std::string error;
    AudioClipPtr back = ParseWav(EncodeWav(*tone), "mem.wav", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->channels(), channels);
    EXPECT_EQ(back->sampleRate(), 44100);
    EXPECT_EQ(back->samples(), tone->samples());
    EXPECT_NEAR(back->length(), 0.05f, 1e-4f);
  }
}

TEST(Wav, SampleFormatsConvertToSixteenBits) {
  struct Case {
    const char* label;
    WavFormatChunk fmt;
    std::vector<uint8_t> data;
    std::vector<int16_t> expected;
  };
  float half = 0.5f, minusOne = -1.0f, tooLoud = 3.0f;
  // The floats are copied in the machine's own byte order, which matches the file format on a
  // little-endian host.
  std::vector<uint8_t> floats(12);
  std::memcpy(&floats[0], &half, 4);
  std::memcpy(&floats[4], &minusOne, 4);
  std::memcpy(&floats[8], &tooLoud, 4);
  // Expected values follow from the conversion: 8-bit 0xFF is (255 - 128) * 256 = 32512, and
  // 24-bit 0x1234AA drops its low byte to give 0x1234. Floats scale by 32767, so 0.5 rounds to
  // 16384, -1 gives -32767 and 3.0 is clamped to 1.
  const Case cases[] = {
      {"8-bit unsigned", {1, 1, 8000, 8}, {0x80, 0xFF, 0x00}, {0, 127 * 256, -32768}},
      {"16-bit stereo", {1, 2, 8000, 16}, {0x34, 0x12, 0xFF, 0xFF}, {0x1234, -1}},
      {"24-bit keeps the top bits", {1, 1, 8000, 24}, {0xAA, 0x34, 0x12, 0x00, 0x00, 0x80}, {0x1234, -32768}},
      {"32-bit integer", {1, 1, 8000, 32}, {0x00, 0x00, 0x34, 0x12}, {0x1234}},
      {"32-bit float, clamped", {3, 1, 8000, 32}, floats, {16384, -32767, 32767}},
      {"extensible PCM", {1, 1, 8000, 16, true, 1}, {0x01, 0x00}, {1}},
  };
  for (const Case& c : cases) {
    std::string error;
    AudioClipPtr clip = ParseWav(MakeWav(c.fmt, c.data), c.label, &error, "Sounds/Test");
    ASSERT_TRUE(clip) << c.label << ": " << error;
    EXPECT_EQ(clip->name(), "Sounds/Test");
    EXPECT_EQ(clip->sampleRate(), 8000) << c.label;
    EXPECT_EQ(clip->samples(), c.expected) << c.label;
  }
}

TEST(Wav, BrokenFilesAreRejectedWithTheReason) {
  auto good = MakeWav({}, {1, 0, 2, 0, 3, 0, 4, 0});
  // Removes three of the eight sample bytes, which leaves the five named in the expected message.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
  std::vector<uint8_t> notRiff = good;
  std::memcpy(notRiff.data(), "RIFX", 4);
  struct Case {
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // The 36-byte case is the 12-byte RIFF header plus the 24-byte format chunk, so it ends before
  // any data chunk. The last case must report the sub-format, not the 0xFFFE marker.
  const Case cases[] = {
      {{'R', 'I', 'F', 'F'}, "too short"},
      {notRiff, "not a RIFF/WAVE"},
      {truncated, "truncated: the data chunk declares 8 bytes but only 5 follow"},
      {std::vector<uint8_t>(good.begin(), good.begin() + 36), "truncated"},
      {MakeWav({1, 6, 8000, 16}, {0, 0}), "6 channels"},
      {MakeWav({2, 1, 8000, 16}, {0, 0}), "unsupported encoding 2"},
      {MakeWav({1, 1, 8000, 12}, {0, 0}), "12 bits"},
      {MakeWav({1, 1, 8000, 16}, {}), "no audio frames"},
      {MakeWav({1, 1, 8000, 16, true, 2}, {0, 0}), "unsupported encoding 2"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseWav(c.bytes, "content/sounds/Bad.wav", &error)) << c.reason;
    // The source name has to come first in the message.
    EXPECT_EQ(error.rfind("content/sounds/Bad.wav: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << "expected '" << c.reason << "' in: " << error;
  }
}

TEST(Wav, LoadingNamesTheFile) {
  auto dir = std::filesystem::temp_directory_path() / ("longshot_wav_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto bytes = EncodeWav(*audiotest::Tone(0.01f));
  {
    // Each temporary stream closes at the end of its statement, so both files are complete on disk
    // before they are loaded.
    std::ofstream(dir / "Half.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size() / 2));
    std::ofstream(dir / "Whole.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::string error;
  AudioClipPtr whole = LoadWav(dir / "Whole.wav", &error);
  ASSERT_TRUE(whole) << error;
  // With no name given, the clip takes the file name without its extension.
  EXPECT_EQ(whole->name(), "Whole");

  EXPECT_FALSE(LoadWav(dir / "Half.wav", &error));
  EXPECT_NE(error.find((dir / "Half.wav").string()), std::string::npos) << error;
  EXPECT_NE(error.find("truncated"), std::string::npos) << error;

  EXPECT_FALSE(LoadWav(dir / "Missing.wav", &error));
  EXPECT_NE(error.find("Missing.wav: cannot be opened"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}
