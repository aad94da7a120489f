#include "weapons/GunSway.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "player/Damping.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/SmoothMouseLook.h"
#include "weapons/Ironsights.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"

LONGSHOT_COMPONENT(GunSway);

namespace {

float Wrap(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  return a < 0 ? a + 180.0f : a - 180.0f;
}

// Critically damped following of an angle, the short way round.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
  return damping::SmoothDamp(current, current + Wrap(target - current), velocity, smoothTime, dt);
}

// The view's yaw and pitch in degrees (pitch positive looking down, as the
// engine's Euler angles have it) and its roll.
engine::Vec3 ViewAngles(const engine::Node& camera) {
  const engine::Vec3 f = camera.forward();
  const float yaw = glm::degrees(std::atan2(f.x, f.z));
  const float pitch = glm::degrees(std::atan2(-f.y, std::sqrt(f.x * f.x + f.z * f.z)));
  return {pitch, yaw, Wrap(camera.localEulerAngles().z)};
}

}  // namespace

void GunSway::Reflect(engine::FieldVisitor& v) {
  v.Field("dampSpeed", dampSpeed);
  v.Field("swingAmt", swingAmt);
  v.Field("swingSpeed", swingSpeed);
  v.Field("swayAmount", swayAmount);
  v.Field("swayVal", swayVal);
  v.Field("rollSwayAmount", rollSwayAmount);
  v.Field("rollSpeed", rollSpeed);
  v.Field("localSide", localSide);
  v.Field("localRaise", localRaise);
  v.Field("localRoll", localRoll);
  v.Field("localPitch", localPitch);
  v.Field("zDamp", zDamp);
  v.Field("dzAiming", dzAiming);
  v.Field("targetRotation", targetRotation);
  v.Field("targetRotation2", targetRotation2);
  v.Field("targetRotationRoll", targetRotationRoll);
  v.Field("targetRotationPitch", targetRotationPitch);
}

void GunSway::FindReferences() {
  weapons_ = node().GetComponent<PlayerWeapons>();
  if (!weapons_) return;
  sights_ = weapons_->IronsightsComponent.get();
  player_ = weapons_->FPSPlayerComponent.get();
  walker_ = weapons_->FPSWalkerComponent.get();
  input_ = weapons_->InputComponent.get();
  if (sights_) look_ = sights_->SmoothMouseLookComponent.get();
}

// Back from the third-person view (or switched on late): no stale lag.
void GunSway::OnEnable() {
  localRaise = localSide = 0;
  settled_ = false;
}

void GunSway::Limits(bool aiming) {
  const WeaponBehavior* w = weapons_ ? weapons_->CurrentWeaponBehaviorComponent.get() : nullptr;
  const float unzoomed = w ? w->swayAmountUnzoomed : 1;
  const float zoomed = w ? w->swayAmountZoomed : 1;
  const bool gun = w && !w->unarmed && w->meleeSwingDelay == 0;
  const bool reloading = sights_ && sights_->reloading;
  if (walker_ && walker_->canRun) {
    swingAmt = swayVal * 0.02f * unzoomed;
    swingSpeed = swayVal * 0.000025f * unzoomed;
    rollSpeed = 0;
  } else if (aiming && gun && !reloading) {
    swingAmt = swayVal * 0.025f * zoomed;
    swingSpeed = swayVal * 0.0001f * zoomed;
    rollSpeed = rollSwayAmount * 0.075f * zoomed;
  } else {
    swingAmt = swayVal * 0.035f * unzoomed;
    swingSpeed = swayVal * 0.00015f * unzoomed;
    rollSpeed = rollSwayAmount * 0.025f * unzoomed;
  }
}

void GunSway::Settle() {
  const engine::Node* camera = node().parent();
  if (!camera) return;
  const engine::Vec3 view = ViewAngles(*camera);
  targetRotation = targetRotationRoll = view.y;
  targetRotation2 = targetRotationPitch = view.x;
  velYaw_ = velPitch_ = velRoll_ = velRefPitch_ = 0;
  settled_ = true;
}

void GunSway::Update() {
  const engine::Clock& clock = engine::Time();
  const float dt = clock.deltaTime;
  if (clock.timeScale <= 0 || dt <= 0) return;
  if (!weapons_) FindReferences();
  const engine::Node* camera = node().parent();
  if (!camera) return;
  if (!settled_) Settle();
  const bool aiming = player_ && player_->zoomed;
  swayVal = aiming ? swayAmount * 0.5f : swayAmount;
  Limits(aiming);

  // The lag is how far the view got ahead of its smoothed angles this
  // frame; over the frame time it is a turn rate, which slides the weapon.
  const engine::Vec3 view = ViewAngles(*camera);
  const float yawLag = Wrap(view.y - targetRotation);
  const float pitchLag = Wrap(view.x - targetRotation2);
  targetRotation = SmoothDampAngle(targetRotation, view.y, velYaw_, dampSpeed, dt);
  targetRotation2 = SmoothDampAngle(targetRotation2, view.x, velPitch_, dampSpeed, dt);
  targetRotationRoll = SmoothDampAngle(targetRotationRoll, view.y, velRoll_, 0.075f, dt);
  targetRotationPitch = SmoothDampAngle(targetRotationPitch, view.x, velRefPitch_, 0.075f, dt);
  const float rollLag = Wrap(view.y - targetRotationRoll);
  const float refPitchLag = Wrap(view.x - targetRotationPitch);

  // A view that was just put somewhere (a camera-mode change, a script's
  // aim) is not a turn: the previous offsets stay.
  const float movedAt = look_ ? look_->playerMovedTime : -10.0f;
  if (float(clock.time) > movedAt + 0.2f * clock.timeScale) {
    if (!dzAiming) {
      localRaise = pitchLag * swingSpeed / dt;
      localSide = -(yawLag * swingSpeed / dt);
    } else if (input_) {
      localRaise = input_->lookY * -0.002f;
      localSide = input_->lookX * -0.002f;
    }
    if (sights_) {
      sights_->side = std::clamp(localSide, -swingAmt, swingAmt);
      sights_->raise = std::clamp(localRaise, -swingAmt, swingAmt);
    }
    const float ease = std::clamp(5 * dt, 0.0f, 1.0f);
    localRoll = damping::Lerp(localRoll, -3 * rollSpeed * rollLag, ease);
    localPitch = damping::Lerp(localPitch, -3 * rollSpeed * refPitchLag, ease);
  }

  // The roll kick of a shot, eased in while the weapon fires and out after.
  const WeaponBehavior* w = weapons_ ? weapons_->CurrentWeaponBehaviorComponent.get() : nullptr;
  const float kick = w && w->shooting ? w->randZkick : 0.0f;
  zDamp = damping::SmoothDamp(zDamp, kick, velKick_, 0.075f, dt);
  const float lean = walker_ ? walker_->leanPos : 0.0f;
  // The weapon root hangs under the camera, so its own rotation is only
  // the lag of the smoothed angles behind the view, plus the rolls.
  const float lagPitch = Wrap(targetRotation2 - view.x) + localPitch;
  const float lagYaw = Wrap(targetRotation - view.y);
  node().SetLocalEulerAngles({lagPitch, lagYaw, zDamp + localRoll - 10 * lean});
}
