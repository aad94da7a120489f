// The bot's aim behaves like a hand: nothing moves before the reaction
// time, no frame turns faster than the skill allows, and the view comes to
// rest on the target with a stray that settles below the target's size.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "autoplay/BotAim.h"
#include "engine/core/Random.h"

namespace {

// A view that turns exactly by what the hand asks (no game smoothing).
struct View {
  float yaw = 0, pitch = 0;
  engine::Vec3 Forward() const {
    const float y = glm::radians(yaw), p = glm::radians(pitch);
    return {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
  }
  void Apply(const BotAim::Turn& t) {
    yaw += t.yawDeg;
    pitch += t.pitchDeg;
  }
};

constexpr float kDt = 1.0f / 60;

TEST(BotAim, WaitsForTheReactionTimeThenTurnsNoFasterThanTheSkill) {
  for (float level : {0.0f, 0.7f, 1.0f}) {
    SCOPED_TRACE(level);
    const BotSkill skill = BotSkill::FromLevel(level);
    engine::Random random(3);
    BotAim aim(skill, random);
    View view;
    const engine::Vec3 eye(0), target(30, 1, 0);  // 90 degrees to the right
    int target_id = 0;
    double t = 0;
    for (; t < skill.reactionTime - kDt; t += kDt) {
      const BotAim::Turn turn = aim.AimAt(eye, view.Forward(), target, &target_id, t, kDt);
      EXPECT_EQ(turn.yawDeg, 0);
      EXPECT_EQ(turn.pitchDeg, 0);
    }
    bool turned = false;
    for (; t < 3; t += kDt) {
      const BotAim::Turn turn = aim.AimAt(eye, view.Forward(), target, &target_id, t, kDt);
      EXPECT_LE(std::hypot(turn.yawDeg, turn.pitchDeg), skill.turnRateDeg * kDt + 1e-3f);
      turned = turned || turn.yawDeg > 0;
      view.Apply(turn);
    }
    EXPECT_TRUE(turned);
    // At rest on the target: within the settled tremor of the true point.
    const float off = glm::degrees(std::acos(glm::dot(view.Forward(), glm::normalize(target - eye))));
    EXPECT_LT(off, skill.aimErrorDeg * 0.1f + 0.05f);
    EXPECT_TRUE(aim.Steady(skill.aimErrorDeg * 0.1f + 0.05f));
  }
}

TEST(BotAim, ANewTargetRestartsTheReaction) {
  const BotSkill skill = BotSkill::FromLevel(0.7f);
  engine::Random random(5);
  BotAim aim(skill, random);
  View view;
  int first = 0, second = 0;
  double t = 0;
  for (; t < 1.5; t += kDt) view.Apply(aim.AimAt({0, 0, 0}, view.Forward(), {0, 0, 20}, &first, t, kDt));
  EXPECT_TRUE(aim.Steady(0.5f));
  const BotAim::Turn turn = aim.AimAt({0, 0, 0}, view.Forward(), {20, 0, 0}, &second, t, kDt);
  EXPECT_EQ(turn.yawDeg, 0);
  EXPECT_FALSE(aim.Steady(0.5f));
}

TEST(BotAim, LookAlongTakesTheShortWayRound) {
  engine::Random random(1);
  BotAim aim(BotSkill::FromLevel(1), random);
  View view;
  view.yaw = 170;
  // -170 is 20 degrees away across the back, not 340 the other way.
  const float y = glm::radians(-170.0f);
  const BotAim::Turn t = aim.LookAlong(view.Forward(), {std::sin(y), 0, std::cos(y)}, kDt);
  EXPECT_GT(t.yawDeg, 0);
}

}  // namespace
