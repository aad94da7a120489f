#pragma once
// Places the camera rig and the main camera at the player's eye every frame:
// follows the body with smoothing, eases to the current stance's eye height,
// shifts for leaning, adds head bob, strafe and look roll, and lets the
// camera's local rotation (kicked by hits and weapon recoil) drift back to
// rest. Also runs the optional third-person orbit camera.
//
// Lives on the main camera, the rig's child; the rig carries SmoothMouseLook.
#include "contracts/PhysicsLayers.h"
#include "engine/anim/AnimatorLink.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "player/WeaponView.h"

namespace engine {
class Node;
}
class FPSRigidBodyWalker;
class SmoothMouseLook;
class InputControl;
class WorldRecenter;
class FPSPlayer;
class WeaponInventory;
class CamAndWeapAnims;

class CameraControl : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(CameraControl)
 public:
  engine::Ref<engine::Node> playerObj;
  engine::Ref<engine::Node> weaponObj;
  engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  engine::Ref<SmoothMouseLook> MouseLookComponent;
  engine::Ref<CamAndWeapAnims> CamAndWeapAnimsComponent;
  engine::Ref<WeaponInventory> PlayerWeaponsComponent;
  engine::Ref<InputControl> InputComponent;
  engine::Ref<WorldRecenter> WorldRecenterComponent;
  engine::Ref<FPSPlayer> FPSPlayerComponent;
  engine::Ref<engine::Component> GunSwayComponent;
  engine::Ref<engine::Component> CurrentWeaponBehaviorComponent;

  // The camera's animation: its controller (switch, reload, jump, landing
  // and melee moves, fired by the weapons and on take-off and landing)
  // turns cameraAnimObj, whose angles the view adds as CameraAnglesAnim.
  engine::Ref<engine::Node> cameraAnimObj;
  engine::AnimatorLink CameraAnimatorComponent;
  engine::Vec3 CameraAnglesAnim{0};
  float returnSpeedAmt = 4;
  bool landState = false;
  float landStartTime = 0;
  float landTime = 0.35f;
  float landAmt = 1;
  float landValue = 0;
  float gunDown = 0;
  bool allowThirdPerson = true;
  bool allowFirstPerson = true;
  bool thirdPersonActive = false;
  float camSmoothSpeed = 0.075f;  // follow smoothing time
  float lerpSpeedAmt = 0;
  engine::Vec3 dampVel{0};
  float dampVelocity = 0;
  float distanceVelocity = 0;
  float dampOrg = 0;     // smoothed eye height above the body origin
  float movingTime = 0;  // set by instant moves; the camera follows unsmoothed for 0.75 s
  engine::Vec3 targetPos{0}, targetPos2{0}, camPos{0}, tempLerpPos{0};
  float rollAmt = 0, lookRollAmt = 0;
  engine::Vec2 offset{0.4f, 1.2f};  // third-person shoulder offset (x) and height (y)
  engine::Vec2 offsetAmt{0};
  float minZoom = 1.45f, maxZoom = 10;
  float vertical = 0, horizontal = 0, verticalMin = -25, verticalMax = 85;
  float horizontalRotateSpeed = 5, verticalRotateSpeed = 5;
  float zoomDistance = 0, previousZoomDist = 0;
  bool zoomState = false;
  float smoothedDistance = 0, targetDistance = 0, currentDistance = 0;
  float sphereSizeTpCol = 0.3f, rayTestPadding = -0.5f;
  bool tpState = false;
  float tpPressTime = 0;
  bool tpPressState = false, tpSwitching = false, tpScopeState = false;
  bool rotating = false, idleRotating = false, rotated = false, angleState = false;
  bool constantLooking = false;
  float fpZoomHeadHeight = 1.27f, tpModeSwitchZoomDist = 0.65f;
  float stancePos = 0, stancePosAmt = 0;
  bool viewUnderwater = false;
  engine::LayerMask clipMask = PhysicsLayers::Mask({PhysicsLayers::kWorld});

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  float AdjustLineOfSight(const engine::Vec3& target, const engine::Vec3& direction);
  static float ClampAngle(float angle, float min, float max);

 private:
  void UpdateCameraMode(float now, float dt);
  void FollowBody(float now, float dt, float smoothDt);
  void PlaceFirstPerson(float now);
  void ReturnAndRoll(float dt);
  void UpdateLandingDip(float now, float dt);
  void UpdateCameraAnimation();
  void JumpAndLandMoves();
  void UpdateThirdPerson(float now, float smoothDt);
  void EnterThirdPerson(float now);
  void ThirdPersonFacing(float now);
  engine::Node* rig() const;
  bool aiming() const;

  IronsightsView sights_;
  CurrentWeaponView heldWeapon_;
  BoundField<float> weaponsSwitchTime_;  // WeaponInventory.switchTime
  BoundField<bool> weaponsOffhandThrow_;
  engine::Ref<engine::Component> boundWeapon_;
  engine::Quat camRotation_{1, 0, 0, 0};
  bool wasThirdPerson_ = false;
  bool pressPending_ = false;  // a camera-button press whose release is still to come
  double sceneStartTime_ = 0;
  bool wasJumping_ = false, wasGrounded_ = true, jumpedThisAir_ = false;
  float airborneFrom_ = 0;  // height the body left the ground at
};
