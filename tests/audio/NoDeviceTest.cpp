/*
 * Asks for an output that does not exist and checks that a working silent device comes back, with
 * a single log line giving the reason.
 */
#include <gtest/gtest.h>

#include "AudioTestUtil.h"
#include "engine/audio/Audio.h"

using namespace engine;

TEST(OpenAudioDevice, MissingOutputGivesSilenceAndOneLine) {
  audiotest::LogCapture log;
  auto device = OpenAudioDevice({"longshot test: no such output"});
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->silent());
  ASSERT_EQ(log.lines.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(log.lines[0].rfind("Audio: no sound device (", 0), 0u) << log.lines[0];
  EXPECT_NE(log.lines[0].find("no such output"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("); continuing silently"), std::string::npos) << log.lines[0];

  // The game carries on with the same bookkeeping.
  auto start = device->CreatePlayer();
  start->SetClip(audiotest::Tone(0.5f));
  start->Play();
  EXPECT_TRUE(start->isPlaying());
  // Outlasts the 0.5 s clip.
  device->Update(0.6f);
  EXPECT_FALSE(start->isPlaying());
  EXPECT_EQ(start->playCount(), 1);
  EXPECT_EQ(log.lines.size(), 1u);
}
