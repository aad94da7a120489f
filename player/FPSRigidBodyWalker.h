#pragma once
// Moves the player. The player is a rigid body (rotation frozen, gravity on)
// with a capsule; the walker never sets the position except for small
// step-ups, it steers the body with one instantaneous velocity change per
// physics step. It owns the stances (standing, crouched, prone), the jump,
// falls and fall damage, sprinting and stamina, leaning, ground and slope
// tests, steps, the capsule height, and the water and ladder modes that
// volumes switch on. Other components read its state flags.
//
// Per frame: body yaw, stance changes, jump start, landing. Per physics
// step: input smoothing, speeds, ground and slope tests, falls, sprint,
// lean, water and ladder motion, drowning, the movement impulse, gravity.
#include <string>

#include "contracts/PhysicsLayers.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsTypes.h"
#include "player/WalkerSprint.h"
#include "player/WalkerStance.h"
#include "player/WalkerSwimAndClimb.h"
#include "player/WeaponView.h"

namespace engine {
class Node;
class RigidBody;
class CapsuleCollider;
class SphereCollider;
class Collider;
class Terrain;
struct Collision;
}  // namespace engine
class FPSPlayer;
class InputControl;
class SmoothMouseLook;
class CameraControl;
class Footsteps;

class FPSRigidBodyWalker : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(FPSRigidBodyWalker)
 public:
  enum class SprintType { Hold = 0, Toggle = 1, Both = 2 };

  // --- tuning ---
  float walkSpeed = 4;
  float sprintSpeed = 9;
  float swimSpeed = 4;
  float jumpSpeed = 4;  // jump height scale; rescaled at start for the capsule height
  float climbSpeed = 4;
  float moveSpeedMult = 1;
  float InputLerpSpeed = 12;
  float InputXLerpSpeed = 12, InputYLerpSpeed = 12;
  float diagonalStrafeAmt = 0.7071f;
  float backwardSpeedPercentage = 0.6f;
  float crouchSpeedPercentage = 0.55f;
  float proneSpeedPercentage = 0.45f;
  float strafeSpeedPercentage = 0.8f;
  float zoomSpeedPercentage = 0.6f;
  bool allowSprinting = true, allowProne = true, allowJumping = true, allowCrouch = true, allowLeaning = true;
  SprintType sprintMode = SprintType::Both;
  float sprintDelay = 0.4f;
  bool limitedSprint = true;
  bool sprintRegenWait = true;
  float sprintRegenTime = 3;
  float staminaForSprint = 5;  // seconds of running
  bool catchBreathSound = true;
  bool forwardSprintOnly = true;
  bool sprintReload = false;
  bool jumpCancelsSprint = false;
  float leanDistance = 0.75f, standLeanAmt = 1, crouchLeanAmt = 1;
  engine::Ref<engine::Node> leanObj;
  bool lowerGunForClimb = true, lowerGunForSwim = true, lowerGunForHold = true;
  bool jumpingAnims = true;
  float holdBreathDuration = 15;
  float drownDamage = 7;
  int slopeLimit = 40;
  // Step-ups: the highest point looked at, the height at which a step's face
  // is looked for, the pause between lifts.
  float maxStepHeight = 0.8f, stepHeight = 0.17f, stepDelay = 0.1f;
  bool lowerMoveFriction = true;
  float verticalSpeedLimit = 9;
  float fallDamageThreshold = 5.5f, fallDamageMultiplier = 2;
  float verticalSpeedAmt = 4;
  float antiBunnyHopFactor = 0.35f;
  float crouchDelay = 0.57f, proneDelay = 0.8f;
  float eyeHeight = -0.4f;
  float standingCamHeight = 0.89f, crouchingCamHeight = 0.45f, proneCamHeight = -0.2f;
  float standingCapsuleheight = 2, crouchingCapsuleHeight = 1.25f;
  engine::LayerMask clipMask = PhysicsLayers::Mask({PhysicsLayers::kWorld});
  int maxVelocityChange = 5;
  engine::Ref<engine::Node> mainObj, weaponObj, CameraObj;
  // Landing sounds by ground tag (clip resource names).
  std::string dirtLand, woodLand, metalLand, waterLand, stoneLand;

  // --- derived and state ---
  float speed = 4;
  float speedAmtX = 1, speedAmtY = 1, crouchSpeedAmt = 1, proneSpeedAmt = 1, zoomSpeedAmt = 1;
  float limitStrafeSpeed = 1;
  float inputX = 0, inputY = 0;
  float inputXSmoothed = 0, inputYSmoothed = 0;
  bool moving = false;
  bool grounded = false;
  bool rayTooSteep = false, capsuleTooSteep = false;
  engine::Vec3 velocity{0};
  bool jumping = false;
  float jumpTimer = 0;
  bool jumpBtn = true;
  bool jumpfxstate = true;
  float landStartTime = 0;
  bool landState = false;
  float airTime = 0;
  bool airTimeState = false;
  bool falling = false;
  float fallStartLevel = 0;
  float fallingDistance = 0;
  bool crouched = false, crouchRisen = true, crouchState = false;
  float lastCrouchTime = 0;
  bool prone = false, proneRisen = true, proneState = false, proneMove = false;
  float lastProneTime = 0;
  float midPos = 0.89f;      // eye height target above the body origin
  float camDampSpeed = 0.1f; // eye height smoothing time
  bool sprintActive = false, canRun = false, cancelSprint = false;
  float sprintStart = -2, sprintEnd = 0;
  bool sprintStartState = false, sprintEndState = false;
  float sprintStopTime = 0;
  bool sprintStopState = true;
  float staminaForSprintAmt = 5;
  bool staminaDepleted = false;
  bool breathFxState = false;
  float leanAmt = 0, leanPos = 0, leanVel = 0;
  bool leanState = false;
  bool hideWeapon = false, hideState = false;
  float lastStepTime = 0;
  float cameraSmoothSpeedAmt = 0.075f;
  float stepDist = 0;
  float playerHeightMod = 0;
  float capsuleCheckRadius = 0.45f;
  float capsuleCastHeight = 0.9f;
  float capsuleCastDist = 0.5f;
  float rayCastHeight = 2.6f;
  float lowpos = 0;
  std::string landfx;
  bool frictionState = false;
  bool playerParented = false, parentState = false;
  // Written by water volumes, ladders, object dragging and aiming.
  bool inWater = false, belowWater = false, swimming = false, holdingBreath = false, canWaterJump = true;
  float swimStartTime = 0, diveStartTime = 0;
  bool drowning = false;
  float drownStartTime = 0;
  float swimmingVerticalSpeed = 0;
  bool climbing = false, noClimbingSfx = false;
  // Upward speed a ledge has pulled into this climb so far (m/s); it rides
  // on top of the ladder speed and ends with the climb.
  float climbPull = 0;
  bool holdingObject = false;
  float dropTime = 0;
  bool zoomSpeed = false;

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& c) override;
  void OnCollisionStay(const engine::Collision& c) override;
  void OnCollisionExit(const engine::Collision& c) override;

  void CalculateFallingDamage(float fallDistance);
  // A ledge's upward velocity change for this physics step. It goes into
  // the climb rather than straight onto the body: on a ladder the walker
  // sets the vertical speed every step and would undo a bare push.
  void PullUp(float speedChange) { climbPull += speedChange; }

  engine::CapsuleCollider* capsule() const { return capsule_.get(); }
  engine::RigidBody* body() const { return body_.get(); }
  float capsuleHeight() const;
  float capsuleRadius() const;

 private:
  friend class WalkerStance;
  friend class WalkerSprint;
  friend class WalkerSwimAndClimb;
  // per frame
  void FaceView();
  void UpdateFriction();
  void UpdateJumpAndLanding(float now);
  // per physics step
  void ReadMovementInput(float now, float step);
  void UpdateWeaponHiding();
  void UpdateAirborne(float now);
  void UpdateGrounded(float now);
  void Land(float now);
  void TryStepUp(float now);
  void UpdateSpeeds(float step);
  void TestGround(float now);
  void TestSlope();
  void TellFootstepsTheGround(engine::Node* ground);
  void ApplyMovement();
  void ApplyGravity(float now, float step);
  engine::Vec3 MoveDirection() const;
  float LookPitch() const;
  void PlayAtCamera(const std::string& clip, float volume);
  void SetLandClip(const std::string& tag);
  void TakeLandingClips();
  bool Dead() const;
  void CarryWithPlatform(float step);

  engine::Ref<engine::RigidBody> body_;
  engine::Ref<engine::CapsuleCollider> capsule_;
  engine::Ref<engine::CapsuleCollider> leanCol_;
  engine::Ref<engine::SphereCollider> sphereCol_;
  engine::Ref<FPSPlayer> player_;
  engine::Ref<InputControl> input_;
  engine::Ref<SmoothMouseLook> mouseLook_;
  engine::Ref<CameraControl> cameraControl_;
  engine::Ref<Footsteps> footsteps_;
  engine::Ref<engine::Terrain> terrain_;  // the level's, found once at start
  CurrentWeaponView weapon_;
  engine::SurfaceMaterial capsuleMaterial_;
  engine::Vec3 sweepBase_{0}, sweepTop_{0}, p1_{0}, p2_{0};
  double sceneStartTime_ = 0;
  bool started_ = false;
  float lastDrownDamageTime_ = 0;
  bool drownDamageStarted_ = false;
  engine::Vec3 lastPlatformPos_{0};
  engine::Vec3 platformVelocity_{0};
  bool platformTracked_ = false;
  // The walker's jobs besides the movement core, each acting on the fields
  // above.
  WalkerStance stance_{*this};
  WalkerSprint sprint_{*this};
  WalkerSwimAndClimb water_{*this};
};
