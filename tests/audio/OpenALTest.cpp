// The OpenAL backend, heard through the loopback device: what a player does
// must show up in the rendered samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "AudioTestUtil.h"
#include "engine/audio/Audio.h"

using namespace engine;

namespace {

constexpr int kRate = 48000;

struct Levels {
  double left = 0, right = 0;
  // Averages the power of the two sides, not their levels: 0.4 on the left alone gives about 0.28.
  double both() const { return std::sqrt((left * left + right * right) / 2); }
};

// Gives each test a loopback device and one player. Sound advances only as a test renders it, so
// results depend on frame counts and not on real time.
class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    device = OpenLoopbackAudioDevice(kRate, &why);
    // Skipping in SetUp also skips the test body, so the tests can use the device and player
    // without checking them.
    if (!device) GTEST_SKIP() << "no OpenAL loopback here: " << why;
    player = device->CreatePlayer();
  }

  // Returns interleaved stereo, two floats per frame. The check is an EXPECT because a fatal
  // assertion cannot be used in a function that returns a value.
  std::vector<float> Render(int frames) {
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_TRUE(device->RenderLoopback(out.data(), frames));
    return out;
  }
  // Renders without calling Update. A test that needs the device's own per-frame work must call it
  // or use Onsets. Calls that ignore the result just move the mix forward.
  Levels Rms(int frames) {
    auto out = Render(frames);
    Levels l;
    for (int f = 0; f < frames; ++f) {
      l.left += double(out[2 * f]) * out[2 * f];
      l.right += double(out[2 * f + 1]) * out[2 * f + 1];
    }
    l.left = std::sqrt(l.left / frames);
    l.right = std::sqrt(l.right / frames);
    return l;
  }
  // Renders in frame-sized blocks with an Update between, as the game loop
  // would; returns the frames (counted from the call) where sound begins
  // after silence.
  std::vector<long> Onsets(int totalFrames, int block = 800) {
    std::vector<long> onsets;
    // Kept across blocks, so a sound that spans a block boundary counts once. A single quiet frame
    // ends a sound, so a sine would report new onsets at its zero crossings; use Level clips here.
    bool sounding = false;
    for (int done = 0; done < totalFrames; done += block) {
      auto out = Render(block);
      for (int f = 0; f < block; ++f) {
        bool now = std::fabs(out[2 * f]) > 1e-4f || std::fabs(out[2 * f + 1]) > 1e-4f;
        if (now && !sounding) onsets.push_back(done + f);
        sounding = now;
      }
      device->Update(float(block) / kRate);
    }
    return onsets;
  }

  // Declared before the player so that the player is destroyed first.
  std::unique_ptr<AudioDevice> device;
  std::unique_ptr<AudioPlayer> player;
};

}  // namespace

TEST_F(Loopback, APlayedClipIsHeardUntilStopped) {
  EXPECT_EQ(Rms(2048).both(), 0.0) << "nothing playing, nothing heard";
  player->SetClip(audiotest::Tone(1.0f));
  player->Play();
  EXPECT_GT(Rms(4800).both(), 0.1);
  player->Stop();
  Rms(1024);  // the stop lands at the next mixing block
  EXPECT_EQ(Rms(4800).both(), 0.0);
}

TEST_F(Loopback, IsPlayingEndsWithTheRenderedClip) {
  player->SetClip(audiotest::Tone(0.1f));
  player->Play();
  // 2400 frames are 0.05 s, half the clip; the 4800 that follow run past its end.
  Rms(2400);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_NEAR(player->time(), 0.05f, 0.02f);
  Rms(4800);
  EXPECT_FALSE(player->isPlaying());
  // The play state has already changed from rendering alone; the voice count is read after an
  // Update.
  device->Update(0.1f);
  EXPECT_EQ(device->activeVoiceCount(), 0);
}

TEST_F(Loopback, PlacementPansAndAttenuates) {
  player->SetClip(audiotest::Tone(5.0f));
  player->SetLoop(true);
  player->SetMinDistance(1);
  player->SetMaxDistance(100);
  // Places the listener at the origin, restarts the looping tone at the given position and
  // measures it once the change has settled.
  auto levelAt = [&](Vec3 position, float blend, const Quat& listener = Quat(1, 0, 0, 0)) {
    device->SetListener(Vec3(0), listener);
    player->SetSpatialBlend(blend);
    player->SetPosition(position);
    player->Play();
    Rms(1024);  // let the change reach the mixer
    return Rms(4800);
  };
  Levels right = levelAt({4, 0, 0}, 1);
  EXPECT_GT(right.right, 2 * right.left);
  Levels left = levelAt({-4, 0, 0}, 1);
  EXPECT_GT(left.left, 2 * left.right);
  Levels turned = levelAt({4, 0, 0}, 1, EulerDegrees({0, 180, 0}));
  EXPECT_GT(turned.left, 2 * turned.right) << "facing the other way, the right is on the left";

  // With a minimum distance of 1, the gains at 2 m and 4 m are 1/2 and 1/4, hence a ratio of 2.
  Levels near = levelAt({0, 0, 2}, 1), far = levelAt({0, 0, 4}, 1);
  EXPECT_NEAR(near.both() / far.both(), 2.0, 0.2) << "level falls as minDistance / distance";
  // At the minimum distance the 3D gain is full, so it should match the 2D level. This close level
  // is the reference for the checks below.
  Levels flat = levelAt({0, 0, 50}, 0), close = levelAt({0, 0, 1}, 1);
  EXPECT_NEAR(flat.both() / close.both(), 1.0, 0.1) << "2D ignores distance";
  // Half of 8 m is 4 m, and 1/4 is the gain there.
  Levels half = levelAt({0, 0, 8}, 0.5f);
  EXPECT_NEAR(half.both() / close.both(), 0.25, 0.03) << "a half blend sounds from half way (4 m)";

  player->SetRolloff(AudioRolloff::Linear);
  player->SetMaxDistance(10);
  EXPECT_LT(levelAt({0, 0, 10}, 1).both(), 1e-4) << "linear roll-off is silent at maxDistance";
  // Linear gain from 1 m to 10 m is (10 - 5.5) / (10 - 1) = 0.5.
  EXPECT_NEAR(levelAt({0, 0, 5.5f}, 1).both() / close.both(), 0.5, 0.05);
}

TEST_F(Loopback, ScheduledPlaysStartOnTheSample) {
  player->SetClip(audiotest::Level(0.05f));
  // Moves the clock off zero, so a start time taken as relative would show up as a wrong onset.
  Rms(480);
  double t0 = device->audioTime();
  EXPECT_NEAR(t0, 480.0 / kRate, 1e-6) << "the audio clock counts mixed frames";
  player->PlayScheduled(t0 + 0.1);
  auto onsets = Onsets(kRate / 2);
  ASSERT_EQ(onsets.size(), 1u);
  EXPECT_NEAR(onsets[0], 0.1 * kRate, 2);

  // Beyond what OpenAL holds itself: the device waits, then hands over.
  player->PlayScheduled(device->audioTime() + 0.6);
  onsets = Onsets(kRate);
  ASSERT_EQ(onsets.size(), 1u);
  EXPECT_NEAR(onsets[0], 0.6 * kRate, 2);

  // Automatic fire: two channels alternating 97 ms apart, scheduled ahead
  // and heard on that rhythm whatever the caller's frame blocks are.
  auto other = device->CreatePlayer();
  other->SetClip(audiotest::Level(0.02f));
  player->SetClip(audiotest::Level(0.02f));
  double start = device->audioTime() + 0.05;
  player->PlayScheduled(start);
  other->PlayScheduled(start + 0.097);
  // Blocks of 1600 frames put both starts inside a block: frame 2400 in the second, and 2400 +
  // 4656 = 7056 in the fifth. Each clip lasts 960 frames, which leaves silence between the two
  // onsets.
  onsets = Onsets(kRate / 2, 1600);
  ASSERT_EQ(onsets.size(), 2u);
  EXPECT_NEAR(onsets[0], 0.05 * kRate, 2);
  EXPECT_NEAR(onsets[1] - onsets[0], 0.097 * kRate, 2);
}

TEST_F(Loopback, MasterVolumeAndApplicationPauseSilenceEverything) {
  player->SetClip(audiotest::Tone(5.0f));
  player->Play();
  double full = Rms(4800).both();
  ASSERT_GT(full, 0.1);
  device->SetMasterVolume(0);
  // Discarded so that the volume change has reached the mix before it is measured.
  Rms(1024);
  EXPECT_LT(Rms(4800).both(), 1e-4);
  device->SetMasterVolume(1);
  device->SetPaused(true);
  Rms(1024);
  EXPECT_LT(Rms(4800).both(), 1e-4);
  EXPECT_TRUE(player->isPlaying()) << "held, not stopped";
  device->SetPaused(false);
  Rms(1024);
  EXPECT_NEAR(Rms(4800).both(), full, 0.05 * full);
}

TEST_F(Loopback, OneShotsMixTogether) {
  player->PlayOneShot(audiotest::Tone(1.0f, 1000), 0.5f);
  Rms(1024);
  double one = Rms(4800).both();
  player->PlayOneShot(audiotest::Tone(1.0f, 1500), 0.5f);
  Rms(1024);
  double two = Rms(4800).both();
  EXPECT_GT(one, 0.05);
  // Powers add for tones of different frequency, so the level grows by the square root of 2. Two
  // tones of the same pitch in phase would double it. The 4800 measured frames hold 100 and 150
  // whole cycles, so the cross term averages out.
  EXPECT_NEAR(two / one, std::sqrt(2.0), 0.1) << "two unrelated tones of equal level";
}
