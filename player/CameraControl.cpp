/*
 * Computes the view from the player's body every frame in one of two modes. FollowBody smooths the
 * body's position into camPos; first person puts the rig and camera there, and third person orbits
 * around it at a distance shortened by obstacles. The toggle button, or aiming a scoped weapon,
 * moves between the modes through EnterThirdPerson and tpSwitching. Landing dip, strafe roll, head
 * bob and the camera clips are added on the way. Update fixes the order of these steps, since
 * later ones use or overwrite what earlier ones set.
 */
#include "contracts/PrefKeys.h"
#include "player/CameraControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/CapsuleCollider.h"
#include "player/CamAndWeapAnims.h"
#include "player/Damping.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/PlayerPhysics.h"
#include "player/SmoothMouseLook.h"
#include "player/WorldRecenter.h"
#include "contracts/WeaponInventory.h"

LONGSHOT_COMPONENT(CameraControl);

using damping::Lerp;
using damping::MoveTowards;
using damping::SmoothDamp;

void CameraControl::Reflect(engine::FieldVisitor& v) {
  v.Field("playerObj", playerObj);
  v.Field("weaponObj", weaponObj);
  v.Field("cameraAnimObj", cameraAnimObj);
  v.Field("CameraAnglesAnim", CameraAnglesAnim);
  v.Field("returnSpeedAmt", returnSpeedAmt);
  v.Field("landState", landState);
  v.Field("landStartTime", landStartTime);
  v.Field("landTime", landTime);
  v.Field("landAmt", landAmt);
  v.Field("landValue", landValue);
  v.Field("gunDown", gunDown);
  v.Field("allowThirdPerson", allowThirdPerson);
  v.Field("allowFirstPerson", allowFirstPerson);
  v.Field("thirdPersonActive", thirdPersonActive);
  v.Field("camSmoothSpeed", camSmoothSpeed);
  v.Field("lerpSpeedAmt", lerpSpeedAmt);
  v.Field("dampOrg", dampOrg);
  v.Field("movingTime", movingTime);
  v.Field("camPos", camPos);
  v.Field("tempLerpPos", tempLerpPos);
  v.Field("rollAmt", rollAmt);
  v.Field("lookRollAmt", lookRollAmt);
  v.Field("offset", offset);
  v.Field("offsetAmt", offsetAmt);
  v.Field("minZoom", minZoom);
  v.Field("maxZoom", maxZoom);
  v.Field("vertical", vertical);
  v.Field("horizontal", horizontal);
  v.Field("verticalMin", verticalMin);
  v.Field("verticalMax", verticalMax);
  v.Field("zoomDistance", zoomDistance);
  v.Field("smoothedDistance", smoothedDistance);
  v.Field("targetDistance", targetDistance);
  v.Field("currentDistance", currentDistance);
  v.Field("sphereSizeTpCol", sphereSizeTpCol);
  v.Field("rayTestPadding", rayTestPadding);
  v.Field("tpSwitching", tpSwitching);
  v.Field("rotating", rotating);
  v.Field("idleRotating", idleRotating);
  v.Field("constantLooking", constantLooking);
  v.Field("fpZoomHeadHeight", fpZoomHeadHeight);
  v.Field("tpModeSwitchZoomDist", tpModeSwitchZoomDist);
  v.Field("viewUnderwater", viewUnderwater);
  v.Field("clipMask", clipMask);
}

float CameraControl::ClampAngle(float angle, float min, float max) { return SmoothMouseLook::ClampAngle(angle, min, max); }

engine::Node* CameraControl::rig() const { return node().parent(); }

// Looks up the collaborating components on three nodes: the player, the rig (this node's parent)
// and the weapon node. What is not found stays unset, which the methods below allow for, except
// that Update does nothing without a player and its walker.
void CameraControl::Start() {
  sceneStartTime_ = engine::Time().time;
  if (playerObj) {
    FPSPlayerComponent = playerObj->GetComponent<FPSPlayer>();
    FPSWalkerComponent = playerObj->GetComponent<FPSRigidBodyWalker>();
    InputComponent = playerObj->GetComponent<InputControl>();
    WorldRecenterComponent = playerObj->GetComponent<WorldRecenter>();
    sights_.Rebind(playerObj->GetComponentByTypeName("Ironsights"));
  }
  if (engine::Node* r = rig()) {
    MouseLookComponent = r->GetComponent<SmoothMouseLook>();
    CamAndWeapAnimsComponent = r->GetComponent<CamAndWeapAnims>();
  }
  if (weaponObj) {
    GunSwayComponent = weaponObj->GetComponentByTypeName("GunSway");
    PlayerWeaponsComponent = weaponObj->GetComponent<WeaponInventory>();
    WeaponInventory* inventory = PlayerWeaponsComponent.get();
    // These point straight into the inventory's fields, so they are valid only as long as that
    // component lives.
    weaponsSwitchTime_.ptr = inventory ? &inventory->switchTime : nullptr;
    weaponsOffhandThrow_.ptr = inventory ? &inventory->offhandThrowActive : nullptr;
  }
  if (cameraAnimObj)
    CameraAnimatorComponent.Bind(cameraAnimObj.get(), "CameraControl", "cameraAnimObj");
  else
    engine::Log::Warning("<color=red>CameraControl:</color> " + node().Path() +
                         ": cameraAnimObj is not set; the view works without its animations");
  currentDistance = zoomDistance = 0;
  offsetAmt = offset;
  // Starting at the player keeps the first frames from gliding in from a stale position.
  if (playerObj) tempLerpPos = playerObj->position();
}

bool CameraControl::aiming() const {
  FPSPlayer* p = FPSPlayerComponent.get();
  return p && p->zoomed;
}

// Returns a correction to add to the orbit distance: 0 when the way is clear, otherwise usually a
// negative number. With zoomDistance 3, a hit at 1.2 and rayTestPadding 0.2 the result is 1.2 - 3
// + 0.2 = -1.6, leaving the camera at 1.4. If the reported hit is tagged "Usable" or "NoHitMark"
// it counts as clear.
float CameraControl::AdjustLineOfSight(const engine::Vec3& target, const engine::Vec3& direction) {
  PlayerHit hit;
  if (PlayerPhysics::SphereCast(scene(), target, sphereSizeTpCol, direction, zoomDistance, clipMask, &hit) &&
      hit.node && hit.node->tag != "Usable" && hit.node->tag != "NoHitMark")
    return (hit.distance - zoomDistance) + rayTestPadding;
  return 0;
}

void CameraControl::Update() {
  const engine::Clock& clock = engine::Time();
  const float now = float(clock.time);
  const float dt = clock.deltaTime;
  // Runs ahead of the checks below, so the dip is updated even in frames where the rest of the
  // view is not.
  UpdateLandingDip(now, dt);
  // Past this point the time scale and both deltas are above zero, which UpdateThirdPerson needs
  // because it divides by the scale.
  if (clock.timeScale <= 0 || dt <= 0 || clock.smoothDeltaTime <= 0 || clock.time <= 0) return;
  // The steps below dereference the player and the walker without testing them again.
  if (!playerObj || !FPSWalkerComponent) return;

  if (PlayerWeaponsComponent) CurrentWeaponBehaviorComponent = PlayerWeaponsComponent->WeaponInHand();
  // The weapon's fields are bound again only when a different weapon comes to hand, not every
  // frame.
  if (boundWeapon_.get() != CurrentWeaponBehaviorComponent.get()) {
    boundWeapon_ = CurrentWeaponBehaviorComponent.get();
    heldWeapon_.Rebind(boundWeapon_.get());
  }
  UpdateCameraMode(now, dt);
  UpdateCameraAnimation();
  JumpAndLandMoves();
  FollowBody(now, dt, clock.smoothDeltaTime);
  if (!thirdPersonActive) PlaceFirstPerson(now);
  // Must come before the third-person step, which replaces the camera's rotation with the orbit's
  // own.
  ReturnAndRoll(dt);
  if (thirdPersonActive) UpdateThirdPerson(now, clock.smoothDeltaTime);
  wasThirdPerson_ = thirdPersonActive;
}

// Reads one button in two ways: a short press changes mode, a longer hold turns the camera around
// the body. From first person the change happens on the press, from third person on the release.
void CameraControl::UpdateCameraMode(float now, float dt) {
  InputControl* input = InputComponent.get();
  if (allowThirdPerson && input) {
    if (input->toggleCameraDown) {
      tpPressTime = now;
      pressPending_ = true;
      if (!thirdPersonActive) {
        EnterThirdPerson(now);
        tpPressState = false;  // this press did the switch; its release must not switch back
      }
    }
    // The press counts as short for 30 frames' worth of time, 0.5 s at 60 frames a second, while
    // turning starts after 0.2 s. A release at 0.3 s therefore ends a turn and also switches mode.
    if (!input->toggleCameraHold) {
      // A short press switches on its release, once.
      if (pressPending_ && now - tpPressTime < 30 * dt && tpPressState) {
        if (!thirdPersonActive) EnterThirdPerson(now);
        else if (allowFirstPerson) tpSwitching = true;
      }
      pressPending_ = false;
      rotating = false;
      if (idleRotating) rotated = false;
      tpPressState = true;
    } else if (now - tpPressTime > 0.2f && !aiming()) {
      rotating = true;
    }
  }
  // Scoped weapons aim through the scope even from third person.
  if (heldWeapon_.fpZoomForTp.Get()) {
    // The weapon must have been in hand for its ready time before the scope view may start.
    const bool ready = now > weaponsSwitchTime_.Get() + heldWeapon_.readyTimeAmt.Get();
    if (aiming() && thirdPersonActive && ready && allowFirstPerson) {
      tpScopeState = true;
      tpSwitching = true;
    } else if (!aiming() && tpScopeState && !thirdPersonActive) {
      tpScopeState = false;
      EnterThirdPerson(now);
    }
  } else {
    tpScopeState = false;
  }
}

namespace {
// Gives the short way round: 270 becomes -90. ReturnAndRoll multiplies these angles, and 358 in
// place of -2 would then throw the view far off.
float Signed(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  return a < 0 ? a + 180.0f : a - 180.0f;
}
}  // namespace

// The clip turns its own node; its angles feed the view until the clip is
// all but over.
void CameraControl::UpdateCameraAnimation() {
  if (!CameraAnimatorComponent || !cameraAnimObj) return;
  // Zeroing the angles near the end stops a finished clip's last pose from turning the view
  // further each frame.
  if (CameraAnimatorComponent.stateFraction() > 0.99f) {
    CameraAnglesAnim = engine::Vec3(0);
    return;
  }
  const engine::Vec3 e = cameraAnimObj->localEulerAngles();
  CameraAnglesAnim = {Signed(e.x), Signed(e.y), Signed(e.z)};
}

// Take-off and landing move the view: a jump, or a drop of more than 2 m.
void CameraControl::JumpAndLandMoves() {
  const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  if (!walker || !playerObj) return;
  const float height = playerObj->position().y;
  if (walker->jumping && !wasJumping_) {
    CameraAnimatorComponent.Fire("CamJump", 1);
    jumpedThisAir_ = true;
  }
  // The height is taken where the feet leave the ground, not at the top of the arc. Walking off at
  // 5 m and landing at 2.5 m plays the landing move, while landing at 3.5 m does not unless there
  // was a jump.
  if (!walker->grounded && wasGrounded_) airborneFrom_ = height;
  if (walker->grounded && !wasGrounded_) {
    if (jumpedThisAir_ || airborneFrom_ - height > 2) CameraAnimatorComponent.Fire("CamLand", 1);
    jumpedThisAir_ = false;
  }
  wasJumping_ = walker->jumping;
  wasGrounded_ = walker->grounded;
}

// Works out camPos from two separately smoothed parts, the body's position and the eye height, so
// that steps and crouching can be damped differently from movement. Leaning shifts the followed
// point sideways in first person only.
void CameraControl::FollowBody(float now, float dt, float smoothDt) {
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  engine::Node& player = *playerObj;
  targetPos = thirdPersonActive ? player.position() : player.position() + player.right() * walker->leanPos;

  WorldRecenter* recenter = WorldRecenterComponent.get();
  // For a moment after the world is recentred the position is copied unsmoothed; otherwise the
  // view would glide across the whole shift.
  if (recenter && now < recenter->worldRecenterTime + engine::Time().timeScale * 0.1f) {
    tempLerpPos = player.position();
  } else {
    // For 0.75 s after movingTime the smoothing time is zero, so the view keeps up with the body.
    // Afterwards it grows by dt a frame: a camSmoothSpeed of 0.1 is reached in 0.1 s.
    if (now < movingTime + 0.75f) {
      lerpSpeedAmt = 0;
    } else {
      FPSPlayer* p = FPSPlayerComponent.get();
      const bool removeRoot = p ? p->removeParentRoot : true;
      // A player attached to something other than its usual parent gets the much shorter 0.01
      // smoothing, so the view does not trail behind what carries it.
      const bool normal = removeRoot ? player.parent() == nullptr : player.parent() == walker->mainObj.get();
      lerpSpeedAmt = MoveTowards(lerpSpeedAmt, normal ? camSmoothSpeed : 0.01f, dt);
    }
    tempLerpPos = SmoothDamp(tempLerpPos, targetPos, dampVel, lerpSpeedAmt, smoothDt);
  }

  dampOrg = SmoothDamp(dampOrg, walker->midPos, dampVelocity, walker->camDampSpeed, smoothDt);
  // The first matching stance wins. With offsetAmt.y at 0.4, moving while crouched gives 0.2,
  // prone -0.28 and aiming while swimming -0.12. The eased result enters camPos in third person
  // only.
  if (walker->crouched && walker->moving) stancePos = offsetAmt.y * 0.5f;
  else if (walker->prone) stancePos = offsetAmt.y * -0.7f;
  else if (walker->swimming && aiming()) stancePos = offsetAmt.y * -0.3f;
  else stancePos = 0;
  stancePosAmt = Lerp(stancePosAmt, stancePos, 4 * dt);

  if (!thirdPersonActive) {
    const CamAndWeapAnims* anims = CamAndWeapAnimsComponent.get();
    const engine::Vec3 posAnim = anims ? anims->camPosAnim : engine::Vec3(0);
    // With the head bob preference off the factor is zero, which cancels the clip's movement
    // without stopping the clip.
    const engine::Vec2 bob = PrefKeys::HeadBob.Is(PrefKeys::kOn) ? sights_.camPositionBobAmt.Get() : engine::Vec2(0);
    camPos = tempLerpPos + player.right() * (posAnim.x * bob.x) +
             engine::Vec3(0, 1, 0) * (dampOrg + posAnim.y * bob.y);
  } else {
    camPos = tempLerpPos + player.up() * stancePosAmt;
  }
}

void CameraControl::PlaceFirstPerson(float now) {
  SmoothMouseLook* look = MouseLookComponent.get();
  engine::Node* r = rig();
  if (wasThirdPerson_ && r) {
    if (look) {
      look->playerMovedTime = now;
      look->rotationX = horizontal;
      look->rotationY = vertical;
      look->horizontalDelta = look->recoilX = look->recoilY = 0;
      look->xRotation = look->yRotation = look->originalRotation = engine::Quat(1, 0, 0, 0);
    }
    r->SetRotation(engine::EulerDegrees({-vertical, horizontal, 0}));
    node().SetRotation(r->rotation());
    if (GunSwayComponent) GunSwayComponent->SetEnabled(true);
    tpState = false;
  }
  // The rig is the camera's parent and carries it along, so the camera's own world position is set
  // after the rig's.
  if (r) r->SetPosition(camPos);
  node().SetPosition(camPos);
  if (look) look->thirdPerson = false;
}

// Pulls the camera's local rotation toward rest by a fraction each frame, then adds this frame's
// share of bob, clip angles, lean and strafe roll. The visible tilt is the balance between the
// two.
void CameraControl::ReturnAndRoll(float dt) {
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  const float scale = engine::Time().timeScale;
  // For the first second of the scene the return is very fast: at a dt of 0.02, 64 percent of the
  // remaining tilt goes in one frame.
  if (engine::Time().time - sceneStartTime_ < 1) returnSpeedAmt = 32;
  else returnSpeedAmt = viewUnderwater ? sights_.rollReturnSpeedSwim.Get() : sights_.rollReturnSpeed.Get();

  if (!walker->canRun) {
    rollAmt = sights_.walkStrafeRoll.Get();
    // In slow motion the roll from looking sideways grows with the slowdown: at scale 0.5 the
    // factor is -250 times btLookRoll.
    if (scale < 1) lookRollAmt = (1 - scale) * -500 * sights_.btLookRoll.Get();
    else lookRollAmt = (viewUnderwater ? sights_.swimLookRoll.Get() : sights_.lookRoll.Get()) * -100;
  } else {
    rollAmt = sights_.sprintStrafeRoll.Get();
    // At normal speed this is zero, so looking sideways does not roll the view while the walker
    // can run.
    lookRollAmt = (1 - scale) * -1000 * sights_.btLookRoll.Get();
  }

  // Kicks and recoil drift back to rest.
  node().SetLocalRotation(glm::slerp(node().localRotation(), engine::Quat(1, 0, 0, 0),
                                     std::clamp(dt * returnSpeedAmt, 0.0f, 1.0f)));

  const CamAndWeapAnims* anims = CamAndWeapAnimsComponent.get();
  const engine::Vec3 angleAnim = anims ? anims->camAngleAnim : engine::Vec3(0);
  const engine::Vec3 bob = PrefKeys::HeadBob.Is(PrefKeys::kOn) ? sights_.camAngleBobAmt.Get() : engine::Vec3(0);
  const float k = 75 * std::clamp(dt, 0.0f, 1.0f);
  // The same fraction the return above takes away, so lean and strafe tilts settle at a size that
  // does not depend on the return speed: a leanAmt of 1 ends near -3 degrees. Bob and clip angles
  // use k instead and come out smaller when the return is faster.
  const float r = dt * returnSpeedAmt;
  const engine::Vec3 e = node().localEulerAngles();
  // The bob vector's y drives pitch and its x drives yaw, both negated, while the clip's angles go
  // to their own axes.
  const float pitch = e.x - angleAnim.y * bob.y * k + CameraAnglesAnim.x * k;
  const float yaw = e.y - angleAnim.x * bob.x * k + CameraAnglesAnim.y * k;
  const float roll = e.z - angleAnim.z * bob.z * k + CameraAnglesAnim.z * k - 3 * walker->leanAmt * r -
                     walker->inputX * rollAmt * r - sights_.side.Get() * lookRollAmt * r;
  node().SetLocalEulerAngles({pitch, yaw, roll});
}

// A landing starts a dip that sinks for the first half of landTime and rises for the second. With
// landAmt 1 and landTime 0.4 the lowest value is about -0.2, which gives a gunDown of -0.06, or
// -0.02 when aiming.
void CameraControl::UpdateLandingDip(float now, float dt) {
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  if (!walker) return;
  // landState makes sure one landing starts one dip; it is cleared again in the air, once the
  // previous dip's time is over.
  if (walker->fallingDistance < 1.25f && !walker->jumping) {
    if (!landState) {
      landStartTime = now;
      landState = true;
    }
  } else if (now > landStartTime + landTime) {
    landState = false;
  }
  // The cap keeps one long frame from pushing the view down too far.
  const float step = landAmt * std::min(0.1f, dt);
  if (now < landStartTime + landTime) {
    if (now < landStartTime + landTime * 0.5f) landValue -= step;
    else landValue += step;
  } else {
    // Frames of unequal length leave the two halves slightly unequal, and this removes the
    // remainder.
    landValue = 0;
  }
  gunDown = landValue * (aiming() ? 0.1f : 0.3f);
  // The weapon does not get the dip within 0.75 s of movingTime.
  sights_.jumpAmt.Set(now < movingTime + 0.75f ? 0 : gunDown);
}

// Starts the orbit from the rig's present direction and close to the head, so the picture does not
// jump. The distance then grows in UpdateThirdPerson toward 0.65 of maxZoom, for example 2.6 for a
// maxZoom of 4.
void CameraControl::EnterThirdPerson(float now) {
  SmoothMouseLook* look = MouseLookComponent.get();
  engine::Node* r = rig();
  thirdPersonActive = true;
  if (look && r) {
    look->playerMovedTime = now;
    look->rotationX = r->eulerAngles().y;
  }
  camRotation_ = r ? r->rotation() : node().rotation();
  currentDistance = 0;
  zoomDistance = maxZoom * 0.65f;
  smoothedDistance = tpModeSwitchZoomDist + (FPSWalkerComponent && FPSWalkerComponent->canRun ? -0.35f : -0.2f);
  // UpdateThirdPerson sets the weapon node's rotation itself, so the sway is switched off here.
  if (GunSwayComponent) GunSwayComponent->SetEnabled(false);
  tpState = true;
}

// Places the camera on an orbit around the body. zoomDistance is the wanted distance,
// smoothedDistance follows it, and currentDistance is the correction for obstacles that is added
// at the end.
void CameraControl::UpdateThirdPerson(float now, float smoothDt) {
  SmoothMouseLook* look = MouseLookComponent.get();
  engine::Node& player = *playerObj;
  const float scale = engine::Time().timeScale;
  if (weaponObj) weaponObj->SetRotation(node().rotation());
  if (look) look->thirdPerson = true;

  horizontal = look ? look->rotationX : 0;
  // Recoil is added before the clamp, so it cannot push the pitch past the limits.
  vertical = ClampAngle(look ? look->rotationY + look->recoilY : 0, verticalMin, verticalMax);
  horizontal = std::fmod(horizontal, 360.0f);
  smoothedDistance = Lerp(smoothedDistance, zoomDistance, 9 * smoothDt);
  targetPos2 = camPos + player.up() * (offsetAmt.y * 1.25f);
  // Dividing by the time scale keeps the turning speed the same in slow motion: a smoothDt of 1/60
  // at scale 1 and of 1/120 at scale 0.5 both give 0.35.
  camRotation_ = glm::slerp(camRotation_, engine::EulerDegrees({-vertical, horizontal, 0}),
                            std::clamp(0.35f * smoothDt * 60 / scale, 0.0f, 1.0f));
  engine::Vec3 direction = camRotation_ * engine::Vec3(0, 0, -1);
  // Slants the direction so that the sideways offset stays about the same at different distances:
  // an offset of 0.3 at distance 3 gives -0.1, which is about 0.3 to the side at the full
  // distance. The test avoids dividing by zero.
  if (smoothedDistance != 0) direction = camRotation_ * engine::Vec3(-offsetAmt.x / smoothedDistance, 0, -1);

  if (tpSwitching) {
    offsetAmt.x = Lerp(offsetAmt.x, 0, 6 * smoothDt);
    offsetAmt.y = Lerp(offsetAmt.y, fpZoomHeadHeight, 6 * smoothDt);
    zoomDistance = tpModeSwitchZoomDist;
    currentDistance = SmoothDamp(currentDistance, 0, distanceVelocity, 0.075f, smoothDt);
    // The distance eases toward tpModeSwitchZoomDist and only approaches it, so being within 0.2
    // counts as arrived. The method then returns without placing the camera, as first person takes
    // over in the next frame.
    if (smoothedDistance < tpModeSwitchZoomDist + 0.2f) {
      zoomDistance = smoothedDistance = currentDistance = targetDistance = 0;
      const float h = FPSWalkerComponent->capsuleHeight();
      targetPos2 = camPos + player.up() * (offsetAmt.y * h * 0.5f);
      thirdPersonActive = false;
      tpSwitching = false;
      return;
    }
  } else {
    targetDistance = AdjustLineOfSight(targetPos2, glm::normalize(direction));
    // The correction is smoothed but may lag an obstacle by at most 0.5: with a target of -1.6 it
    // is no higher than -1.1, however suddenly the wall appears.
    currentDistance = std::min(SmoothDamp(currentDistance, targetDistance, distanceVelocity, 0.15f, smoothDt),
                               targetDistance + 0.5f);
    offsetAmt.x = Lerp(offsetAmt.x, offset.x, 6 * smoothDt);
    offsetAmt.y = Lerp(offsetAmt.y, offset.y, 6 * smoothDt);
    if (aiming()) {
      // The distance is saved once, on the first aiming frame, so that minZoom does not overwrite
      // the value to be restored.
      if (!zoomState) {
        previousZoomDist = zoomDistance;
        zoomState = true;
      }
      const bool ready = now > weaponsSwitchTime_.Get() + heldWeapon_.readyTimeAmt.Get();
      // A weapon with a melee swing delay keeps its distance when aiming.
      if (ready && heldWeapon_.meleeSwingDelay.Get() == 0) zoomDistance = minZoom;
    } else if (zoomState) {
      zoomDistance = previousZoomDist;
      zoomState = false;
    }
    if (rotating && InputComponent)
      zoomDistance = std::clamp(zoomDistance - 5 * InputComponent->mouseWheel, minZoom, maxZoom);
  }
  // Facing may turn the rig and move the camera with it, so it has to run before the final world
  // position and rotation are set.
  ThirdPersonFacing(now);
  node().SetPosition(camPos + glm::normalize(direction) * (smoothedDistance + currentDistance) +
                     player.up() * offsetAmt.y);
  node().SetRotation(camRotation_);
}

// Decides whether the body follows the view. It follows while the player moves, attacks or aims;
// when idle, or while the button is held to turn the camera, the body keeps its heading and the
// camera circles it.
void CameraControl::ThirdPersonFacing(float now) {
  InputControl* input = InputComponent.get();
  SmoothMouseLook* look = MouseLookComponent.get();
  engine::Node* r = rig();
  if (!input || !r) return;
  const bool idle = input->moveX == 0 && input->moveY == 0 && !input->fireHold && !input->grenadeHold &&
                    !input->meleePress && now > heldWeapon_.releaseTimer.Get() + 0.1f && !weaponsOffhandThrow_.Get() &&
                    !constantLooking && !aiming();
  if (rotating || idle) {
    // On the first free frame the rig takes the camera's rotation once and is then left alone.
    if (angleState) {
      r->SetRotation(node().rotation());
      angleState = false;
    }
    if (rotating && (input->moveX != 0 || input->moveY != 0)) {
      // Marks a turn made on the move. UpdateCameraMode drops the mark if the button is up while
      // idleRotating is set, so a turn made standing still lets the body adopt the camera's
      // direction.
      rotated = true;
      idleRotating = false;
    } else {
      idleRotating = true;
    }
    if (look) look->tpIdleCamRotate = true;
  } else {
    if (!angleState) {
      // After a turn made on the move the look yaw is taken from the rig, so the view swings back
      // to the body's heading, not the other way round.
      if (rotated && look) {
        look->rotationX = r->eulerAngles().y;
        rotated = false;
      }
      node().SetPosition(r->position());
      node().SetRotation(r->rotation());
      angleState = true;
    }
    idleRotating = false;
    if (look) look->tpIdleCamRotate = false;
    r->SetRotation(camRotation_);
  }
}
