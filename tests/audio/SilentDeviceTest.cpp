// Player bookkeeping on the silent backend, which is what headless runs and
// game-logic tests see.
#include <gtest/gtest.h>

#include "AudioTestUtil.h"
#include "engine/audio/Audio.h"

using namespace engine;
using audiotest::Tone;

class SilentDevice : public ::testing::Test {
 protected:
  // The order matters: the player is made from the device, and members are destroyed in reverse,
  // so the player normally goes first.
  std::unique_ptr<AudioDevice> device = CreateSilentAudioDevice();
  std::unique_ptr<AudioPlayer> player = device->CreatePlayer();
  AudioClipPtr second = Tone(1.0f);

  // Feeds time in frame-sized steps, as the game loop does.
  void Run(double seconds) {
    // The last step is shortened so that the steps add up to the time asked for. The small
    // threshold stops a rounding remainder from causing one more Update.
    for (; seconds > 1e-9; seconds -= 1.0 / 60) device->Update(float(std::min(seconds, 1.0 / 60)));
  }
};

TEST_F(SilentDevice, PlayLastsTheClipLengthOverPitch) {
  struct Case {
    float pitch;
    bool loop;
    // A negative stoppedAt marks the looping case, which has no end to check.
    double stillPlayingAt, stoppedAt;  // seconds after Play
  };
  // A 1 s clip lasts 1 / pitch: 0.5 s at pitch 2 and 2 s at pitch 0.5. Each pair of times brackets
  // that end.
  const Case cases[] = {{1, false, 0.95, 1.05}, {2, false, 0.45, 0.55}, {0.5f, false, 1.9, 2.1}, {1, true, 5.0, -1}};
  for (const Case& c : cases) {
    player->SetClip(second);
    player->SetPitch(c.pitch);
    player->SetLoop(c.loop);
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    Run(c.stillPlayingAt);
    EXPECT_TRUE(player->isPlaying()) << "pitch " << c.pitch;
    if (c.stoppedAt > 0) {
      // Only the difference is run, since the clip has already played up to stillPlayingAt.
      Run(c.stoppedAt - c.stillPlayingAt);
      EXPECT_FALSE(player->isPlaying()) << "pitch " << c.pitch;
      EXPECT_EQ(device->activeVoiceCount(), 0) << "finished voices go back to the pool";
    }
    player->Stop();
  }
}

TEST_F(SilentDevice, TimeAdvancesAndCanBeSetBeforePlay) {
  player->SetClip(second);
  player->SetTime(0.5f);
  EXPECT_FLOAT_EQ(player->time(), 0.5f);
  player->Play();
  Run(0.25);
  EXPECT_NEAR(player->time(), 0.75f, 0.02f);
  // 0.5 + 0.25 + 0.3 = 1.05 s, just past the end of the 1 s clip.
  Run(0.3);
  EXPECT_FALSE(player->isPlaying()) << "started half-way through, so it ends early";
  player->Play();
  EXPECT_NEAR(player->time(), 0.0f, 1e-6) << "the start offset applies to one Play only";
}

TEST_F(SilentDevice, PauseHoldsAndPlayResumes) {
  player->SetClip(second);
  player->Play();
  Run(0.4);
  player->Pause();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(player->isPaused());
  // Longer than the whole clip, so a pause that let time through would finish it.
  Run(2.0);
  EXPECT_NEAR(player->time(), 0.4f, 0.02f);
  player->Play();  // resumes rather than restarts
  EXPECT_TRUE(player->isPlaying());
  EXPECT_NEAR(player->time(), 0.4f, 0.02f);
  // Reaches 0.9 s of the clip; the next 0.15 s passes the end. The paused time adds nothing.
  Run(0.5);
  EXPECT_TRUE(player->isPlaying());
  Run(0.15);
  EXPECT_FALSE(player->isPlaying());

  player->Play();
  player->Pause();
  player->UnPause();
  EXPECT_TRUE(player->isPlaying());
  player->Stop();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(player->isPaused());
}

TEST_F(SilentDevice, NullClipIsSilenceAndCountsNothing) {
  // With no clip set, none of these calls may start a voice or raise the play count.
  player->Play();
  player->PlayOneShot(nullptr);
  player->PlayScheduled(1.0);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->playCount(), 0);

  player->SetClip(second);
  player->Play();
  auto beep = Tone(0.1f, 1320);
  player->PlayOneShot(beep, 0.5f);
  // Play and PlayOneShot each count once.
  EXPECT_EQ(player->playCount(), 2);
  EXPECT_EQ(player->lastPlayedClip(), beep);
}

TEST_F(SilentDevice, NewClipCutsThePlayVoiceButNotOneShots) {
  player->SetClip(second);
  player->Play();
  player->PlayOneShot(second);
  player->SetClip(Tone(0.2f));
  // Two voices were active. The Play voice is cut and the new clip waits for its own Play, so only
  // the one-shot is left.
  EXPECT_EQ(device->activeVoiceCount(), 1);
  EXPECT_TRUE(player->isPlaying()) << "the one-shot carries on";
}

TEST_F(SilentDevice, OneShotsOverlapOnASmallPool) {
  auto shot = Tone(0.5f);
  for (int i = 0; i < AudioPlayer::kOneShotVoices; ++i) {
    player->PlayOneShot(shot);
    Run(0.05);
  }
  // The first shot has now run for kOneShotVoices * 0.05 s and must still sound, so this test
  // needs fewer than ten one-shot voices with a 0.5 s clip.
  EXPECT_EQ(device->activeVoiceCount(), AudioPlayer::kOneShotVoices);
  player->PlayOneShot(shot);  // takes over the oldest
  EXPECT_EQ(device->activeVoiceCount(), AudioPlayer::kOneShotVoices);
  // The newest is 0.5 s long from now; the others end before it.
  Run(0.45);
  EXPECT_EQ(device->activeVoiceCount(), 1);
  EXPECT_TRUE(player->isPlaying());
  Run(0.1);
  EXPECT_FALSE(player->isPlaying());

  player->SetLoop(true);  // a looping player's one-shots still end
  player->PlayOneShot(shot);
  Run(0.6);
  EXPECT_FALSE(player->isPlaying());

  player->PlayOneShot(shot);
  player->PlayOneShot(shot);
  // Stop ends one-shots as well as the Play voice.
  player->Stop();
  EXPECT_EQ(device->activeVoiceCount(), 0);
}

TEST_F(SilentDevice, ScheduledPlayStartsOnTheAudioClock) {
  Run(1.0);
  EXPECT_NEAR(device->audioTime(), 1.0, 1e-6);
  auto clip = Tone(0.2f);
  player->SetClip(clip);
  player->PlayScheduled(device->audioTime() + 0.5);
  EXPECT_TRUE(player->isPlaying()) << "a scheduled play counts as playing while it waits";
  Run(0.65);  // 0.5 waiting + 0.15 of the clip
  EXPECT_TRUE(player->isPlaying());
  // Position counts from the clip's start, so the 0.5 s of waiting is left out.
  EXPECT_NEAR(player->time(), 0.15f, 0.02f);
  Run(0.1);
  EXPECT_FALSE(player->isPlaying());

  player->PlayScheduled(0.0);  // in the past: at once
  Run(0.15);
  EXPECT_TRUE(player->isPlaying());
  Run(0.1);
  EXPECT_FALSE(player->isPlaying());

  player->PlayDelayed(0.3f);
  // The delay and the clip end together at 0.3 + 0.2 = 0.5 s, between this check at 0.45 s and the
  // next at 0.55 s.
  Run(0.45);
  EXPECT_TRUE(player->isPlaying());
  Run(0.1);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(SilentDevice, ApplicationPauseFreezesEverythingWithoutChangingState) {
  player->SetClip(second);
  player->Play();
  Run(0.5);
  device->SetPaused(true);
  double clock = device->audioTime();
  Run(5.0);
  // Unlike Pause on a player, a device pause leaves isPlaying true, and the clock must not move at
  // all.
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(device->audioTime(), clock);
  device->SetPaused(false);
  Run(0.45);
  EXPECT_TRUE(player->isPlaying());
  Run(0.1);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(SilentDevice, FullPoolCutsTheOldestOneShotAndSaysSoOnce) {
  audiotest::LogCapture log;
  auto music = device->CreatePlayer();
  music->SetClip(Tone(30.0f));
  music->SetLoop(true);
  music->Play();
  std::vector<std::unique_ptr<AudioPlayer>> crowd;
  // Each shot has its own player, so the device's limit is reached and not the one-shot limit of a
  // single player.
  for (int i = 0; i < device->voiceCapacity() + 3; ++i) {
    crowd.push_back(device->CreatePlayer());
    crowd.back()->PlayOneShot(second);
  }
  EXPECT_EQ(device->activeVoiceCount(), device->voiceCapacity());
  EXPECT_TRUE(music->isPlaying()) << "one-shots are cut before a looping track";
  // The music holds one voice, which leaves capacity - 1 for the shots. Capacity + 3 shots are
  // therefore four too many, and the first four started are cut.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(crowd[i]->isPlaying()) << i;
  EXPECT_TRUE(crowd[4]->isPlaying());
  EXPECT_EQ(log.Count("voices busy"), 1);
}

TEST_F(SilentDevice, PlayersOutliveTheirDevice) {
  player->SetClip(second);
  player->Play();
  device.reset();
  EXPECT_FALSE(player->attached());
  EXPECT_FALSE(player->isPlaying());
  player->Play();
  player->PlayOneShot(second);
  player->SetVolume(0.3f);
  // One play before the device went away and two after it: the count goes on without a device.
  EXPECT_EQ(player->playCount(), 3);
}
