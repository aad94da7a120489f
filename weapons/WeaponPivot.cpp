/*
 * Turns the weapon by two nested rotations about one pivot point, yaw on this node and pitch on
 * its first child. On a running frame Update settles the aiming mode, lets FreeAim or
 * ReturnToNeutral fill x and y with this frame's turn in degrees, has ApplyBox trim that turn
 * against the running sums sumX and sumY, and leaves the rest to Apply. The steps share those
 * members, so their order matters. The mode is mirrored into the dzAiming flags of the player,
 * sights, mouse look and sway, which have to agree with it.
 */
#include "weapons/WeaponPivot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "player/Damping.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/SmoothMouseLook.h"
#include "weapons/Ironsights.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/GunSway.h"
#include "weapons/WeaponBehavior.h"

using engine::Node;

LONGSHOT_COMPONENT(WeaponPivot);

namespace {
// Brings an angle in degrees into the range from -180 to 180, so that 350 becomes -10 and a small
// backward turn stays small.
float SignedAngle(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  // fmod keeps the sign of its first argument: -200 arrives here as -20 and has to be lifted to
  // 340 to come out as 160.
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}
}  // namespace

void WeaponPivot::Reflect(engine::FieldVisitor& v) {
  v.Field("playerObj", playerObj);
  v.Field("noDeadzoneAiming", noDeadzoneAiming);
  v.Field("deadzoneLooking", deadzoneLooking);
  v.Field("deadzoneZooming", deadzoneZooming);
  v.Field("swayLeadingMode", swayLeadingMode);
  v.Field("verticalSpeed", verticalSpeed);
  v.Field("horizontalSpeed", horizontalSpeed);
  v.Field("neutralSpeed", neutralSpeed);
  v.Field("pivot", pivot);
  v.Field("rotateAmtNeutral", rotateAmtNeutral);
  v.Field("animOffsetTarg", animOffsetTarg);
  v.Field("sumX", sumX);
  v.Field("sumY", sumY);
  v.Field("maxFreeAimFOV", maxFreeAimFOV);
  v.Field("pivotAnimObj", pivotAnimObj);
}

// Runs at Start and again from Update for as long as no PlayerWeapons is bound. A playerObj that
// is already set wins over the one PlayerWeapons offers. The mouse look is reached only through
// the Ironsights, so without them the view does not turn at the edge of the box.
void WeaponPivot::FindReferences() {
  PlayerWeaponsComponent = node().GetComponentInParent<PlayerWeapons>();
  GunSwayComponent = node().GetComponentInParent<GunSway>();
  if (GunSwayComponent) swayAmt = GunSwayComponent->swayAmount;
  if (!playerObj && PlayerWeaponsComponent) playerObj = PlayerWeaponsComponent->playerObj.get();
  if (!playerObj) return;
  FPSPlayerComponent = playerObj->GetComponent<FPSPlayer>();
  FPSWalkerComponent = playerObj->GetComponent<FPSRigidBodyWalker>();
  InputComponent = playerObj->GetComponent<InputControl>();
  IronsightsComponent = playerObj->GetComponent<Ironsights>();
  if (IronsightsComponent) {
    IronsightsComponent->WeaponPivotComponent = this;
    SmoothMouseLookComponent = IronsightsComponent->SmoothMouseLookComponent.get();
  }
  if (FPSPlayerComponent) FPSPlayerComponent->WeaponPivotComponent = this;
}

void WeaponPivot::Start() {
  FindReferences();
  if (deadzoneLooking && SmoothMouseLookComponent) SmoothMouseLookComponent->dzAiming = true;
  if (pivotAnimObj)
    PivotAnimatorComponent.Bind(&node(), "WeaponPivot", "Animator");
  else
    engine::Log::Warning("<color=red>WeaponPivot:</color> " + node().Path() +
                         ": pivotAnimObj is not set; the weapon does not dip on jumps and landings");
}

void WeaponPivot::PlayJumpAnim() { PivotAnimatorComponent.Fire("WeaponJump", 1); }
void WeaponPivot::PlayLandAnim() { PivotAnimatorComponent.Fire("WeaponLand", 1); }

// Free aim while zoomed and free aim from the hip exclude each other. wasDeadzoneZooming lets
// UpdateMode bring the zoomed kind back when the hip kind is toggled off, so switching it off here
// has to clear both flags.
void WeaponPivot::ToggleDeadzoneZooming() {
  if (!deadzoneZooming) {
    deadzoneZooming = wasDeadzoneZooming = true;
    deadzoneLooking = false;
  } else {
    deadzoneZooming = wasDeadzoneZooming = false;
  }
}

void WeaponPivot::Update() {
  const engine::Clock& clock = engine::Time();
  // ReturnToNeutral uses smoothDeltaTime as its smoothing time as well as its step, so a zero must
  // not get past this line.
  if (clock.timeScale <= 0 || clock.deltaTime <= 0 || clock.smoothDeltaTime <= 0) return;
  if (!PlayerWeaponsComponent) FindReferences();
  if (PlayerWeaponsComponent) WeaponBehaviorComponent = PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get();
  UpdateDip(clock.deltaTime);
  UpdateMode();
  Node* child = node().childCount() > 0 ? node().child(0) : nullptr;
  // Measured from the pose the last frame left, with the sign turned round: a yaw of 350 degrees,
  // which is -10, asks for +10 to reach centre.
  rotateAmtNeutral.y = -SignedAngle(node().localEulerAngles().y);
  rotateAmtNeutral.x = child ? -SignedAngle(child->localEulerAngles().x) : 0;
  const bool armed = WeaponBehaviorComponent && !WeaponBehaviorComponent->unarmed;
  if (deadzoneLooking && armed) FreeAim();
  else ReturnToNeutral();
  ApplyBox();
  Apply();
}

// Take-off and landing play their clips; the dip is the clip node's angles
// (last frame's pose, as the animator writes it late in the frame).
void WeaponPivot::UpdateDip(float) {
  // Both clips fire on the change of state, not on the state itself. wasGrounded_ starts out true,
  // so a player who begins on the ground causes no landing dip.
  if (const FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) {
    if (walker->jumping && !wasJumping_) PlayJumpAnim();
    if (walker->grounded && !wasGrounded_) PlayLandAnim();
    wasJumping_ = walker->jumping;
    wasGrounded_ = walker->grounded;
  }
  if (!pivotAnimObj || !PivotAnimatorComponent) return;
  const engine::Vec3 e = pivotAnimObj->localEulerAngles();
  animOffsetTarg = {SignedAngle(e.x), SignedAngle(e.y), SignedAngle(e.z)};
}

void WeaponPivot::UpdateMode() {
  FPSPlayer* player = FPSPlayerComponent.get();
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  if (noDeadzoneAiming || !player || !walker) {
    deadzoneLooking = false;
    return;
  }
  const bool aiming = player->zoomed;
  const InputControl* input = InputComponent.get();
  if (!aiming && input && input->deadzonePress) {
    deadzoneLooking = !deadzoneLooking;
    if (deadzoneLooking) deadzoneZooming = false;
    else if (wasDeadzoneZooming) deadzoneZooming = true;
  }
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  // Sprinting suspends free aim, and dzSprintState remembers to give it back. That waits until the
  // weapon's recovery is over by a tenth of a second: with recoveryTime 10 and recoveryTimeAmt
  // 0.4, until the clock is past 10.5.
  if (deadzoneLooking && walker->sprintActive) {
    dzSprintState = true;
    deadzoneLooking = false;
  } else if (!walker->sprintActive && dzSprintState && w &&
             float(engine::Time().time) > w->recoveryTime + w->recoveryTimeAmt + 0.1f) {
    dzSprintState = false;
    deadzoneLooking = true;
  }
  // In the hip kind, aiming suspends free aim and dzAimState restores it when the aim ends.
  if (!deadzoneZooming) {
    if (IronsightsComponent) IronsightsComponent->dzAiming = false;
    player->dzAiming = false;
    if (deadzoneLooking && aiming) {
      dzAimState = true;
      deadzoneLooking = false;
    } else if (!aiming && dzAimState) {
      dzAimState = false;
      deadzoneLooking = true;
    }
  } else {
    // In the zoomed kind the answer is worked out afresh each frame. The comparison is strict, so
    // with the default limit of 15 a weapon that zooms to exactly 15 gets no free aim.
    const bool free = aiming && w && !w->zoomIsBlock && w->zoomFOV > maxFreeAimFOV;
    deadzoneLooking = free;
    if (IronsightsComponent) IronsightsComponent->dzAiming = free;
    player->dzAiming = free;
    wasDeadzoneZooming = true;
  }
}

void WeaponPivot::FreeAim() {
  // init is true while the weapon is in neutral mode, so the hand-over to the other components
  // happens once per change of mode.
  if (init) {
    if (SmoothMouseLookComponent) SmoothMouseLookComponent->dzAiming = true;
    if (GunSway* sway = GunSwayComponent.get()) {
      sway->dzAiming = true;
      sway->swayAmount = swayAmt;
    }
    init = false;
  }
  const InputControl* input = InputComponent.get();
  x = input ? input->lookX * horizontalSpeed : 0;
  // A positive turn about the x axis lowers the +Z forward, hence the minus for looking up.
  y = input ? -input->lookY * verticalSpeed : 0;
}

void WeaponPivot::ReturnToNeutral() {
  if (!init) {
    if (SmoothMouseLookComponent) SmoothMouseLookComponent->dzAiming = false;
    if (GunSway* sway = GunSwayComponent.get()) sway->dzAiming = false;
    init = true;
  }
  const float dt = engine::Time().smoothDeltaTime;
  // The target is a share of the turn still missing: 10 degrees off centre at a neutralSpeed of
  // 0.2 aims for 2 degrees this frame, and less as the gap closes.
  x = damping::SmoothDamp(x, rotateAmtNeutral.y * neutralSpeed, velX_, dt, dt);
  y = damping::SmoothDamp(y, rotateAmtNeutral.x * neutralSpeed, velY_, dt, dt);
}

// Past the edge of the box the rest of the turn goes to the view.
void WeaponPivot::ApplyBox() {
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  SmoothMouseLook* look = SmoothMouseLookComponent.get();
  const float h = w ? w->horizontalDZ : 48, up = w ? w->verticalDZUpper : 31, low = w ? w->verticalDZLower : 12;
  const float scale = engine::Time().timeScale;
  const InputControl* input = InputComponent.get();
  // The turn is cut so that the sum lands exactly on the edge: with sumX 45, x 6 and h 48, x
  // becomes 3 and sumX 48.
  if (sumX + x > h || sumX + x < -h) {
    const float edge = sumX + x > h ? h : -h;
    x = edge - sumX;
    sumX = edge;
    // The return to neutral passes through this clamp too and must not move the view, hence the
    // test of deadzoneLooking.
    if (look && input && deadzoneLooking) look->rotationX += input->lookX * look->sensitivityAmt * scale;
  } else {
    sumX += x;
  }
  // Downward pitch is positive, so the lower limit is the positive one; without a weapon the range
  // runs from -31 to 12.
  if (sumY + y > low || sumY + y < -up) {
    const float edge = sumY + y > low ? low : -up;
    y = edge - sumY;
    sumY = edge;
    if (look && input && deadzoneLooking) look->rotationY += input->lookY * look->sensitivityAmt * scale;
  } else {
    sumY += y;
  }
}

// Position and rotation take the same turn, which keeps the pivot point still. With the pivot at
// (0, 0, 0.3) and the node at the origin, a yaw of 90 degrees moves the node to (-0.3, 0, 0.3).
void WeaponPivot::Apply() {
  const engine::Quat yaw = glm::angleAxis(glm::radians(x), engine::Vec3(0, 1, 0));
  node().SetLocalPosition(pivot + yaw * (node().localPosition() - pivot));
  node().SetLocalRotation(yaw * node().localRotation());
  if (Node* child = node().childCount() > 0 ? node().child(0) : nullptr) {
    const engine::Quat pitch = glm::angleAxis(glm::radians(y), engine::Vec3(1, 0, 0));
    child->SetLocalPosition(pivot + pitch * (child->localPosition() - pivot));
    child->SetLocalRotation(pitch * child->localRotation());
  }
}
