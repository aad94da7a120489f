// Which side a captioned sound comes from, for views turned every way, and
// which sounds get a caption at all.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/SoundCaptions.h"

namespace {

TEST(SoundCaptions, DirectionIsSeenFromTheView) {
  struct Case {
    float yawDegrees;           // the view's turn about up (+x right, +z forward at 0)
    engine::Vec3 offset;        // where the sound is from the eye, world space
    const char* direction;
  };
  const Case cases[] = {
      {0, {0, 0, 10}, "ahead"},   {0, {-10, 0, 0}, "left"},  {0, {10, 0, 0}, "right"},
      {0, {0, 0, -10}, "behind"}, {0, {-3, 5, 10}, "ahead"}, {0, {-10, -4, 1}, "left"},
      {90, {10, 0, 0}, "ahead"},  {90, {0, 0, 10}, "left"},  {90, {0, 0, -10}, "right"},
      {180, {10, 0, 0}, "left"},  {-90, {0, 0, 10}, "right"}, {0, {0, 0, 0}, "ahead"},
  };
  const engine::Vec3 eye{5, 1.6f, -3};
  for (const Case& c : cases) {
    const float yaw = c.yawDegrees * 3.14159265f / 180;
    const engine::Vec3 forward{std::sin(yaw), 0, std::cos(yaw)};
    EXPECT_EQ(SoundCaptions::Direction(eye, forward, eye + c.offset), c.direction)
        << "yaw " << c.yawDegrees << " sound at " << c.offset.x << "," << c.offset.y << "," << c.offset.z;
  }
}

TEST(SoundCaptions, OnlyTheSoundsThatMatterForPlay) {
  EXPECT_EQ(SoundCaptions::Caption("Sounds/Shot_NPC"), "Gunfire");
  EXPECT_EQ(SoundCaptions::Caption("Sounds/Step_Dirt3"), "Footsteps");
  EXPECT_EQ(SoundCaptions::Caption("Sounds/Explosion"), "Explosion");
  EXPECT_EQ(SoundCaptions::Caption("Sounds/Alert2"), "Alert call");
  for (const char* quiet : {"Sounds/Shot_Marksman", "Sounds/MissionStart", "Sounds/Beep", "", "Sounds/Shot_"})
    EXPECT_EQ(SoundCaptions::Caption(quiet), "") << quiet;
}

}  // namespace
