#pragma once
// Places the weapon in the hands every frame and owns the camera's field of
// view: the rest and aiming positions, the bob per stance, the idle drift,
// the lowering during a switch, the push-back of a shot and the jump dip.
// Aiming narrows the view to the weapon's zoomFOV and scales look
// sensitivity by its zoomSensitivity; sprinting widens the view. Whether the
// player aims is FPSPlayer.zoomed (its aim state machine reads zoomMode).
#include <string>

#include "contracts/WeaponSights.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class Camera;
}  // namespace engine
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class SmoothMouseLook;
class CamAndWeapAnims;
class PlayerWeapons;
class WeaponBehavior;
class WeaponPivot;

class Ironsights : public WeaponSights {
  LONGSHOT_COMPONENT_TYPE(Ironsights)
 public:
  engine::Ref<SmoothMouseLook> SmoothMouseLookComponent;
  engine::Ref<CamAndWeapAnims> CamAndWeapAnimsComponent;
  engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
  engine::Ref<FPSRigidBodyWalker> FPSWalker;
  engine::Ref<FPSPlayer> FPSPlayerComponent;
  engine::Ref<InputControl> InputComponent;
  engine::Ref<WeaponBehavior> WeaponBehaviorComponent;  // set on every switch
  engine::Ref<WeaponPivot> WeaponPivotComponent;
  engine::Ref<engine::Node> weaponObj, CameraObj, gunObj;

  float zPosRecNext = 0, zPosRec = 0, recZDamp = 0;
  engine::Vec3 nextPos{0}, newPos{0}, dampVel{0}, tempGunPos{0};
  float defaultFov = 75, sprintFov = 85, nextFov = 75, newFov = 75, FovSmoothSpeed = 0.15f, dampFOV = 0;
  bool dzAiming = false;
  std::string sightsUpSnd, sightsDownSnd;
  bool zoomSfxState = true;
  engine::Vec2 walkPositionBob{1, 1};
  engine::Vec3 walkAngleBob{1, 1, 1};
  engine::Vec2 sprintPositionBob{1, 1};
  engine::Vec3 sprintAngleBob{1, 1, 1};
  engine::Vec2 crouchPositionBob{1, 1};
  engine::Vec3 crouchAngleBob{1, 1, 1};
  engine::Vec2 zoomPositionBob{0.2f, 0.2f};
  engine::Vec3 zoomAngleBob{0.2f, 0.2f, 0.2f};
  float moveInputAmt = 0, moveInputSpeed = 0;
  engine::Vec3 weapPositionBobAmt{1, 1, 1}, weapAngleBobAmt{1, 1, 1};
  float strafeSideAmt = 0;
  float horizontalGunPosAmt = -0.02f, sprintXPositionAmt = 0;
  float gunup = 0.015f, gunRunUp = 1;
  float yDampSpeed = 0.18f, yDampSpeedAmt = 0.18f, zDampSpeed = 0.1f;
  float bobMove = 0, sideMove = 0, switchMove = 0, climbMove = 0, jumpmove = 0;
  float idleX = 0, idleY = 0;

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // The inventory hands over the weapon it raises.
  void SetWeapon(WeaponBehavior* weapon);
  bool aiming() const;
  engine::Camera* mainCamera() const { return camera_.get(); }
  // The player's field of view over the designers' defaultFov: every view
  // the sights aim for (rest, sprint, each weapon's zoom) is scaled by it.
  float FovScale() const;

 private:
  void FindReferences();
  void SmoothPosition(float dt);
  void SmoothFov(float dt);
  void PushBack(float now);
  void Stance(float now, float dt);
  void SprintStance(float dt);
  void WalkStance();
  void AimBranch(float dt);
  void RestBranch(float dt);
  void Place();
  void PlaySights(bool up);
  bool AimAllowed(float now) const;
  bool sprintStanceNow() const;

  engine::Ref<engine::Camera> camera_;
  engine::Ref<engine::AudioSource> aSource_;
  float levelStart_ = 0;
};
