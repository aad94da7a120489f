/*
 * Eases the held weapon's local position and the camera's field of view towards targets worked out
 * from stance, sway and aim. Update first moves and places the weapon with the position target
 * left by the frame before, then picks AimBranch or RestBranch to write nextPos and the smoothing
 * times for the next one. nextFov comes from Stance, and AimBranch overrides it. SetWeapon has to
 * hand over a weapon first; until then PushBack, Stance and Place return early. The two branches
 * also write the look sensitivity, the walker's zoomSpeed and the bob amounts.
 */
#include "weapons/Ironsights.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "contracts/PrefKeys.h"
#include "engine/render/Camera.h"
#include "player/CamAndWeapAnims.h"
#include "player/Damping.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/SmoothMouseLook.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"
#include "weapons/WeaponPivot.h"

LONGSHOT_COMPONENT(Ironsights);

using damping::MoveTowards;
using damping::SmoothDamp;

namespace {
const std::vector<const char*> kZoomModes = {"hold", "toggle", "both"};

// Steps each component on its own, so one with less far to go arrives before the others.
engine::Vec2 Towards(engine::Vec2 v, engine::Vec2 t, float d) {
  return {MoveTowards(v.x, t.x, d), MoveTowards(v.y, t.y, d)};
}
engine::Vec3 Towards(engine::Vec3 v, engine::Vec3 t, float d) {
  return {MoveTowards(v.x, t.x, d), MoveTowards(v.y, t.y, d), MoveTowards(v.z, t.z, d)};
}
}  // namespace

void Ironsights::Reflect(engine::FieldVisitor& v) {
  v.Field("SmoothMouseLook", SmoothMouseLookComponent);
  v.Field("CamAndWeapAnimsComponent", CamAndWeapAnimsComponent);
  v.Field("PlayerWeaponsComponent", PlayerWeaponsComponent);
  v.Field("weaponObj", weaponObj);
  v.Field("CameraObj", CameraObj);
  v.Field("zPosRecNext", zPosRecNext);
  v.Field("zPosRec", zPosRec);
  v.Field("nextPos", nextPos);
  v.Field("newPos", newPos);
  v.Field("defaultFov", defaultFov);
  v.Field("sprintFov", sprintFov);
  v.Field("nextFov", nextFov);
  v.Field("newFov", newFov);
  v.Field("FovSmoothSpeed", FovSmoothSpeed);
  v.Field("dzAiming", dzAiming);
  v.Enum("zoomMode", zoomMode, kZoomModes);
  v.Field("sightsUpSnd", sightsUpSnd);
  v.Field("sightsDownSnd", sightsDownSnd);
  v.Field("reloading", reloading);
  v.Field("walkPositionBob", walkPositionBob);
  v.Field("walkAngleBob", walkAngleBob);
  v.Field("sprintPositionBob", sprintPositionBob);
  v.Field("sprintAngleBob", sprintAngleBob);
  v.Field("crouchPositionBob", crouchPositionBob);
  v.Field("crouchAngleBob", crouchAngleBob);
  v.Field("zoomPositionBob", zoomPositionBob);
  v.Field("zoomAngleBob", zoomAngleBob);
  v.Field("camPositionBobAmt", camPositionBobAmt);
  v.Field("camAngleBobAmt", camAngleBobAmt);
  v.Field("weapPositionBobAmt", weapPositionBobAmt);
  v.Field("weapAngleBobAmt", weapAngleBobAmt);
  v.Field("sprintStrafeRoll", sprintStrafeRoll);
  v.Field("walkStrafeRoll", walkStrafeRoll);
  v.Field("lookRoll", lookRoll);
  v.Field("btLookRoll", btLookRoll);
  v.Field("swimLookRoll", swimLookRoll);
  v.Field("rollReturnSpeed", rollReturnSpeed);
  v.Field("rollReturnSpeedSwim", rollReturnSpeedSwim);
  v.Field("gunup", gunup);
  v.Field("bobMove", bobMove);
  v.Field("sideMove", sideMove);
  v.Field("switchMove", switchMove);
  v.Field("climbMove", climbMove);
  v.Field("jumpAmt", jumpAmt);
  v.Field("side", side);
  v.Field("raise", raise);
}

// References already set in the scene are kept. Only the three components on this node and camera_
// are looked up again on each call. The order matters: weaponObj leads to PlayerWeapons and
// CameraObj, and CameraObj leads to the camera and to the components on its parent.
void Ironsights::FindReferences() {
  FPSPlayerComponent = node().GetComponent<FPSPlayer>();
  FPSWalker = node().GetComponent<FPSRigidBodyWalker>();
  InputComponent = node().GetComponent<InputControl>();
  if (FPSPlayerComponent && !weaponObj) weaponObj = FPSPlayerComponent->weaponObj.get();
  if (weaponObj && !PlayerWeaponsComponent) PlayerWeaponsComponent = weaponObj->GetComponent<PlayerWeapons>();
  if (weaponObj && !CameraObj) CameraObj = weaponObj->parent();
  if (CameraObj) camera_ = CameraObj->GetComponent<engine::Camera>();
  // A CameraObj without a camera of its own falls back to the main camera, so the field of view is
  // still driven.
  if (!camera_) camera_ = engine::Camera::Main();
  if (CameraObj && !SmoothMouseLookComponent && CameraObj->parent())
    SmoothMouseLookComponent = CameraObj->parent()->GetComponent<SmoothMouseLook>();
  if (CameraObj && !CamAndWeapAnimsComponent && CameraObj->parent())
    CamAndWeapAnimsComponent = CameraObj->parent()->GetComponent<CamAndWeapAnims>();
  if (weaponObj && !WeaponPivotComponent) WeaponPivotComponent = weaponObj->GetComponentInChildren<WeaponPivot>(true);
}

void Ironsights::Start() {
  FindReferences();
  levelStart_ = float(engine::Time().time);
  aSource_ = node().AddComponent<engine::AudioSource>();
  aSource_->playOnAwake = false;
  aSource_->spatialBlend = 0;
  nextFov = defaultFov;
  // Set at once rather than eased, so the level opens on the rest view instead of drifting there
  // from the scene camera's value.
  if (camera_) camera_->fieldOfView = newFov = defaultFov * FovScale();
}

void Ironsights::SetWeapon(WeaponBehavior* weapon) {
  WeaponBehaviorComponent = weapon;
  gunObj = weapon ? &weapon->node() : nullptr;
  // Smoothing picks up from where the new weapon stands; without this it would slide in from the
  // last weapon's position. A null weapon leaves newPos alone, and Place then does nothing.
  if (weapon) newPos = weapon->node().localPosition();
}

bool Ironsights::aiming() const { return FPSPlayerComponent && FPSPlayerComponent->zoomed; }

void Ironsights::Update() {
  const engine::Clock& clock = engine::Time();
  // A paused or zero-length frame changes nothing, so no smoothing runs with a zero step.
  if (clock.timeScale <= 0 || clock.deltaTime <= 0 || clock.smoothDeltaTime <= 0) return;
  if (!FPSPlayerComponent) FindReferences();
  const float dt = clock.deltaTime;
  const float now = float(clock.time);
  // The smoothing time is itself eased, by one unit a second: going from the resting 0.18 to the
  // aiming 0.09 takes 0.09 s, which avoids a jerk when aiming starts or ends.
  yDampSpeedAmt = MoveTowards(yDampSpeedAmt, yDampSpeed, dt);
  // The position step uses nextPos as the branches below left it last frame, so a changed target
  // shows one frame later. Stance has to come before those branches, which add up its idleX,
  // bobMove and horizontalGunPosAmt.
  SmoothPosition(dt);
  SmoothFov(dt);
  PushBack(now);
  Stance(now, dt);
  Place();
  const FPSRigidBodyWalker* walker = FPSWalker.get();
  // In the air an unaimed weapon rides up by 0.015 until 0.175 s past airTime, then sinks to
  // -0.025. Aiming keeps a small constant dip of -0.01 so the sights stay near the centre. A fall
  // of up to 1.25 without a jump, such as a step down, moves nothing.
  if (walker && (walker->jumping || walker->fallingDistance > 1.25f))
    jumpmove = aiming() ? -0.01f : (now < walker->airTime + 0.175f ? 0.015f : -0.025f);
  else
    jumpmove = 0;
  const InputControl* input = InputComponent.get();
  if (walker && input) {
    // The deadzone is added to the forward axis only, and the sum is capped: inputY 0.9 with a
    // deadzone of 0.2 gives 1.1, held at 1. Sprinting counts as full input whatever the axes say.
    moveInputSpeed = walker->sprintActive
                         ? 1
                         : std::clamp(std::max(std::fabs(walker->inputX), std::fabs(walker->inputY) + input->deadzone),
                                      0.0f, 1.0f);
    moveInputAmt = MoveTowards(moveInputAmt, moveInputSpeed, 3.5f * dt);
  }
  // The zoomed flag alone isn't enough: during a reload or just after a switch aiming() can still
  // be true while the weapon is held at rest.
  if (AimAllowed(now)) AimBranch(clock.smoothDeltaTime);
  else RestBranch(clock.smoothDeltaTime);
}

// Sideways and vertical movement share the eased yDampSpeedAmt, while depth has its own time. The
// push-back is smoothed apart in zPosRec and added only in Place, so a shot doesn't disturb the
// depth that newPos is following.
void Ironsights::SmoothPosition(float dt) {
  newPos.x = SmoothDamp(newPos.x, nextPos.x, dampVel.x, yDampSpeedAmt, dt);
  newPos.y = SmoothDamp(newPos.y, nextPos.y, dampVel.y, yDampSpeedAmt, dt);
  newPos.z = SmoothDamp(newPos.z, nextPos.z, dampVel.z, zDampSpeed, dt);
  zPosRec = SmoothDamp(zPosRec, zPosRecNext, recZDamp, 0.25f, dt);
}

// Returns 1 for a defaultFov of zero or less, which would otherwise be divided by.
float Ironsights::FovScale() const {
  // Without the player's choice the designers' views stand as they are.
  if (!engine::Prefs().HasKey(PrefKeys::FieldOfView.name) || defaultFov <= 0) return 1;
  // A chosen 90 over a default of 75 gives 1.2, so a sprint view of 85 becomes 102 and a zoom of
  // 50 becomes 60. The zoom keeps its strength relative to the rest view.
  return PrefKeys::FieldOfView.Get() / defaultFov;
}

void Ironsights::SmoothFov(float dt) {
  if (!camera_) return;
  // Starts from what the camera shows now, not from the stored newFov, so a value set elsewhere is
  // eased away from rather than overwritten with a jump.
  newFov = SmoothDamp(camera_->fieldOfView, nextFov * FovScale(), dampFOV, FovSmoothSpeed, dt);
  camera_->fieldOfView = newFov;
}

// Sets only the target; SmoothPosition eases zPosRec towards it on the next frame. The kick target
// holds for 0.1 s from the start of a shot. After that it is the pull-back scaled by fireHoldMult,
// or zero for a weapon without one.
void Ironsights::PushBack(float now) {
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  if (!w) return;
  if (now < w->shootStartTime + 0.1f) zPosRecNext = aiming() ? w->kickBackAmtZoom : w->kickBackAmtUnzoom;
  else zPosRecNext = w->pullBackAmt != 0 ? w->pullBackAmt * w->fireHoldMult : 0;
}

bool Ironsights::sprintStanceNow() const {
  const FPSRigidBodyWalker* walker = FPSWalker.get();
  if (!walker) return false;
  const bool running = walker->sprintActive && !walker->crouched && !walker->cancelSprint && walker->proneRisen;
  return running && walker->fallingDistance < 0.75f && !aiming() && !walker->jumping;
}

// Fills in the offsets and the field of view that the branches build on. Without a walker or a
// weapon the last values stand.
void Ironsights::Stance(float now, float dt) {
  const FPSRigidBodyWalker* walker = FPSWalker.get();
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  if (!walker || !w) return;
  if (!walker->moving) {
    nextFov = defaultFov;
    horizontalGunPosAmt = w->unzoomXPosition;
    if (sprintXPositionAmt > 0) sprintXPositionAmt = std::max(0.0f, sprintXPositionAmt - 0.25f * dt);
    // Crouching lowers the weapon only at rest: aiming needs it on the sight line, and a reload
    // keeps it at its normal height.
    const bool low = walker->crouched && !aiming() && !reloading;
    bobMove = low ? w->crouchYPosition : 0;
    sideMove = low ? w->crouchXPosition : 0;
    // The two axes swing at different rates, 1.25 and 1.5 radians a second, so the drift traces a
    // wandering path that repeats only after about 25 s. Aiming uses its own, smaller factor.
    const float a = aiming() ? 0.0005f * w->zoomIdleSwayAmt : 0.0012f * w->idleSwayAmt;
    idleX = std::sin(1.25f * now) * a;
    idleY = std::sin(1.5f * now) * a;
    return;
  }
  idleX = idleY = 0;
  if (sprintStanceNow()) SprintStance(dt);
  else WalkStance();
  // Runs after WalkStance has used the sprint offset, so leaving a sprint slides the weapon back
  // over the next frames instead of snapping it.
  if (!sprintStanceNow()) sprintXPositionAmt = MoveTowards(sprintXPositionAmt, 0, 16 * dt);
}

// Called only from Stance, which has checked the walker and the weapon, so both are used here
// without a test.
void Ironsights::SprintStance(float dt) {
  const FPSRigidBodyWalker* walker = FPSWalker.get();
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  // A reload during a sprint keeps the weapon near its normal place and the view unwidened.
  if (walker->cancelSprint || reloading) {
    gunRunUp = 1;
    bobMove = -0.01f;
    nextFov = defaultFov;
    return;
  }
  const InputControl* input = InputComponent.get();
  const bool running = input ? input->moveY != 0 || walker->moving : walker->moving;
  nextFov = running && !walker->prone ? sprintFov : defaultFov;
  sprintXPositionAmt = MoveTowards(sprintXPositionAmt, w->sprintXPosition, 16 * dt);
  horizontalGunPosAmt = w->unzoomXPosition + sprintXPositionAmt;
  // Climbs from 1 to about 1.4 in 1.6 s of sprinting; WalkStance sets it back to 1.
  if (gunRunUp < 1.4f) gunRunUp += 0.25f * dt;
  sideMove = 0;
  bobMove = gunup + w->sprintYPosition;
}

// The cases are tried in order: a reload overrides aiming, and aiming overrides the walking and
// crouching offsets. Any sprint offset still left is added, so it fades out while walking.
void Ironsights::WalkStance() {
  const FPSRigidBodyWalker* walker = FPSWalker.get();
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  gunRunUp = 1;
  nextFov = defaultFov;
  horizontalGunPosAmt = w->unzoomXPosition + sprintXPositionAmt;
  if (reloading) {
    bobMove = sideMove = 0;
  } else if (aiming() && !w->unarmed) {
    bobMove = 0;
  } else if (!walker->crouched) {
    bobMove = w->walkYPosition;
    sideMove = 0;
  } else {
    bobMove = w->crouchWalkYPosition;
    sideMove = w->crouchXPosition;
  }
}

// Combines the smoothed position, the push-back and the bob animation. The animation's depth is
// subtracted while its other two axes are added. An unarmed weapon isn't moved.
void Ironsights::Place() {
  WeaponBehavior* w = WeaponBehaviorComponent.get();
  if (!w || !gunObj || w->unarmed) return;
  const CamAndWeapAnims* anims = CamAndWeapAnimsComponent.get();
  const engine::Vec3 anim = anims ? anims->weapPosAnim : engine::Vec3(0);
  tempGunPos = {newPos.x + anim.x * weapPositionBobAmt.x, newPos.y + anim.y * weapPositionBobAmt.y,
                newPos.z + zPosRec - anim.z * weapPositionBobAmt.z};
  // For the first 0.3 s the weapon keeps the position it was given, while the smoothing settles.
  if (float(engine::Time().time) - levelStart_ > 0.3f) gunObj->SetLocalPosition(tempGunPos);
}

bool Ironsights::AimAllowed(float now) const {
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  const PlayerWeapons* inv = PlayerWeaponsComponent.get();
  if (!aiming() || !w || !inv) return false;
  // The player can be used unchecked here because aiming() is false without one. Slot 0, the bare
  // hands, has no sights to raise.
  if (FPSPlayerComponent->hitPoints <= 1 || reloading || inv->currentWeapon == 0) return false;
  if (now <= inv->switchTime + w->readyTimeAmt) return false;
  if (now <= w->reloadLastStartTime + w->reloadLastTime) return false;
  // A weapon that zooms by blocking and can't shoot from the block has to finish its fireRate
  // interval before the block comes up again.
  if (w->zoomIsBlock && !w->shootFromBlock && now <= w->shootStartTime + w->fireRate) return false;
  return true;
}

// Called every frame by both branches; zoomSfxState names the direction whose sound is due, so
// each change plays once. It starts true, so the first rest frames stay silent. The flag flips
// even when the clip is empty, and the pitch follows the time scale.
void Ironsights::PlaySights(bool up) {
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  if (!w || w->unarmed || w->meleeSwingDelay != 0 || zoomSfxState != up) return;
  zoomSfxState = !up;
  const std::string& clip = up ? sightsUpSnd : sightsDownSnd;
  if (aSource_ && !clip.empty()) {
    aSource_->pitch = engine::Time().timeScale;
    aSource_->PlayOneShot(clip, 1);
  }
}

// AimAllowed has already made sure of the weapon, so it is used without a test.
void Ironsights::AimBranch(float smoothDt) {
  WeaponBehavior* w = WeaponBehaviorComponent.get();
  const InputControl* input = InputComponent.get();
  const float inputX = FPSWalker ? FPSWalker->inputX : 0;
  strafeSideAmt = MoveTowards(strafeSideAmt, reloading ? 0 : w->strafeSideZoom, 16 * smoothDt);
  // With dzAiming on, nextPos isn't written: the weapon stays at its last target and only the view
  // narrows, using zoomFOVDz.
  if (!dzAiming) {
    nextPos = {idleX + w->zoomXPosition + side / 1.5f + inputX * 0.1f * strafeSideAmt,
               idleY + w->zoomYPosition + raise / 1.5f + bobMove + switchMove + climbMove + jumpAmt + jumpmove,
               w->zoomZPosition};
    nextFov = w->zoomFOV;
    PlaySights(true);
  } else {
    nextFov = w->zoomFOVDz;
  }
  yDampSpeed = 0.09f;
  FovSmoothSpeed = 0.09f;
  zDampSpeed = 0.15f;
  if (FPSWalker) FPSWalker->zoomSpeed = true;
  // Worked out from the base sensitivity each frame, not from sensitivityAmt, so the factors don't
  // pile up. A blocking weapon leaves the look speed as RestBranch set it.
  if (SmoothMouseLookComponent && !w->zoomIsBlock)
    SmoothMouseLookComponent->sensitivityAmt =
        SmoothMouseLookComponent->sensitivity * w->zoomSensitivity * PrefKeys::AimSensitivity.Get();
  camPositionBobAmt = Towards(camPositionBobAmt, zoomPositionBob, 24 * smoothDt);
  camAngleBobAmt = Towards(camAngleBobAmt, zoomAngleBob, 24 * smoothDt);
  (void)input;
}

// Also undoes what aiming changed: zoomSpeed goes off and the look sensitivity returns to its
// base. Without a weapon the position target is left alone, but the rest still runs.
void Ironsights::RestBranch(float smoothDt) {
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  const PlayerWeapons* inv = PlayerWeaponsComponent.get();
  const FPSRigidBodyWalker* walker = FPSWalker.get();
  FovSmoothSpeed = 0.18f;
  yDampSpeed = inv && inv->switching ? 0.2f : 0.18f;
  zDampSpeed = 0.1f;
  if (w) {
    const float inputX = walker ? walker->inputX : 0;
    const float lean = walker ? walker->leanAmt : 0;
    nextPos = {side + idleX + sideMove + horizontalGunPosAmt + lean / 60 + inputX * 0.1f * strafeSideAmt,
               raise + idleY + bobMove + climbMove + switchMove + jumpAmt + jumpmove + w->unzoomYPosition,
               w->unzoomZPosition};
    PlaySights(false);
  }
  if (FPSWalker) FPSWalker->zoomSpeed = false;
  if (SmoothMouseLookComponent) SmoothMouseLookComponent->sensitivityAmt = SmoothMouseLookComponent->sensitivity;
  // Looser than sprintStanceNow: jumping or falling doesn't end the sprint bob, though shooting
  // does.
  const bool sprintBob = walker && walker->sprintActive && !walker->cancelSprint && !walker->crouched &&
                         !walker->prone && !aiming() && !(w && w->shooting);
  if (sprintBob) {
    strafeSideAmt = MoveTowards(strafeSideAmt, reloading || !w ? 0 : w->strafeSideSprint, 16 * smoothDt);
    camPositionBobAmt = Towards(camPositionBobAmt, sprintPositionBob, 16 * smoothDt);
    camAngleBobAmt = Towards(camAngleBobAmt, sprintAngleBob, 16 * smoothDt);
    // Replaces the depth written above, so it has to come after nextPos is filled.
    if (w && !reloading) nextPos.z = w->sprintZPosition;
  } else {
    strafeSideAmt = MoveTowards(strafeSideAmt, reloading || !w ? 0 : w->strafeSideUnzoom, 16 * smoothDt);
    const bool crouched = walker && walker->crouched;
    camPositionBobAmt = Towards(camPositionBobAmt, crouched ? crouchPositionBob : walkPositionBob, 16 * smoothDt);
    camAngleBobAmt = Towards(camAngleBobAmt, crouched ? crouchAngleBob : walkAngleBob, 16 * smoothDt);
  }
}
