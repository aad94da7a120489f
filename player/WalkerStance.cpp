/*
 * Switches the walker between standing, crouched and prone, fits its capsule and camera height to
 * the stance, and handles leaning. The crouch and prone updates act once per press, test the space
 * overhead before rising, and change stance through Enter. UpdateCapsuleHeight then moves the
 * collider toward the chosen height over later steps, so the stance flags can be ahead of the real
 * capsule. Crouch and prone share their timers, which keeps one button from acting right after the
 * other.
 */
#include "contracts/PrefKeys.h"
#include "player/PressMode.h"
#include "player/WalkerStance.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "player/CameraControl.h"
#include "player/Damping.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/PlayerPhysics.h"

namespace {
const engine::Vec3 kUp{0, 1, 0};
}  // namespace

WalkerStance::Stance WalkerStance::stance() const {
  if (w_.prone) return Stance::Prone;
  return w_.crouched ? Stance::Crouched : Stance::Standing;
}

const char* WalkerStance::Name(Stance stance) {
  switch (stance) {
    case Stance::Standing: return "standing";
    case Stance::Crouched: return "crouched";
    case Stance::Prone: return "prone";
  }
  return "?";
}

// Writes both flags together, so crouched and prone are not set at once. The old stance is read
// first for the log, which stays silent when nothing changes.
void WalkerStance::Enter(Stance stance) {
  const Stance was = this->stance();
  w_.crouched = stance == Stance::Crouched;
  w_.prone = stance == Stance::Prone;
  if (was != stance)
    engine::Log::Info(std::string("FPSRigidBodyWalker: ") + Name(was) + " -> " + Name(stance) + " at " +
                      std::to_string(engine::Time().time) + " s");
}

// Centre of the lowest sphere of a test capsule, raised 0.1 so that the floor itself does not
// count as a hit. With the node at 1, a height of 2 and a radius of 0.4, the bottom is 0 and this
// point is at 0.5.
engine::Vec3 WalkerStance::CapsuleBase() const {
  const float bottom = w_.node().position().y - w_.capsuleHeight() * 0.5f;
  engine::Vec3 p = w_.node().position();
  p.y = bottom + w_.capsuleCheckRadius + 0.1f;
  return p;
}

// Undoes the 0.1 of the base, so the upper sphere ends exactly at the wanted height. In the same
// example, 0.5 + 2 - 0.1 - 0.8 gives 1.6, and the radius of 0.4 reaches 2.
engine::Vec3 WalkerStance::CapsuleTop(float height) const {
  return CapsuleBase() + kUp * (height - 0.1f - 2 * w_.capsuleCheckRadius);
}

// Tests the standing height whatever the present one is. From the base it checks the whole body;
// otherwise it starts 0.75 above the node and ignores low obstacles. The radius is cut to 90% so
// that a wall the player merely touches does not block rising.
bool WalkerStance::RoomToStand(bool fromBase) const {
  const engine::Vec3 from = fromBase ? CapsuleBase() : w_.node().position() + kUp * 0.75f;
  return !PlayerPhysics::CheckCapsule(w_.scene(), from, CapsuleTop(w_.standingCapsuleheight), w_.capsuleCheckRadius * 0.9f,
                                      w_.clipMask);
}

bool WalkerStance::RoomToCrouch() const {
  return !PlayerPhysics::CheckCapsule(w_.scene(), CapsuleBase(), CapsuleTop(w_.crouchingCapsuleHeight), w_.capsuleCheckRadius,
                                      w_.clipMask);
}

void WalkerStance::StandUp(float damp) {
  Enter(Stance::Standing);
  w_.camDampSpeed = damp;
}

// Letting go of the crouch button stands up when it is held to crouch, or
// in Both when the press was longer than a tap.
bool WalkerStance::ReleaseStands(float now) const {
  const PressMode mode = PressModeNamed(PrefKeys::CrouchMode.Get());
  // In Both, crouching at 10.0 and letting go at 10.3 stays down, while letting go at 10.6 stands
  // up. Toggle's limit of 999 s in effect ignores the release.
  return now - w_.lastCrouchTime > TapLimit(mode);
}

void WalkerStance::UpdateCrouch(float now) {
  const bool hold = w_.input_ && w_.input_->crouchHold;
  if (hold && !w_.swimming && !w_.climbing) {
    // crouchState stays set until the button is up, so holding it does not flip the stance again
    // and again.
    if (!w_.crouchState && now > w_.lastCrouchTime + w_.crouchDelay) {
      w_.crouchState = true;
      if (!w_.crouched && w_.crouchRisen) {
        if (!w_.prone) {
          Enter(Stance::Crouched);
          w_.camDampSpeed = 0.1f;
          w_.lastCrouchTime = w_.lastProneTime = now;
          w_.sprintActive = false;
        } else if (RoomToCrouch()) {
          Enter(Stance::Crouched);
          w_.crouchRisen = false;
          w_.camDampSpeed = 0.15f;
          w_.lastCrouchTime = w_.lastProneTime = now;
          w_.sprintActive = false;
        }
      } else if (RoomToStand(false)) {
        StandUp(0.2f);
        w_.lastCrouchTime = now;
      }
    }
  } else if (!hold) {
    // Kept before the flag is cleared, because the release counts only on the first step with the
    // button up.
    const bool released = w_.crouchState;
    w_.crouchState = false;
    if (released && w_.crouched && ReleaseStands(now) && RoomToStand(false)) {
      StandUp(0.2f);
      w_.lastCrouchTime = now;
    } else if ((w_.canRun || w_.climbing || w_.swimming) && w_.crouched && RoomToStand(false)) StandUp(0.2f);
  }
}

void WalkerStance::UpdateProne(float now) {
  const bool hold = w_.input_ && w_.input_->proneHold;
  // Going prone needs ground underfoot, which crouching does not.
  if (hold && w_.grounded && !w_.swimming && !w_.climbing) {
    if (!w_.proneState && now > w_.lastProneTime + w_.proneDelay) {
      if (!w_.prone) {
        Enter(Stance::Prone);
        w_.sprintActive = false;
        // The run is ended here directly and does not wait for the next sprint update.
        w_.canRun = false;
        w_.camDampSpeed = 0.1f;
      } else if (RoomToStand(true)) {
        StandUp(0.2f);
      }
      // Stamped even when there was no room to stand, so a blocked try also uses up the press and
      // starts the delay.
      w_.lastProneTime = w_.lastCrouchTime = now;
      w_.proneRisen = false;
      w_.proneState = true;
      w_.crouchRisen = false;
    }
  } else if (!hold) {
    w_.proneState = false;
    if ((w_.canRun || w_.climbing || w_.swimming) && w_.prone && RoomToStand(true)) StandUp(0.2f);
  }
  // Jump works as a way up from either low stance, again only with room overhead.
  if (w_.input_ && w_.input_->jumpHold && (w_.crouched || w_.prone) && RoomToStand(true)) {
    StandUp(0.2f);
    w_.lastProneTime = w_.lastCrouchTime = w_.landStartTime = now;
  }
}

void WalkerStance::UpdateCapsuleHeight(float step) {
  if (engine::Time().time - w_.sceneStartTime_ < 0.5) return;
  // A playerHeightMod of 0 gives 1, and 2.24 gives 2, so a taller player changes height
  // proportionally faster.
  const float f = w_.playerHeightMod / 2.24f + 1;
  const bool thirdPerson = w_.cameraControl_ && w_.cameraControl_->thirdPersonActive;
  float& h = w_.capsule_->height;
  if (w_.prone || w_.Dead()) {
    w_.midPos = w_.proneCamHeight;
    // Prone and death take their height at once, a little below the crouch, with no easing.
    h = w_.crouchingCapsuleHeight / 1.15f;
  } else if (!w_.crouched) {
    w_.midPos = w_.standingCamHeight;
    // At a factor of 1 the capsule grows 3.6 units per second, or 8 in third person, and min stops
    // it at full height.
    h = std::min(w_.standingCapsuleheight, h + f * (thirdPerson ? 2.0f : 0.9f) * 4 * step);
  } else {
    w_.midPos = w_.crouchingCamHeight;
    // Shrinks by 4 units per second at a factor of 1. Coming up from prone, max lifts the capsule
    // straight to crouching height.
    h = std::max(w_.crouchingCapsuleHeight, h - f * 4 * step);
  }
}

void WalkerStance::UpdateLean(float step) {
  if (!w_.allowLeaning) {
    w_.leanAmt = 0;
    if (w_.leanCol_) w_.leanCol_->SetEnabled(false);
    return;
  }
  const bool left = w_.input_ && w_.input_->leanLeftHold;
  const bool right = w_.input_ && w_.input_->leanRightHold;
  const bool canLean = engine::Time().time - w_.sceneStartTime_ > 0.5 && w_.leanDistance > 0 && !w_.Dead() && !w_.canRun &&
                       !w_.prone && w_.grounded;
  // The target returns to the middle on each step, so releasing the button, holding both, or
  // losing the right to lean brings the body back.
  w_.leanAmt = 0;
  if (canLean && left != right) {
    const float r = w_.capsuleCheckRadius;
    const float factor = w_.crouched ? w_.crouchLeanAmt : w_.standLeanAmt;
    const engine::Vec3 origin = w_.node().position();
    const engine::Vec3 from = w_.crouched ? origin : origin + kUp * r;
    const engine::Vec3 to = origin + kUp * (w_.capsuleHeight() * 0.5f - r);
    const engine::Vec3 side = w_.node().right() * (left ? -1.0f : 1.0f);
    // The body is swept sideways over the full lean. Anything in the way cancels the lean
    // entirely; it is not shortened to fit. The sweep uses 80% of the radius to leave some margin
    // at the sides.
    if (!PlayerPhysics::CapsuleCast(w_.scene(), from, to, 0.8f * r, side, w_.leanDistance * factor, w_.clipMask))
      w_.leanAmt = (left ? -1.0f : 1.0f) * w_.leanDistance * factor;
  }
  // The sphere moves to the target at once, while leanPos eases toward it and carries the lean
  // collider along. leanVel must last between steps for the easing to stay smooth.
  if (w_.sphereCol_) w_.sphereCol_->center.x = w_.leanAmt;
  w_.leanPos = damping::SmoothDamp(w_.leanPos, w_.leanAmt, w_.leanVel, 0.1f, step);
  if (w_.leanCol_) {
    w_.leanCol_->SetEnabled(std::fabs(w_.leanAmt) > 0.1f);
    w_.leanCol_->height = w_.crouched ? 0.75f : 1.5f;
    if (w_.leanObj) w_.leanObj->SetLocalPosition({w_.leanPos, w_.crouched ? 0.0f : 0.4f, 0});
  }
}
