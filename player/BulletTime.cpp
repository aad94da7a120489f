/*
 * Update eases the clock's time scale toward slow or normal speed according to bulletTimeActive,
 * which the button toggles and Activate holds on for a time. The state lives in the FPSPlayer.
 * RememberBaseStep has to run before Update, which derives the physics step from the base it
 * stores.
 */
#include "player/BulletTime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"

namespace {

// The physics step at time scale 1. Bullet time scales the clock's step, so
// a mission restarted mid-slow-motion must not take the scaled value for the
// base: the first player of a run remembers it for the run.
float BaseFixedStep() {
  static const engine::Engine* engineSeen = nullptr;
  static float base = 0.02f;
  if (engineSeen != engine::Engine::Current()) {
    engineSeen = engine::Engine::Current();
    base = engine::Time().fixedDeltaTime;
  }
  return base;
}

float MoveToward(float from, float to, float step) {
  // Lands exactly on the target once it is within a step: with step 0.06, 1 toward 0.25 gives
  // 0.94, but 0.3 gives 0.25.
  return std::fabs(to - from) <= step ? to : from + std::copysign(step, to - from);
}

}  // namespace

void BulletTime::RememberBaseStep() {
  p_.initialFixedTime = BaseFixedStep();
  engine::Time().fixedDeltaTime = p_.initialFixedTime;
}

void BulletTime::Update() {
  if (!p_.allowBulletTime) return;
  engine::Clock& clock = engine::Time();
  InputControl* input = p_.InputComponent.get();
  FPSRigidBodyWalker* walker = p_.FPSWalkerComponent.get();
  if (input && input->bulletTimePress) {
    p_.bulletTimeActive = !p_.bulletTimeActive;
    if (walker) walker->moveSpeedMult = p_.bulletTimeActive ? std::max(1.0f, p_.sloMoMoveSpeed) : 1.0f;
  }
  p_.otherfx.SetPitch(clock.timeScale);
  p_.hitmarkfx.SetPitch(clock.timeScale);
  // A stopped clock must stay stopped, so the easing below is skipped; a button press has already
  // been taken above.
  if (clock.timeScale <= 0 || p_.restarting) return;

  // Computed from the unscaled base, so the scaling does not build up: 0.02 at scale 0.25 gives
  // 0.005.
  clock.fixedDeltaTime = p_.initialFixedTime * clock.timeScale;
  const float maxStep = 3 * clock.deltaTime;
  if (p_.bulletTimeActive) {
    if (!p_.bullettimefxstate) {
      p_.otherfx.PlayOnce(p_.enterBulletTimeFx, 1);
      p_.bullettimefxstate = true;
    }
    clock.timeScale = MoveToward(clock.timeScale, p_.bulletTimeSpeed, maxStep);
  } else {
    if (p_.bullettimefxstate) {
      p_.otherfx.PlayOnce(p_.exitBulletTimeFx, 1);
      if (walker) walker->moveSpeedMult = 1;
      p_.bullettimefxstate = false;
    }
    // Within 0.05 of normal speed the scale snaps to exactly 1.
    if (1 - std::fabs(clock.timeScale) > 0.05f) clock.timeScale = MoveToward(clock.timeScale, 1, maxStep);
    else clock.timeScale = 1;
  }
}

engine::Sequence BulletTime::Activate(float duration) {
  // A call during bullet time neither extends nor restarts it.
  if (p_.bulletTimeActive) co_return;
  p_.bulletTimeActive = true;
  const double start = engine::Time().time;
  while (engine::Time().time <= start + duration) co_await engine::Wait(0.1f);
  p_.bulletTimeActive = false;
}
