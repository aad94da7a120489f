/*
 * Exercises the built-in sound recipes and the library that lets files on disk take their place.
 * The recipe tests measure each clip by peak, energy, zero crossings or centre of energy, so a
 * recipe can be retuned as long as its character holds. The library tests first write WAV files
 * into a folder of their own, then open a library on it and compare what it returns with the
 * written clip or the recipe. Messages are checked through a log capture.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "AudioTestUtil.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/audio/ClipSynth.h"

using namespace engine;

namespace {

// The highest absolute sample as a fraction of full scale, 0 for an empty clip. A sample of -32768
// gives slightly more than 1.
float Peak(const AudioClip& c) {
  int m = 0;
  for (int16_t s : c.samples()) m = std::max(m, std::abs(int(s)));
  return float(m) / 32767.0f;
}

// Mean square of the samples between two fractions of the clip. Dividing by the count lets ranges
// of unequal length be compared, and the floor of 1 keeps an empty range from dividing by zero.
double Energy(const AudioClip& c, float fromFraction, float toFraction) {
  size_t a = size_t(fromFraction * float(c.samples().size())), b = size_t(toFraction * float(c.samples().size()));
  double e = 0;
  for (size_t i = a; i < b; ++i) e += double(c.samples()[i]) * c.samples()[i];
  return e / double(std::max<size_t>(1, b - a));
}

}  // namespace

TEST(ClipSynth, EveryBuiltInNameMakesAnAudibleRepeatableClip) {
  auto names = BuiltInClipNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    AudioClipPtr a = SynthesiseClip(name);
    ASSERT_TRUE(a) << name;
    EXPECT_EQ(a->name(), name);
    EXPECT_GT(a->length(), 0.02f) << name;
    EXPECT_LT(a->length(), 10.0f) << name;
    EXPECT_GT(Peak(*a), 0.2f) << name;
    // Compares samples, not pointers, so any noise in a recipe has to come out the same on each
    // call.
    EXPECT_EQ(SynthesiseClip(name)->samples(), a->samples()) << name << " differs between two calls";
  }
}

TEST(ClipSynth, NamesResolveWithOrWithoutPrefixAndByVariant) {
  AudioClipPtr prefixed = SynthesiseClip("Sounds/Shot_Pistol");
  ASSERT_TRUE(prefixed);
  EXPECT_EQ(prefixed->name(), "Sounds/Shot_Pistol");
  EXPECT_EQ(prefixed->samples(), SynthesiseClip("Shot_Pistol")->samples());

  EXPECT_NE(SynthesiseClip("Step_Dirt1")->samples(), SynthesiseClip("Step_Dirt2")->samples());
  EXPECT_NE(SynthesiseClip("Shot_Pistol")->samples(), SynthesiseClip("Shot_Rifle")->samples());
  // A numbered set needs its number, and 0 and 5 lie outside 1 to 4. Click has no variants, so a
  // digit after it makes the name unknown, and a bare prefix names nothing.
  for (const char* missing : {"Step_Dirt", "Step_Dirt0", "Step_Dirt5", "Click2", "NoSuchSound", "Sounds/", ""})
    EXPECT_FALSE(SynthesiseClip(missing)) << missing;
}

TEST(ClipSynth, SoundsHaveTheirCharacter) {
  // A shot is loud at once and dies away.
  for (const char* shot : {"Shot_Pistol", "Shot_Rifle", "Shot_Shotgun", "Shot_SMG", "Shot_Sniper"}) {
    AudioClipPtr c = SynthesiseClip(shot);
    // Twenty times the mean square is about 4.5 times the amplitude, first tenth against second
    // half.
    EXPECT_GT(Energy(*c, 0, 0.1f), 20 * Energy(*c, 0.5f, 1.0f)) << shot;
  }
  // The count-up beep is a 1320 Hz tone: count zero crossings while it sounds.
  AudioClipPtr beep = SynthesiseClip("Beep");
  const auto& b = beep->samples();
  // Quiet ends are trimmed first, because silence would lengthen the measured time and make the
  // tone read too low.
  size_t first = 0, last = b.size() - 1;
  while (first < last && std::abs(b[first]) < 100) ++first;
  while (last > first && std::abs(b[last]) < 100) --last;
  int crossings = 0;
  // A sine changes sign twice per cycle: 264 crossings in 0.1 s are 132 cycles, which is 1320 Hz.
  for (size_t i = first + 1; i <= last; ++i) crossings += (b[i - 1] < 0) != (b[i] < 0);
  EXPECT_NEAR(crossings / 2.0 / (double(last - first) / beep->sampleRate()), 1320, 40);
  // A click is a tick, shorter than any step.
  EXPECT_LT(SynthesiseClip("Click")->length(), 0.05f);
  // Music is a stereo loop whose ends meet without a jump.
  AudioClipPtr music = SynthesiseClip("Music");
  EXPECT_EQ(music->channels(), 2);
  EXPECT_NEAR(music->length(), 8.0f, 0.01f);
  const auto& s = music->samples();
  // Samples are interleaved, so this compares a channel's first sample with the same channel's
  // last one. The limit of 300 is about 1% of full scale.
  for (int c = 0; c < 2; ++c) EXPECT_LT(std::abs(s[c] - s[s.size() - 2 + c]), 300) << "channel " << c;
}

// When a clip's sound falls, on average: the centre of its energy in time.
double EnergyCentre(const AudioClip& c) {
  const auto& s = c.samples();
  double sum = 0, weighted = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double e = double(s[i]) * s[i];
    sum += e;
    weighted += e * double(i);
  }
  // Seconds for a mono clip, where one sample is one frame. A silent clip gives 0 instead of
  // dividing by zero.
  return sum > 0 ? weighted / sum / c.sampleRate() : 0;
}

TEST(ClipSynth, TheClipsOfAStepSetAreDifferentFeetNotOneSampleRepeated) {
  for (const char* set : {"Step_Dirt", "Step_Stone", "Step_Grass", "Step_Gravel", "Step_Sand", "Step_Wood",
                          "Step_Metal", "Step_Water", "Step_Climb", "Step_Default"}) {
    SCOPED_TRACE(set);
    // Both start beyond any real centre, so the first variant sets them. Centres of 0.050 s and
    // 0.055 s give a ratio of 1.1 and pass.
    double lo = 1e9, hi = 0;
    for (int v = 1; v <= 4; ++v) {
      AudioClipPtr c = SynthesiseClip(std::string(set) + std::to_string(v));
      ASSERT_TRUE(c);
      lo = std::min(lo, EnergyCentre(*c));
      hi = std::max(hi, EnergyCentre(*c));
    }
    // Firmer and lighter treads ring on for longer or shorter.
    EXPECT_GT(hi / lo, 1.08) << "energy centres " << lo << " .. " << hi << " s";
  }
}

class ClipLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test process: ctest runs these cases in parallel.
    content = std::filesystem::temp_directory_path() /
              ("longshot_cliplib_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(content);
    std::filesystem::create_directories(content / "sounds");
  }
  void TearDown() override { std::filesystem::remove_all(content); }
  void Write(const std::string& file, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // library looks for it.
    std::ofstream(content / "sounds" / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::filesystem::path content;
};

TEST_F(ClipLibraryTest, AContentFileReplacesTheRecipe) {
  auto recorded = audiotest::Tone(0.3f, 220, 22050);
  Write("Click.wav", EncodeWav(*recorded));
  ClipLibrary library(content);
  AudioClipPtr click = library.Get("Sounds/Click");
  ASSERT_TRUE(click);
  EXPECT_EQ(click->name(), "Sounds/Click");
  EXPECT_EQ(click->samples(), recorded->samples());
  // Compares the pointers themselves, so an equal clip loaded a second time would fail here.
  EXPECT_EQ(library.Get("Sounds/Click"), click) << "second lookup comes from the cache";
  EXPECT_EQ(library.Get("Beep")->samples(), SynthesiseClip("Beep")->samples());
}

TEST_F(ClipLibraryTest, BrokenFileFallsBackToTheRecipeWithAMessage) {
  auto bytes = EncodeWav(*audiotest::Tone(0.1f));
  // Dropping ten bytes removes five samples while the header still declares them.
  bytes.resize(bytes.size() - 10);
  Write("Beep.wav", bytes);
  audiotest::LogCapture log;
  ClipLibrary library(content);
  AudioClipPtr beep = library.Get("Sounds/Beep");
  ASSERT_TRUE(beep);
  EXPECT_EQ(beep->samples(), SynthesiseClip("Beep")->samples());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find((content / "sounds" / "Beep.wav").string()), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("truncated"), std::string::npos) << log.lines[0];
}

TEST_F(ClipLibraryTest, UnknownNameIsReportedOnceAndIsNull) {
  audiotest::LogCapture log;
  ClipLibrary library(content);
  EXPECT_FALSE(library.Get("Sounds/Kazoo"));
  EXPECT_FALSE(library.Get("Sounds/Kazoo"));
  EXPECT_FALSE(library.Get(""));
  // Two requests for the unknown name leave one line, and the empty name adds none.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("\"Sounds/Kazoo\""), std::string::npos) << log.lines[0];
}
