#pragma once
// The bot's wrist: turns the view toward a point the way a hand on a mouse
// would. A new target is only reacted to after the skill's reaction time;
// the turn is limited to the skill's turn rate and eased toward the aim
// (the view smoothing of the game then lags behind, as it does for a
// player), and the aim strays from the true point by a random offset drawn
// when the target is taken up, which settles over a short time to a small
// tremor. Its output is this frame's look deltas in degrees.
#include "autoplay/BotSkill.h"
#include "engine/core/Math.h"

namespace engine {
class Random;
}

class BotAim {
 public:
  struct Turn {
    float yawDeg = 0;
    float pitchDeg = 0;
  };

  BotAim(const BotSkill& skill, engine::Random& random) : skill_(skill), random_(random) {}

  // Aim at `point`; `targetId` tells one target from another (a new one
  // restarts the reaction and draws a new stray).
  Turn AimAt(const engine::Vec3& eye, const engine::Vec3& forward, const engine::Vec3& point, const void* targetId,
             double now, float dt);
  // Look along a direction (walking, searching): no reaction and no stray.
  Turn LookAlong(const engine::Vec3& forward, const engine::Vec3& direction, float dt, float pitchDeg = 0);
  void Forget() { target_ = nullptr; }

  // The view rests on the aim: the reaction is over, the stray has settled
  // and the crosshair is within `toleranceDeg` of where the hand aims.
  bool Steady(float toleranceDeg) const { return reacted_ && settled_ && trackingErrorDeg_ <= toleranceDeg; }
  float trackingErrorDeg() const { return trackingErrorDeg_; }

  // Yaw (degrees, 0 along +z, growing toward +x) and pitch (up positive).
  static float YawOf(const engine::Vec3& v);
  static float PitchOf(const engine::Vec3& v);
  static float WrapDeg(float a);

 private:
  Turn Toward(const engine::Vec3& forward, float yawDeg, float pitchDeg, float dt);
  void DrawStray(float scale);

  BotSkill skill_;
  engine::Random& random_;
  const void* target_ = nullptr;
  double acquiredAt_ = 0;
  double nextTremor_ = 0;
  float strayYaw_ = 0, strayPitch_ = 0;
  engine::Vec3 lastPoint_{0};
  engine::Vec3 pointVelocity_{0};  // as the eye follows it: leads a walking target
  float trackingErrorDeg_ = 180;
  bool reacted_ = false;
  bool settled_ = false;
};
