/*
 * Moves the player by adding velocity changes to a rigid body. Update handles facing, crouch and
 * prone, friction and the jump once per frame; FixedUpdate handles input, falling, speeds, ground
 * tests and movement on the physics step. The two exchange results through shared fields such as
 * grounded, jumping, inputX and inputY. Order matters within a step: the airborne or grounded
 * branch works from the ground state it inherits, then the ground and slope tests refresh it, and
 * ApplyMovement and ApplyGravity use the fresh result. Collision callbacks add platform riding and
 * steep contacts.
 */
#include "player/FPSRigidBodyWalker.h"

#include <algorithm>
#include <cmath>

#include "contracts/WeaponInventory.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "player/CameraControl.h"
#include "player/Damping.h"
#include "engine/core/Terrain.h"
#include "player/FPSPlayer.h"
#include "player/Footsteps.h"
#include "player/InputControl.h"
#include "player/MovingPlatform.h"
#include "player/PlayerPhysics.h"
#include "player/PressMode.h"
#include "player/PlayerVoice.h"
#include "player/SmoothMouseLook.h"

LONGSHOT_COMPONENT(FPSRigidBodyWalker);

using damping::Lerp;
using damping::MoveTowards;

namespace {

const engine::Vec3 kUp{0, 1, 0};

float Now() { return float(engine::Time().time); }

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Tilt of a surface from level, in degrees.
float SlopeAngle(const engine::Vec3& normal) {
  const float len = glm::length(normal);
  if (len <= 0) return 0;
  // Rounding can carry the ratio just past 1, where acos yields NaN, hence the clamp. A normal of
  // (0.6, 0.8, 0) gives about 36.9 degrees, and a zero-length normal was already taken as level.
  return glm::degrees(std::acos(std::clamp(normal.y / len, -1.0f, 1.0f)));
}

}  // namespace

void FPSRigidBodyWalker::Reflect(engine::FieldVisitor& v) {
  v.Field("walkSpeed", walkSpeed);
  v.Field("sprintSpeed", sprintSpeed);
  v.Field("swimSpeed", swimSpeed);
  v.Field("jumpSpeed", jumpSpeed);
  v.Field("climbSpeed", climbSpeed);
  v.Field("moveSpeedMult", moveSpeedMult);
  v.Field("InputLerpSpeed", InputLerpSpeed);
  v.Field("diagonalStrafeAmt", diagonalStrafeAmt);
  v.Field("backwardSpeedPercentage", backwardSpeedPercentage);
  v.Field("crouchSpeedPercentage", crouchSpeedPercentage);
  v.Field("proneSpeedPercentage", proneSpeedPercentage);
  v.Field("strafeSpeedPercentage", strafeSpeedPercentage);
  v.Field("zoomSpeedPercentage", zoomSpeedPercentage);
  v.Field("allowSprinting", allowSprinting);
  v.Field("allowProne", allowProne);
  v.Field("allowJumping", allowJumping);
  v.Field("allowCrouch", allowCrouch);
  v.Field("allowLeaning", allowLeaning);
  static const std::vector<const char*> sprintModes{"hold", "toggle", "both"};
  v.Enum("sprintMode", sprintMode, sprintModes);
  v.Field("sprintDelay", sprintDelay);
  v.Field("limitedSprint", limitedSprint);
  v.Field("sprintRegenWait", sprintRegenWait);
  v.Field("sprintRegenTime", sprintRegenTime);
  v.Field("staminaForSprint", staminaForSprint);
  v.Field("catchBreathSound", catchBreathSound);
  v.Field("forwardSprintOnly", forwardSprintOnly);
  v.Field("sprintReload", sprintReload);
  v.Field("jumpCancelsSprint", jumpCancelsSprint);
  v.Field("leanDistance", leanDistance);
  v.Field("standLeanAmt", standLeanAmt);
  v.Field("crouchLeanAmt", crouchLeanAmt);
  v.Field("leanObj", leanObj);
  v.Field("lowerGunForClimb", lowerGunForClimb);
  v.Field("lowerGunForSwim", lowerGunForSwim);
  v.Field("lowerGunForHold", lowerGunForHold);
  v.Field("jumpingAnims", jumpingAnims);
  v.Field("holdBreathDuration", holdBreathDuration);
  v.Field("drownDamage", drownDamage);
  v.Field("slopeLimit", slopeLimit);
  v.Field("maxStepHeight", maxStepHeight);
  v.Field("stepHeight", stepHeight);
  v.Field("stepDelay", stepDelay);
  v.Field("lowerMoveFriction", lowerMoveFriction);
  v.Field("verticalSpeedLimit", verticalSpeedLimit);
  v.Field("fallDamageThreshold", fallDamageThreshold);
  v.Field("fallDamageMultiplier", fallDamageMultiplier);
  v.Field("verticalSpeedAmt", verticalSpeedAmt);
  v.Field("antiBunnyHopFactor", antiBunnyHopFactor);
  v.Field("crouchDelay", crouchDelay);
  v.Field("proneDelay", proneDelay);
  v.Field("eyeHeight", eyeHeight);
  v.Field("standingCamHeight", standingCamHeight);
  v.Field("crouchingCamHeight", crouchingCamHeight);
  v.Field("proneCamHeight", proneCamHeight);
  v.Field("standingCapsuleheight", standingCapsuleheight);
  v.Field("crouchingCapsuleHeight", crouchingCapsuleHeight);
  v.Field("clipMask", clipMask);
  v.Field("maxVelocityChange", maxVelocityChange);
  v.Field("mainObj", mainObj);
  v.Field("weaponObj", weaponObj);
  v.Field("CameraObj", CameraObj);
  v.Field("dirtLand", dirtLand);
  v.Field("woodLand", woodLand);
  v.Field("metalLand", metalLand);
  v.Field("waterLand", waterLand);
  v.Field("stoneLand", stoneLand);
  // State, for the console and tests.
  v.Field("speed", speed);
  v.Field("speedAmtX", speedAmtX);
  v.Field("speedAmtY", speedAmtY);
  v.Field("inputX", inputX);
  v.Field("inputY", inputY);
  v.Field("moving", moving);
  v.Field("grounded", grounded);
  v.Field("jumping", jumping);
  v.Field("falling", falling);
  v.Field("fallStartLevel", fallStartLevel);
  v.Field("fallingDistance", fallingDistance);
  v.Field("crouched", crouched);
  v.Field("prone", prone);
  v.Field("midPos", midPos);
  v.Field("sprintActive", sprintActive);
  v.Field("canRun", canRun);
  v.Field("cancelSprint", cancelSprint);
  v.Field("staminaForSprintAmt", staminaForSprintAmt);
  v.Field("staminaDepleted", staminaDepleted);
  v.Field("leanAmt", leanAmt);
  v.Field("leanPos", leanPos);
  v.Field("hideWeapon", hideWeapon);
  v.Field("inWater", inWater);
  v.Field("belowWater", belowWater);
  v.Field("swimming", swimming);
  v.Field("holdingBreath", holdingBreath);
  v.Field("drowning", drowning);
  v.Field("climbing", climbing);
  v.Field("noClimbingSfx", noClimbingSfx);
  v.Field("climbPull", climbPull);
  v.Field("landStartTime", landStartTime);
  v.Field("jumpBtn", jumpBtn);
  v.Field("holdingObject", holdingObject);
  v.Field("zoomSpeed", zoomSpeed);
  v.Field("playerParented", playerParented);
  v.Field("velocity", velocity);
}

float FPSRigidBodyWalker::capsuleHeight() const { return capsule_ ? capsule_->height : standingCapsuleheight; }
float FPSRigidBodyWalker::capsuleRadius() const { return capsule_ ? capsule_->radius : 0.5f; }
// Uses the same limit as FPSPlayer::dead(). Without an FPSPlayer on the node the walker never
// counts as dead.
bool FPSRigidBodyWalker::Dead() const { return player_ && player_->hitPoints < 1; }

// ---------------------------------------------------------------------------
// Set-up

void FPSRigidBodyWalker::OnEnable() {
  body_ = node().GetComponent<engine::RigidBody>();
  if (body_) {
    // Contacts must not tip or spin the body; its heading comes from FaceView.
    body_->freezeRotation = true;
    body_->useGravity = true;
  }
  capsule_ = node().GetComponent<engine::CapsuleCollider>();
  leanCol_ = leanObj ? leanObj->GetComponent<engine::CapsuleCollider>() : nullptr;
  sphereCol_ = node().GetComponent<engine::SphereCollider>();
  if (!body_ || !capsule_)
    engine::Log::Error("<color=red>FPSRigidBodyWalker:</color> the player needs a RigidBody and a CapsuleCollider on " +
                       node().Path() + "; it will not move.");
}

void FPSRigidBodyWalker::Start() {
  sceneStartTime_ = engine::Time().time;
  player_ = node().GetComponent<FPSPlayer>();
  input_ = node().GetComponent<InputControl>();
  if (CameraObj) {
    mouseLook_ = CameraObj->GetComponent<SmoothMouseLook>();
    cameraControl_ = CameraObj->GetComponentInChildren<CameraControl>(true);
  }
  if (CameraObj) footsteps_ = CameraObj->GetComponent<Footsteps>();
  terrain_ = engine::Terrain::Active(scene());
  TakeLandingClips();
  if (cameraControl_) cameraSmoothSpeedAmt = cameraControl_->camSmoothSpeed;
  // These are shares of full speed. A scene value of 1.5 is cut to 1, so none of them can make the
  // player faster.
  backwardSpeedPercentage = std::clamp(backwardSpeedPercentage, 0.0f, 1.0f);
  crouchSpeedPercentage = std::clamp(crouchSpeedPercentage, 0.0f, 1.0f);
  proneSpeedPercentage = std::clamp(proneSpeedPercentage, 0.0f, 1.0f);
  strafeSpeedPercentage = std::clamp(strafeSpeedPercentage, 0.0f, 1.0f);
  zoomSpeedPercentage = std::clamp(zoomSpeedPercentage, 0.0f, 1.0f);
  moveSpeedMult = 1;
  staminaForSprintAmt = staminaForSprint;
  speed = walkSpeed;

  const float height = standingCapsuleheight;
  if (capsule_) capsule_->height = height;
  // A capsule 2.24 high gives 0 here and leaves the jump below unchanged.
  playerHeightMod = standingCapsuleheight - 2.24f;
  // The casts are a tenth thinner than the body, so a wall it merely rubs against is less likely
  // to be taken for an obstacle or for ground.
  capsuleCheckRadius = capsuleRadius() * 0.9f;
  if (leanCol_) leanCol_->radius = capsuleCheckRadius;
  capsuleCastHeight = height * 0.45f;
  rayCastHeight = height * 1.3f;
  // Taller players get a stronger jump so they clear the same obstacles.
  jumpSpeed = jumpSpeed / (1 - playerHeightMod / height);
  lowpos = node().position().y;
  if (capsule_) capsuleMaterial_ = capsule_->material;
  sprintDelay = TapLimit(PressMode(sprintMode));
  // The lean capsule rides along with the body; it is for shots and sight
  // lines, and must never push the body it belongs to.
  if (capsule_ && leanCol_) engine::Physics::IgnoreCollision(*capsule_, *leanCol_);
  // UpdateSpeeds slows the player while midPos is below the standing camera height, so starting
  // exactly at that height gives full speed from the first step.
  midPos = standingCamHeight;
  started_ = true;
}

// ---------------------------------------------------------------------------
// Geometry helpers





engine::Vec3 FPSRigidBodyWalker::MoveDirection() const {
  // Uses the raw input, not the smoothed one, turned by the node's rotation. The result is not of
  // unit length and is zero without input, so callers check its length before they cast along it.
  const float mx = input_ ? input_->moveX : 0, my = input_ ? input_->moveY : 0;
  return node().TransformDirection(engine::Vec3(mx * limitStrafeSpeed, 0, my * limitStrafeSpeed));
}

float FPSRigidBodyWalker::LookPitch() const { return mouseLook_ ? mouseLook_->inputY : 0; }

void FPSRigidBodyWalker::PlayAtCamera(const std::string& clip, float volume) {
  engine::Node* cam = cameraControl_ ? &cameraControl_->node() : &node();
  PlayClipAt(clip, cam->position(), volume, 0, 1, 1, 500);
}


// ---------------------------------------------------------------------------
// Per frame

void FPSRigidBodyWalker::Update() {
  if (!started_ || !body_) return;
  const float now = Now();
  // Taken afresh every frame, so the casts follow a capsule whose radius has been changed.
  capsuleCheckRadius = capsuleRadius() * 0.9f;
  FaceView();
  if (allowCrouch) stance_.UpdateCrouch(now);
  if (allowProne) stance_.UpdateProne(now);
  engine::Node* cam = cameraControl_ ? &cameraControl_->node() : nullptr;
  // The camera's real height trails the crouch and prone flags while the view glides. The risen
  // flags below are set from this height, so the player counts as up only once the view has come
  // up.
  const float camAbove = cam ? cam->position().y - node().position().y : midPos;
  if (camAbove > 0.95f * standingCamHeight) {
    camDampSpeed = 0.1f;
    if (!prone) proneRisen = true;
  }
  // Relies on moving from the frame before, as it is refreshed a few lines down. FPSPlayer drops
  // the aim while proneMove is set.
  proneMove = moving && prone;
  if (camAbove > 0.5f * crouchingCamHeight && !crouchRisen) {
    crouchRisen = true;
    camDampSpeed = 0.1f;
  }
  moving = std::fabs(inputY) > 0.15f || std::fabs(inputX) > 0.15f;
  UpdateFriction();
  UpdateJumpAndLanding(now);
}

void FPSRigidBodyWalker::FaceView() {
  if (!CameraObj) return;
  // Only the yaw is copied. Taking the pitch too would tilt the capsule and point MoveDirection
  // into the floor or the sky.
  const float yaw = CameraObj->eulerAngles().y;
  node().SetRotation(engine::EulerDegrees({0, yaw, 0}));
}



// Moving, the Minimum rule makes the low value win: against a floor of 0.6 the result is 0.01 and
// the body slides freely. Standing, the Maximum rule makes it 1 and holds him on a slope.
// frictionState limits the writes to the moments of change.
void FPSRigidBodyWalker::UpdateFriction() {
  if (!lowerMoveFriction || !capsule_) return;
  if (moving && !frictionState) {
    capsule_->material.friction = 0.01f;
    capsule_->material.frictionCombine = engine::FrictionCombine::Minimum;
    frictionState = true;
  } else if (!moving && frictionState) {
    capsule_->material.friction = 1;
    capsule_->material.frictionCombine = engine::FrictionCombine::Maximum;
    frictionState = false;
  }
}

void FPSRigidBodyWalker::UpdateJumpAndLanding(float now) {
  if (!grounded) {
    // The landing sound is armed again only after 0.2 s in the air, so hopping over small bumps
    // does not repeat it.
    if (now > airTime + 0.2f) landState = false;
  } else if (jumping) {
    // Just after take-off the ground test still reaches the floor, so being grounded counts as a
    // landing only once 0.1 s of the jump have passed.
    if (now > jumpTimer + 0.1f) {
      if (!inWater && !landfx.empty() && !landState) {
        PlayAtCamera(landfx, 1);
        landState = true;
      }
      jumpfxstate = true;
      jumpBtn = false;
      jumping = false;
    }
  } else if (allowJumping) {
    weapon_.Rebind(player_ ? player_->WeaponBehaviorComponent.get() : nullptr);
    const bool jumpPress = input_ && input_->jumpPress;
    const bool zoomOk = !(player_ && player_->zoomed) || weapon_.canJumpZoom.Get();
    if (jumpPress && zoomOk && jumpBtn && !crouched && !prone && !belowWater && canWaterJump && !climbing &&
        now > landStartTime + antiBunnyHopFactor && (!rayTooSteep || inWater)) {
      jumpTimer = now;
      if (jumpfxstate) {
        if (player_) PlayAtCamera(player_->jumpfx, 1);
        jumpfxstate = false;
      }
      // This is the launch speed that would reach a height of jumpSpeed under single gravity.
      // ApplyGravity doubles the pull in the air, so the real rise is about half: with jumpSpeed 4
      // and gravity 9.81 he leaves at 8.86 m/s and rises about 2 m.
      const float g = glm::length(PlayerPhysics::Gravity(scene()));
      body_->AddForce(kUp * std::sqrt(2 * jumpSpeed * g), engine::ForceMode::VelocityChange);
      jumping = true;
    }
  }
  // A landing clears jumpBtn, and it returns only with the key up and antiBunnyHopFactor seconds
  // gone since touching down. Holding the key therefore does not make him hop on and on.
  if (!(input_ && input_->jumpHold) && now > landStartTime + antiBunnyHopFactor) jumpBtn = true;
}

// ---------------------------------------------------------------------------
// Per physics step

void FPSRigidBodyWalker::FixedUpdate() {
  if (!started_ || !body_ || !capsule_) return;
  const engine::Clock& clock = engine::Time();
  if (clock.timeScale <= 0) return;
  const float now = Now();
  const float step = clock.fixedDeltaTime;
  weapon_.Rebind(player_ ? player_->WeaponBehaviorComponent.get() : nullptr);

  CarryWithPlatform(step);
  // ApplyMovement adds climbPull to the climb speed; clearing it here keeps an old pull out of the
  // next climb.
  if (!climbing) climbPull = 0;
  const float r = capsuleCheckRadius;
  const engine::Vec3 origin = node().position();
  p1_ = origin;
  if (!prone) {
    p2_ = p1_ + kUp * (capsuleHeight() * 0.45f);
    capsuleCastDist = playerHeightMod * 0.2f + 0.5f;
    // These two points span the sweep with which ReadMovementInput looks for walls. With r at 0.45
    // it runs from 0.135 below the body's centre to 0.34 above it standing, or 0.225 crouched.
    // Prone, it starts at the centre and is shorter still.
    sweepBase_ = origin - kUp * (0.3f * r);
    sweepTop_ = origin + kUp * (r * (crouched ? 0.5f : 0.75f));
  } else {
    p2_ = p1_ + kUp * (capsuleHeight() * 0.4f);
    capsuleCastDist = 0.25f * r;
    sweepBase_ = origin;
    sweepTop_ = origin + kUp * (0.25f * r);
  }
  velocity = body_->velocity();

  // A player on his last hit point still moves: only the dead are frozen.
  if (player_ && !Dead()) ReadMovementInput(now, step);
  if (player_ && player_->restarting) inputX = inputY = 0;
  // The lerp speed times the step is the share of the gap closed per step. Swimming uses 3, so at
  // a step of 0.02 only 6 percent is closed and the swimmer drifts into a new direction.
  inputXSmoothed = Lerp(inputXSmoothed, inputX, step * InputXLerpSpeed);
  inputYSmoothed = Lerp(inputYSmoothed, inputY, step * InputYLerpSpeed);

  UpdateWeaponHiding();
  // Branches on grounded as it stood before this step's own test, which comes further down.
  // TryStepUp thus runs before that test and can keep it from reporting a fall.
  if (!grounded) UpdateAirborne(now);
  else UpdateGrounded(now);
  if (allowSprinting) sprint_.UpdateSprint(now, step);
  UpdateSpeeds(step);
  stance_.UpdateCapsuleHeight(step);
  stance_.UpdateLean(step);
  if (!jumping) water_.UpdateLadderAndWater();
  if (player_ && !player_->invulnerable) water_.UpdateDrowning(now);
  TestGround(now);
  // Land on the step that found the ground, so the frame's jump rules see
  // this landing's time and not the last one's.
  if (grounded && falling) Land(now);
  TestSlope();
  // Two full axes together are about 1.41 long, and this factor is there to rein that in.
  // ApplyMovement uses it in this step, MoveDirection from here on until it is set again.
  limitStrafeSpeed = (std::fabs(inputX) > 0.5f && std::fabs(inputY) > 0.5f) ? diagonalStrafeAmt : 1;
  ApplyMovement();
  ApplyGravity(now, step);
  engine::Vec3 v = body_->velocity();
  // Only a rise faster than the limit is cut; a fall passes this check untouched.
  if (v.y > verticalSpeedLimit) {
    v.y = std::clamp(v.y, -500.0f, verticalSpeedLimit);
    body_->SetVelocity(v);
  }
}

// Turns the raw input into inputX and inputY. A sweep in the wanted direction picks the case for
// inputY: a free way or a climb takes the input, a wall lets only backing away through, and other
// contacts such as triggers take the input without sprint easing.
void FPSRigidBodyWalker::ReadMovementInput(float now, float step) {
  const float moveX = input_ ? input_->moveX : 0;
  const float moveY = input_ ? input_->moveY : 0;
  const float dz = input_ ? input_->deadzone : 0.2f;
  // Movement input is held at zero while this is true. Clearing the smoothed values as well takes
  // away the glide that smoothing would leave.
  const bool lookingUpProne = prone && LookPitch() > 25;

  PlayerHit hit;
  const engine::Vec3 dir = MoveDirection();
  const bool blocked = glm::length(dir) > 0 &&
                       PlayerPhysics::CapsuleCast(scene(), sweepBase_, sweepTop_, capsuleCheckRadius * 0.45f, dir,
                                                  capsuleCastDist, clipMask, &hit);
  // A solid hit stops the player if it has no rigid body and he is grounded, or in general once
  // half a second has passed since he last left the ground. Until then he may keep pushing, which
  // helps a jump carry him over an edge.
  const bool solid = blocked && !hit.trigger;
  if (!blocked || climbing) {
    InputYLerpSpeed = swimming ? 3 : InputLerpSpeed;
    if (canRun) {
      // With forwardSprintOnly a sprint pins inputY at 1 whatever the stick says. Otherwise a
      // half-pushed stick is eased towards the full 1 or -1.
      inputY = forwardSprintOnly ? 1 : (std::fabs(moveY) > dz ? Lerp(inputY, Sign(moveY), step * InputYLerpSpeed) : 0);
    } else {
      inputY = std::fabs(moveY) > dz ? moveY : 0;
    }
    if (lookingUpProne) inputY = inputYSmoothed = 0;
  } else if (solid && ((!hit.hasRigidBody && grounded) || now > airTime + 0.5f)) {
    // Walking into a wall stops the player at once; backing away is allowed.
    inputY = moveY < -dz ? moveY : 0;
    if (lookingUpProne) inputY = 0;
    // Without this jump in speed the smoothed value would go on pushing him into the wall for
    // several steps.
    InputYLerpSpeed = 128;
  } else {
    InputYLerpSpeed = swimming ? 3 : InputLerpSpeed;
    inputY = std::fabs(moveY) > dz ? moveY : 0;
    if (lookingUpProne) inputY = inputYSmoothed = 0;
  }

  InputXLerpSpeed = swimming ? 3 : InputLerpSpeed;
  inputX = moveX;
  if (lookingUpProne) inputX = inputXSmoothed = 0;
  // Sideways sprint input is all or nothing: 0.3 gives 0 and 0.5 gives 1.
  if (canRun) inputX = std::fabs(moveX) > 0.4f ? Sign(moveX) : 0;
}

void FPSRigidBodyWalker::UpdateWeaponHiding() {
  const bool hide = (holdingBreath && lowerGunForSwim) || (climbing && lowerGunForClimb) ||
                    (holdingObject && lowerGunForHold);
  if (hide) {
    hideWeapon = true;
    // Runs once per hiding: a grenade or weapon pull in progress is cancelled as the weapon goes
    // down, not again on each later step.
    if (!hideState) {
      hideState = true;
      if (player_ && player_->PlayerWeaponsComponent) {
        WeaponInventory* inventory = player_->PlayerWeaponsComponent.get();
        inventory->pullGrenadeState = inventory->offhandThrowActive = inventory->grenadeThrownState = false;
      }
      if (weapon_.target()) weapon_.target()->node().SendMessage("CancelWeaponPull", true);
    }
  } else {
    hideWeapon = false;
    hideState = false;
  }
}

void FPSRigidBodyWalker::UpdateAirborne(float now) {
  // Stamped once on leaving the ground; UpdateGrounded arms it again. Steering in the air and the
  // landing sound are timed from this moment.
  if (airTimeState) {
    airTime = now;
    airTimeState = false;
  }
  if (!falling) {
    falling = true;
    // Taken at the first step in the air and not at the top of a jump, so height gained after that
    // does not add to the measured drop.
    fallStartLevel = node().position().y;
  }
  fallingDistance = fallStartLevel - node().position().y;
}

void FPSRigidBodyWalker::UpdateGrounded(float now) {
  // Crouching never steps up. Dating the last step 0.4 s back puts it outside the 0.3 s windows
  // used for the camera below and in TestGround.
  if (!crouched) TryStepUp(now);
  else lastStepTime = now - 0.4f;
  // For 0.3 s after a step up the camera uses its own smoothing value of 0.12, so the sudden lift
  // of the body does not jolt the view.
  if (cameraControl_) cameraControl_->camSmoothSpeed = now < lastStepTime + 0.3f ? 0.12f : cameraSmoothSpeedAmt;

  airTimeState = true;
  // Catches a landing when grounded was set by something other than the ground test, as
  // EdgeClimbTrigger does.
  if (falling) Land(now);
}

void FPSRigidBodyWalker::Land(float now) {
  fallingDistance = 0;
  landStartTime = now;
  // The ground test sees the floor a little before the capsule touches it;
  // measure the drop to where the body comes to rest, so a 6 m ledge is a
  // 6 m fall.
  float restLevel = node().position().y;
  PlayerHit ground;
  // Reaches 0.5 further than the cast in TestGround. If it still finds nothing, the body's present
  // height stands in.
  if (PlayerPhysics::SphereCast(scene(), p1_, capsuleCheckRadius * 0.9f, -kUp, capsuleCastHeight * 1.2f + 0.5f,
                                clipMask, &ground))
    restLevel = ground.point.y + capsuleHeight() * 0.5f;
  // With a start level of 7, a floor at 0 and a capsule 2 high, the body rests at 1 and the drop
  // is 6.
  const float drop = fallStartLevel - restLevel;
  // Below 2 m the landing is silent here. Water takes away both the sound and the damage.
  if (drop > 2 && !inWater) {
    if (!landState && !landfx.empty()) {
      PlayAtCamera(landfx, 1);
      landState = true;
    }
  }
  if (drop > fallDamageThreshold && !inWater) CalculateFallingDamage(drop);
  // Both callers check this flag first, so clearing it makes each landing count once.
  falling = false;
}

// Lifts the player over low edges with three rays: one low down must meet a face, one at
// maxStepHeight must find the way clear, and one straight down from beyond the edge measures the
// top. Without movement input nothing is tried.
void FPSRigidBodyWalker::TryStepUp(float now) {
  const float radius = capsuleRadius();
  stepDist = radius * 1.6f;
  engine::Vec3 dir = MoveDirection();
  if (glm::length(dir) <= 0.01f) return;
  dir = glm::normalize(dir);
  const engine::Vec3 bottom = node().position() - kUp * (capsuleHeight() * 0.5f);
  // The face is looked for low down: the capsule's round bottom meets an edge
  // below 0.7 of its radius without the contact pushing it up, so a kerb
  // lower than that must be seen here or it would stop the player.
  PlayerHit face;
  const float faceHeight = std::min(0.7f * radius, stepHeight);
  if (!PlayerPhysics::Raycast(scene(), bottom + kUp * faceHeight, dir, stepDist, clipMask, &face)) return;
  if (now <= lastStepTime + stepDelay || face.hasRigidBody) return;
  if (PlayerPhysics::Raycast(scene(), bottom + kUp * maxStepHeight, dir, stepDist, clipMask)) return;
  if (90 - SlopeAngle(face.normal) >= 5) return;  // only near-vertical faces are steps
  PlayerHit top;
  const engine::Vec3 above = bottom + kUp * maxStepHeight + dir * stepDist;
  if (!PlayerPhysics::Raycast(scene(), above, -kUp, maxStepHeight, clipMask, &top)) return;
  // The downward ray starts at maxStepHeight, so what it did not travel is the step's height: with
  // a maximum of 0.6 and a hit after 0.4, the step is 0.2 high.
  const float height = maxStepHeight - top.distance;
  if (height < 0.9f * radius) {
    // Raises the body by half the step only, so a step of 0.2 lifts it 0.1. The time stored next
    // holds off another lift for stepDelay and keeps TestGround from reporting a fall for 0.3 s.
    node().SetPosition(node().position() + kUp * (height * 0.5f));
    lastStepTime = now;
  }
}


// Every factor glides to its target, and ApplyMovement multiplies them all. The percentages move
// by 1 per second, so going from 1 to 0.5 takes half a second; the base speed changes by 12 or 16
// per second.
void FPSRigidBodyWalker::UpdateSpeeds(float step) {
  if (canRun) {
    if (std::fabs(speed - sprintSpeed) > 0.1f) speed = MoveTowards(speed, sprintSpeed, 12 * step);
  } else {
    speed = MoveTowards(speed, swimming ? swimSpeed : walkSpeed * moveSpeedMult, 16 * step);
  }
  zoomSpeedAmt = MoveTowards(zoomSpeedAmt, zoomSpeed ? zoomSpeedPercentage : 1, step);
  // The midPos part keeps him slowed while the view is still rising, after the crouched flag has
  // already gone.
  crouchSpeedAmt =
      MoveTowards(crouchSpeedAmt, (crouched || midPos < standingCamHeight) ? crouchSpeedPercentage : 1, step);
  proneSpeedAmt = MoveTowards(proneSpeedAmt, (prone && midPos < standingCamHeight) ? proneSpeedPercentage : 1, step);
  speedAmtY = MoveTowards(speedAmtY, inputY < 0 ? backwardSpeedPercentage : 1, step);
  // The strafe cut applies to pure sideways movement; with some forward or backward input the
  // target is 1.
  speedAmtX = MoveTowards(speedAmtX, (inputX != 0 && inputY == 0) ? strafeSpeedPercentage : 1, step);
}





// The landing sounds belong with the step sounds; the walker's own fields
// are the fallback for a rig without footsteps.
void FPSRigidBodyWalker::TakeLandingClips() {
  const Footsteps* f = footsteps_.get();
  if (!f) return;
  // Clips are taken over one by one: an empty name in Footsteps leaves the walker's own clip in
  // place.
  for (auto [from, to] : {std::pair{&f->dirtLand, &dirtLand}, std::pair{&f->woodLand, &woodLand},
                          std::pair{&f->metalLand, &metalLand}, std::pair{&f->waterLand, &waterLand},
                          std::pair{&f->stoneLand, &stoneLand}})
    if (!from->empty()) *to = *from;
}

void FPSRigidBodyWalker::SetLandClip(const std::string& tag) {
  // Dirt is the answer for an unknown tag. An empty clip leaves landfx as the last ground set it.
  const std::string* clip = &dirtLand;
  if (tag == "Water") clip = &waterLand;
  else if (tag == "Wood") clip = &woodLand;
  else if (tag == "Metal") clip = &metalLand;
  else if (tag == "Stone") clip = &stoneLand;
  if (!clip->empty()) landfx = *clip;
}

void FPSRigidBodyWalker::TestGround(float now) {
  PlayerHit hit;
  // The cast reaches well past the feet: with a height of 2 and a radius of 0.5 its lower end gets
  // to 1.485 below the centre, while the feet are at 1. He counts as grounded before he touches
  // the floor and for a moment after leaving it.
  const bool found = PlayerPhysics::CapsuleCast(scene(), p1_, p1_ + kUp * (capsuleRadius() * 0.8f),
                                                capsuleCheckRadius * 0.9f, -kUp, capsuleCastHeight * 1.2f, clipMask,
                                                &hit);
  // Climbing and swimming count as grounded without a floor, so no fall builds up. After a step up
  // the state is kept for 0.3 s even if the cast misses.
  if (found || climbing || swimming) grounded = true;
  else if (now > lastStepTime + 0.3f) grounded = false;
  if (climbing) landfx = dirtLand;
  else if (found && !inWater && !swimming && hit.node) SetLandClip(hit.node->tag);
}

// Marks ground as too steep only when the player is heading up it. A second ray, one check radius
// ahead, must find ground at least as high as that below him, so he can still walk down the same
// slope.
void FPSRigidBodyWalker::TestSlope() {
  PlayerHit down;
  if (!PlayerPhysics::Raycast(scene(), node().position(), -kUp, rayCastHeight, clipMask, &down)) {
    rayTooSteep = false;
    return;
  }
  TellFootstepsTheGround(down.node);
  bool uphill = false;
  const engine::Vec3 dir = MoveDirection();
  if (glm::length(dir) > 0.01f) {
    PlayerHit ahead;
    const engine::Vec3 from = node().position() + glm::normalize(dir) * capsuleCheckRadius;
    uphill = PlayerPhysics::Raycast(scene(), from, -kUp, rayCastHeight, clipMask, &ahead) &&
             ahead.point.y >= down.point.y;
  }
  rayTooSteep = SlopeAngle(down.normal) > float(slopeLimit) && !inWater && uphill;
}

void FPSRigidBodyWalker::TellFootstepsTheGround(engine::Node* ground) {
  Footsteps* f = footsteps_.get();
  if (!f || !ground) return;
  const engine::Terrain* terrain = terrain_.get();
  f->onTerrain = terrain && terrain->isActiveAndEnabled() && &terrain->node() == ground;
  // On terrain the node's tag is not used and materialType keeps its last value; onTerrain tells
  // the two cases apart.
  if (!f->onTerrain) f->materialType = ground->tag;
}

// Steers by difference: it works out the wanted world velocity and adds what the body lacks,
// capped on x and z. With 6 wanted, 1 present and a cap of 4, the first step adds 4 and the next
// 1.
void FPSRigidBodyWalker::ApplyMovement() {
  const float now = Now();
  // After leaving the ground he can steer for 0.45 s; from then on his momentum carries him.
  const bool canSteer = grounded || climbing || swimming || now < airTime + 0.45f;
  const bool alive = !Dead();
  const bool restarting = player_ && player_->restarting;
  if (!alive || restarting) {
    if (mouseLook_) mouseLook_->SetEnabled(false);
    return;
  }
  if (!canSteer) return;
  // Both tests must agree before a slope stops him: the contact under the capsule and the ray
  // below the body.
  if (capsuleTooSteep && rayTooSteep && !climbing && !inWater) return;
  const engine::Vec3 local(inputXSmoothed * limitStrafeSpeed, 0, inputYSmoothed * limitStrafeSpeed);
  const engine::Vec3 wanted = node().TransformDirection(local) * speed * speedAmtX * speedAmtY * crouchSpeedAmt *
                              proneSpeedAmt * zoomSpeedAmt +
                              engine::Vec3(platformVelocity_.x, 0, platformVelocity_.z);
  engine::Vec3 change = wanted - body_->velocity();
  const float limit = float(maxVelocityChange);
  change.x = std::clamp(change.x, -limit, limit);
  change.z = std::clamp(change.z, -limit, limit);
  // Off the ladder the vertical speed belongs to gravity and the jump, so steering must not touch
  // it.
  change.y = 0;
  // On a ladder gravity is off, so the climb speed is the body's vertical
  // speed itself: the change brings it there (and to rest without input)
  // rather than adding the speed again on every step.
  if (climbing) {
    change.y = water_.LadderClimbSpeed() + climbPull - body_->velocity().y;
    if (!(input_ && input_->moveY > 0.1f)) {
      if (input_ && input_->jumpHold) inputY = 1;
      else if (input_ && input_->crouchHold) inputY = -1;
    }
  }
  body_->AddForce(change, engine::ForceMode::VelocityChange);
}


void FPSRigidBodyWalker::ApplyGravity(float now, float step) {
  const engine::Vec3 g = PlayerPhysics::Gravity(scene());
  if (climbing) {
    // Gravity would drag the climb down. It comes back on the first step with neither climbing nor
    // swimming; in water the choice is left to ApplySwimming.
    body_->useGravity = false;
    return;
  }
  if (!swimming) {
    body_->useGravity = true;
    // Standing players and anyone airborne fall at twice gravity: jumps feel
    // snappy without a lower jump speed. Crouched or prone on the ground the
    // body would only press harder into the floor.
    if (!(crouched || prone) || !grounded) body_->AddForce(g, engine::ForceMode::Acceleration);
    return;
  }
  water_.ApplySwimming(now, step);
}

void FPSRigidBodyWalker::CarryWithPlatform(float step) {
  // The body is simulated in world space, so hanging it under the platform
  // alone would not move it: the platform's own velocity is added to what
  // the player wants, so standing still on it means riding along.
  engine::Node* platform = playerParented ? node().parent() : nullptr;
  if (!platform) {
    platformVelocity_ = engine::Vec3(0);
    return;
  }
  const engine::Vec3 at = platform->position();
  // Right after boarding there is no earlier position, so the speed is 0 rather than a huge leap.
  // After that, a platform going from 2.00 to 2.04 in a step of 0.02 gives 2 m/s. ApplyMovement
  // uses only the level part.
  platformVelocity_ = platformTracked_ && step > 0 ? (at - lastPlatformPos_) / step : engine::Vec3(0);
  lastPlatformPos_ = at;
  platformTracked_ = true;
}

void FPSRigidBodyWalker::CalculateFallingDamage(float fallDistance) {
  // The whole drop counts, not just the part over the threshold: 6 m at a multiplier of 2 costs 12
  // points. A multiplier of 0 or less turns fall damage off.
  if (fallDamageMultiplier > 0 && player_) player_->ApplyDamage(fallDistance * fallDamageMultiplier, nullptr, false);
}

// ---------------------------------------------------------------------------
// Contacts: platforms carry the player, steep contacts stop uphill pushes

void FPSRigidBodyWalker::OnCollisionEnter(const engine::Collision& c) {
  if (parentState || !c.node) return;
  const float bottom = node().position().y - capsuleHeight() * 0.5f;
  for (const engine::CollisionContact& p : c.contacts) {
    // Only a contact near the feet on a surface tilted less than 70 degrees boards a platform;
    // brushing its side does not.
    if (p.point.y >= bottom + capsuleCheckRadius || SlopeAngle(p.normal) >= 70) continue;
    engine::Node* platform = c.node;
    // Only platforms carry the player; an elevator type would be one more
    // check here (the game has none).
    while (platform && !platform->GetComponent<MovingPlatform>()) platform = platform->parent();
    if (!platform) return;
    node().SetParent(platform, true);
    // The camera rig is a node of its own and would stay behind if it were not hung under the
    // platform too.
    if (CameraObj) {
      CameraObj->SetParent(platform, true);
      CameraObj->SetLocalScale(engine::Vec3(1));
    }
    parentState = true;
    playerParented = true;
    platformTracked_ = false;
    return;
  }
}

void FPSRigidBodyWalker::OnCollisionStay(const engine::Collision& c) {
  const float bottom = node().position().y - capsuleHeight() * 0.5f;
  for (const engine::CollisionContact& p : c.contacts) {
    if (p.point.y >= bottom + capsuleCheckRadius) continue;
    // Holds the lowest contact so far and only ever sinks here; OnCollisionExit sets it back to
    // the body's height.
    lowpos = std::min(lowpos, p.point.y);
    capsuleTooSteep = SlopeAngle(p.normal) > float(slopeLimit) && !inWater && lowpos < bottom - 0.2f;
  }
}

void FPSRigidBodyWalker::OnCollisionExit(const engine::Collision& c) {
  if (playerParented) {
    // When FPSPlayer removes the parent root at start, the player goes back to the top of the
    // scene; otherwise he returns under mainObj.
    const bool removeRoot = player_ ? player_->removeParentRoot : true;
    engine::Node* restore = removeRoot ? nullptr : mainObj.get();
    node().SetParent(restore, true);
    if (CameraObj) {
      CameraObj->SetParent(restore, true);
      CameraObj->SetLocalScale(engine::Vec3(1));
    }
    playerParented = false;
  }
  // Clears the boarding lock, so a later contact can put him on a platform again.
  parentState = false;
  capsuleTooSteep = false;
  lowpos = node().position().y;
}
