/*
 * Sets the walker's vertical motion in water and on ladders, and times the harm from holding
 * breath too long. The state sits in the walker, whose fields are read and written directly.
 * UpdateLadderAndWater stores the ladder speed that LadderClimbSpeed returns on forward input, and
 * in water it overwrites the body's vertical velocity before ApplySwimming adds to it, so it has
 * to run first in a step.
 */
#include "player/WalkerSwimAndClimb.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/RigidBody.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/Damping.h"
#include "player/PlayerPhysics.h"

using damping::MoveTowards;

namespace {
const engine::Vec3 kUp{0, 1, 0};
}  // namespace

void WalkerSwimAndClimb::UpdateLadderAndWater() {
  const float moveY = w_.input_ ? w_.input_->moveY : 0;
  if (!w_.climbing && !w_.swimming) return;
  const float pitch = w_.LookPitch();
  float vertical = 0;
  if (moveY > 0.1f) {
    if (w_.climbing) {
      // A level view still climbs at 0.2. With climbSpeed 4, a pitch of 48 gives 4 * 0.25 * 1 +
      // 0.2 = 1.2.
      w_.verticalSpeedAmt = std::clamp(w_.climbSpeed * 0.25f * (pitch / 48) + 0.2f, -w_.climbSpeed, w_.climbSpeed);
      return;  // the ladder's vertical speed goes in with the movement impulse
    }
    if (!w_.belowWater) {
      // At the surface only a steep look down dives: with swimSpeed 4, a pitch of -60 gives 1 - 4
      // * 1.25 = -4.
      vertical = pitch < -55 ? 1 - w_.swimSpeed * std::fabs(pitch / 48) : 0;
    } else {
      vertical = w_.swimSpeed * (pitch / 48) + 1;
      if (pitch <= -15 && PlayerPhysics::CapsuleCast(w_.scene(), w_.p1_, w_.p2_, w_.capsuleCheckRadius, -kUp, w_.capsuleCastHeight,
                                                     w_.clipMask))
        vertical = 0;
    }
  }
  if (w_.climbing) return;
  engine::Vec3 v = w_.body_->velocity();
  // Replacing the old value each step keeps the speed that ApplySwimming adds from piling up.
  v.y = vertical;
  w_.body_->SetVelocity(v);
}

float WalkerSwimAndClimb::LadderClimbSpeed() const {
  const float moveY = w_.input_ ? w_.input_->moveY : 0;
  if (moveY > 0.1f) return w_.verticalSpeedAmt;
  if (w_.input_ && w_.input_->jumpHold) return 0.75f * w_.climbSpeed;
  if (w_.input_ && w_.input_->crouchHold) return -0.75f * w_.climbSpeed;
  return 0;
}

void WalkerSwimAndClimb::UpdateDrowning(float now) {
  if (w_.holdingBreath) {
    // With a holdBreathDuration of 15, drowning is flagged after 10 seconds and damage starts
    // after 15, repeating about every 1.75.
    if (now > w_.diveStartTime + w_.holdBreathDuration / 1.5f) w_.drowning = true;
    if (now > w_.diveStartTime + w_.holdBreathDuration) {
      if (!w_.drownDamageStarted_ || now > w_.lastDrownDamageTime_ + 1.75f) {
        w_.drownDamageStarted_ = true;
        w_.lastDrownDamageTime_ = now;
        if (w_.player_) w_.player_->ApplyDamage(w_.drownDamage, nullptr, false);
      }
    }
  } else {
    w_.drownDamageStarted_ = false;
    if (w_.drowning) {
      if (w_.player_) w_.PlayAtCamera(w_.player_->gasp, 0.75f);
      w_.drowning = false;
    }
  }
}

void WalkerSwimAndClimb::ApplySwimming(float now, float step) {
  w_.body_->useGravity = false;
  const bool jumpHold = w_.input_ && w_.input_->jumpHold;
  const bool crouchHold = w_.input_ && w_.input_->crouchHold;
  auto applyVertical = [&] {
    float target = -0.2f;
    if (jumpHold && w_.belowWater) {
      target = 3;
      if (w_.holdingBreath) w_.canWaterJump = false;
    } else if (crouchHold) {
      target = -3;
    }
    // At the surface the added speed is dropped at once unless crouch is held; otherwise it eases
    // by 4 per second, so 0 to 3 takes 0.75 seconds.
    if (!w_.belowWater && !crouchHold) w_.swimmingVerticalSpeed = 0;
    else w_.swimmingVerticalSpeed = MoveTowards(w_.swimmingVerticalSpeed, target, 4 * step);
    if (!jumpHold) w_.canWaterJump = true;
    // On top of the vertical speed the swim stroke gave this step (looking
    // up or down while swimming forward rises or dives).
    w_.body_->AddForce(kUp * w_.swimmingVerticalSpeed, engine::ForceMode::VelocityChange);
  };
  // During the first 0.2 seconds of swimming, buoyancy acts only if the walker landed recently and
  // the cast finds nothing close below.
  if (now > w_.swimStartTime + 0.2f) {
    applyVertical();
  } else if (now < w_.landStartTime + 0.3f &&
             !PlayerPhysics::CapsuleCast(w_.scene(), w_.p1_, w_.p2_, w_.capsuleCheckRadius * 0.9f, -kUp, w_.capsuleCastHeight,
                                         w_.clipMask)) {
    applyVertical();
  }
}
