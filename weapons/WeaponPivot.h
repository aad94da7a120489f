#pragma once
// Turns the whole weapon about a pivot point. Normally it only brings a
// turned weapon back to centre; in dead-zone aiming (free aim) the look
// input turns the weapon inside the current weapon's box of angles and the
// view follows only at the edge, while the shot's ray follows the weapon.
// It also plays the weapon's jump and landing dip: its own controller
// ("WeaponJump", "WeaponLand") turns the "Pivot Anim" node, whose angles
// are animOffsetTarg, which the firing's tilt reads.
//
// Sits on the object between the weapon root and the weapons; its first
// child takes the pitch, this object the yaw.
#include "contracts/WeaponAim.h"
#include "engine/anim/AnimatorLink.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class SmoothMouseLook;
class PlayerWeapons;
class Ironsights;
class WeaponBehavior;
class GunSway;

class WeaponPivot : public WeaponAim {
  LONGSHOT_COMPONENT_TYPE(WeaponPivot)
 public:
  engine::Ref<GunSway> GunSwayComponent;
  engine::Ref<FPSPlayer> FPSPlayerComponent;
  engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
  engine::Ref<SmoothMouseLook> SmoothMouseLookComponent;
  engine::Ref<InputControl> InputComponent;
  engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
  engine::Ref<Ironsights> IronsightsComponent;
  engine::Ref<engine::Node> playerObj;

  bool noDeadzoneAiming = false;
  bool wasDeadzoneZooming = false;
  float verticalSpeed = 1, horizontalSpeed = 1;
  float neutralSpeed = 0.2f;
  engine::Vec3 pivot{0, 0, 0.3f};  // local point the weapon turns about
  engine::Vec3 rotateAmtNeutral{0};
  // x: extra pitch, y: extra yaw tilt, z: extra roll (degrees), played by
  // the jump and landing clips on pivotAnimObj.
  engine::Vec3 animOffsetTarg{0};
  engine::Ref<engine::Node> pivotAnimObj;
  engine::AnimatorLink PivotAnimatorComponent;
  float x = 0, y = 0;
  float sumX = 0, sumY = 0;
  bool init = true;
  bool dzSprintState = false, dzAimState = false;
  float maxFreeAimFOV = 15;
  float swayAmt = 1;  // the sway's own swayAmount, remembered at start

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  void PlayJumpAnim();
  void PlayLandAnim();
  void ToggleDeadzoneZooming();
  void ToggleSwayLeadingMode() { swayLeadingMode = !swayLeadingMode; }

 private:
  void FindReferences();
  void UpdateMode();
  void UpdateDip(float dt);
  void FreeAim();
  void ReturnToNeutral();
  void ApplyBox();
  void Apply();

  bool wasGrounded_ = true;
  bool wasJumping_ = false;
  float velX_ = 0, velY_ = 0;
};
