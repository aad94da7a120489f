#pragma once
// One weapon of the player: an object under the weapon root with its model,
// muzzle flash and light as children. Its tunables are designer data on the
// object (content/prefabs/weapons/); the inventory (PlayerWeapons) activates
// exactly one weapon at a time and only that one runs.
//
// A shot goes from the fire input through Fire() (the refusals and the shot
// clock) to FireOneShot (kick, spending, one ray per pellet, a melee sweep or
// a pooled projectile) and HitObject (damage by physics layer, impact
// effects by surface tag). Reloading moves bullets from the reserve into the
// magazine, whole or a few per step. The implementation is split by job:
// WeaponBehavior.cpp (set-up, readying, state), WeaponFiring.cpp,
// WeaponHits.cpp, WeaponReload.cpp, WeaponPresentation.cpp.
//
// Nothing here allocates per shot: rays reuse one hit record, effects come
// from the scene's pool, and only melee swings and reloads run as timed
// sequences (they wait).
#include <string>

#include "contracts/HeldWeapon.h"
#include "contracts/WeaponReadout.h"
#include "engine/anim/AnimatorLink.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "weapons/WeaponState.h"

namespace engine {
class Node;
class AudioSource;
class Light;
class MeshRenderer;
class ParticleEmitter;
struct RaycastHit;
}  // namespace engine
class PlayerWeapons;
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class SmoothMouseLook;
class Ironsights;
class WeaponEffects;
class WeaponPivot;

class WeaponBehavior : public WeaponReadout, public HeldWeapon {
  LONGSHOT_COMPONENT_TYPE(WeaponBehavior)
 public:
  // --- inventory ---
  bool haveWeapon = false;
  bool cycleSelect = true;
  bool droppable = true;
  bool addsToTotalWeaps = true;
  int weaponNumber = 0;  // index in PlayerWeapons.weaponOrder, set at start
  bool dropWillDupe = false;
  bool verticalWeapon = false;
  bool isOffhandThrow = false;
  float readyTime = 0.6f;
  float offhandThrowReadyMod = 0.4f;
  float startTime = -10;
  std::string readySnd;

  // --- firing ---
  int damage = 10;
  float damageAmt = 0;
  int force = 200;
  float range = 100;
  float rangeAmt = 0;
  int projectileCount = 1;  // pellets per shot
  int hitCount = 0;
  int projectilePoolIndex = 0;  // 0: hit-scan; else the pool entry of the projectile
  float projSpawnForward = 0.5f;
  float projectileForce = 0;
  bool pullProjectileForce = false;
  float minimumProjForce = 1.5f;
  float projectileForceAmt = 0;
  float projRotUp = 0, projRotSide = 0;
  bool fireOnRelease = false;
  bool fireOnReleaseState = false, doReleaseFire = false;
  bool useWeaponKick = true;
  float pullTime = 0.5f, pullTimer = -10, releaseTime = 0.5f;
  float maxHoldTime = 3, fireHoldTimer = 0, fireHoldMult = 0;
  float pullBackAmt = 0;
  bool pullAnimState = false, releaseAnimState = false;
  float fuseTime = 2;
  bool fireModeSelectable = false;
  bool fireModeState = true;
  bool semiAuto = false;
  bool semiState = false;
  bool burstFire = false;
  bool burstAndAuto = false;
  int burstShots = 3;
  bool burstState = false;
  int burstShotsFired = 0;
  bool burstHold = false;
  bool silentShots = false, initialSilentShots = false;
  bool fireableUnderwater = true;
  bool waterFireState = false, cantFireState = true;
  float tpMeleeSwingDelay = 1;
  bool offhandMeleeAttack = false;
  float meleeAttackTime = 0.3f, offhandMeleeDelay = 0.15f, offhandMeleeRange = 1.5f, offhandMeleeDamage = 100;
  bool meleeIfNoAmmo = false;
  float lastMeleeTime = -10;
  bool swingSide = false;
  engine::LayerMask bulletMask{(1u << 0) | (1u << 1) | (1u << 13) | (1u << 18)};
  engine::LayerMask liquidMask{(1u << 0) | (1u << 1) | (1u << 13)};
  engine::Vec3 gunAnglesTarget{0}, gunAngles{0}, gunAngleVel{0};
  bool canShoot = true;
  bool sprintAnimState = false, sprintState = true;
  float recoveryTime = -10;
  float recoveryTimeAmt = 0.4f;
  bool PistolSprintAnim = false;
  // (aiming, blocking, melee timing, the shot clock's last shot, the
  // magazine counts and the aim ray are WeaponReadout's, read by the player)
  engine::Vec3 direction{0, 0, 1};
  bool disableFiring = false;
  int bulletsJustFired = 0;
  bool useTracers = true;
  float shotSpread = 0.01f, shotSpreadAmt = 0;
  float kickUp = 7, kickSide = 2, kickRoll = 15;
  float kickUpAmt = 0, kickSideAmt = 0, kickRollAmt = 0;
  float kickBackAmtUnzoom = -0.025f, kickBackAmtZoom = -0.0175f;
  bool useViewClimb = false;
  float viewClimbUp = 1, viewClimbSide = 1, viewClimbRight = 0.75f;
  bool useRecoilIncrease = false;
  int shotsBeforeRecoil = 4;
  float viewKickIncrease = 1.75f, aimDirRecoilIncrease = 2;
  float randZkick = 0;
  bool spawnShell = false;
  std::string fireSnd, meleeSnd, noammoSnd, pullSnd;
  float fireVol = 0.9f;
  double nextFireTime = 0, lastFireTime = 0, oldTime = 0;
  float schedulingTime = 0.1f;
  float firingPauseMinimumTime = 0.097f;
  bool curAutofireAsource = false;
  float firePitch = 1;
  bool audioDisabled = false;

  // --- ammunition ---
  int maxAmmo = 999;
  bool doReload = true;
  bool nonReloadWeapon = false;
  int bulletsNeeded = 0;
  int bulletsReloaded = 0;
  float reloadTime = 1.75f;
  float reloadStartTime = -16;
  bool sprintReloadState = false;
  float reloadEndTime = -16;
  std::string reloadSnd, reloadLastSnd;

  // --- aiming ---
  bool shootFromBlock = false;
  float zoomFOV = 55, zoomFOVTp = 0, zoomFOVDz = 53;
  float zoomSensitivity = 0.3f;
  bool scopeOverlay = false;  // aiming draws the scope picture over the view
  float unzoomXPosition = -0.02f, unzoomYPosition = 0.0127f, unzoomZPosition = 0;
  float zoomXPosition = -0.07f, zoomYPosition = 0.032f, zoomZPosition = 0;
  float crouchWalkYPosition = -0.01f, crouchYPosition = -0.005f, crouchXPosition = -0.005f;
  float walkYPosition = -0.008f;
  float sprintXPosition = 0.075f, sprintYPosition = 0.0075f, sprintZPosition = 0;
  float swayAmountUnzoomed = 1, swayAmountZoomed = 1, idleSwayAmt = 1, zoomIdleSwayAmt = 1;
  float strafeSideUnzoom = 0.5f, strafeSideZoom = 0.2f, strafeSideSprint = 0.2f;
  // Dead-zone box: how far the weapon may turn before the view follows.
  float verticalDZUpper = 31, verticalDZLower = 12, horizontalDZ = 48;

  // --- presentation ---
  engine::Ref<engine::Node> muzzleFlash;     // its MeshRenderer is the flash
  engine::Ref<engine::Node> muzzleLightObj;  // a point Light
  float muzzleLightDelay = 0.1f, muzzleLightReduction = 100;
  float muzzleFlashReduction = 3.5f;
  engine::Color muzzleFlashColor{1, 0.85f, 0.5f, 0};
  engine::Ref<engine::Node> muzzleSmokeParticles;  // an emitter, moved per shot
  bool useMuzzleSmoke = true;
  engine::Vec3 muzzleSmokeOffset{0.1f, -0.08f, 0.4f};
  float smokeForward = 0.15f;
  engine::Vec3 tracerOffset{0.1f, -0.08f, 0.3f};
  float tracerDist = 2, tracerSwimDist = 1;
  int shellRBPoolIndex = 0;
  engine::Ref<engine::Node> shellEjectPosition;
  float shellForce = 0.2f, shellUp = 0.75f, shellSide = 1, shellForward = 0.1f;
  float shellDuration = 5;
  std::string modelMesh;  // checked at start: a weapon without a model still fires

  // --- tilt and roll ---
  float fireModeSwitchTime = -10;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Readying, called by the inventory on the newly selected weapon.
  void InitializeWeapon();
  void Fire();
  void CancelWeaponPull(bool neutralAnim);
  bool CheckForReload() override;
  // Stops a running reload (switching, shots, sprint).
  void StopReload();
  bool reloading() const;
  engine::Vec3 SprayDirection();

  weapons::WeaponState state() const { return state_; }
  void SetState(weapons::WeaponState s);
  float muzzleAlpha() const { return flashAlpha_; }
  float muzzleLightIntensity() const;
  // Shots fired since the weapon was created; pellets cast since then.
  int shotsFired() const { return shotsFired_; }
  int pelletsCast() const { return pelletsCast_; }
  // The weapon's animation controller (its Animator, moving the "Anim"
  // node under the weapon); a weapon without one fires all the same.
  engine::AnimatorLink& animation();
  // The camera's, through the view control; null without a view.
  engine::AnimatorLink* cameraAnimation() const;
  // Bound to the fire channel (weapon root's first AudioSource).
  engine::AudioSource* fireChannel() const { return fire_.get(); }
  engine::AudioSource* otherChannel() const { return other_.get(); }
  engine::AudioSource* secondFireChannel() const { return fire2_.get(); }

 private:
  // set-up (WeaponBehavior.cpp)
  void FindRig();
  void CheckContent();
  engine::Node* cameraNode() const;
  bool isGun() const { return !unarmed && meleeSwingDelay == 0; }
  bool aimingGun() const;
  float Now() const;
  float LevelTime() const;
  void PlayOther(const std::string& clip, float volume, float pitch = 1);

  // per frame (WeaponFiring.cpp)
  void UpdateAimRay();
  void UpdateSprintPose(float now);
  void UpdateDryClick();
  void UpdateFireMode();
  void UpdateFireInput(float now);
  void UpdateReleaseWeapon(float now);
  bool RefuseShot(float now);
  bool ShotClockDue(float now, double& clock);
  void TakeShot(float now);
  void FireOneShot();
  engine::Sequence MeleeSwing();
  void CastPellet();
  void Sweep();
  void LaunchProjectile();
  void WeaponKick();
  double AudioClock() const;

  // hits (WeaponHits.cpp)
  void HitObject(const engine::RaycastHit& hit, const engine::Vec3& directionArg, bool isSecondCast);
  void DamageSoldier(engine::Node* node, const engine::Vec3& directionArg);
  void DamageWorldObject(engine::Node* node);

  // ammunition (WeaponReload.cpp)
  void UpdateReload(float now);
  void InterruptReload(float now);
  void CancelReload();
  void FillMagazine();
  engine::Sequence Reload();
  void StartReload();

  // presentation (WeaponPresentation.cpp)
  void MuzzFlash();
  void UpdateMuzzleFlash(float now);
  void EmitMuzzleSmoke();
  void EmitTracer(const engine::Vec3& tracerDirection);
  void SpawnShell();
  void HideFlash();

  engine::Ref<PlayerWeapons> weapons_;
  engine::Ref<FPSPlayer> player_;
  engine::Ref<FPSRigidBodyWalker> walker_;
  engine::Ref<InputControl> input_;
  engine::Ref<SmoothMouseLook> mouseLook_;
  engine::Ref<Ironsights> sights_;
  engine::Ref<WeaponEffects> effects_;
  engine::Ref<engine::MeshRenderer> flashRenderer_;
  engine::Ref<engine::Light> muzzleLight_;
  engine::Ref<engine::AudioSource> fire_, other_, fire2_;  // the weapon root's channels 0, 1, 2
  engine::AnimatorLink anim_;
  bool animBound_ = false;
  engine::SequenceHandle reloadSeq_;
  engine::SequenceHandle meleeSeq_;
  weapons::WeaponState state_ = weapons::WeaponState::Holstered;
  float stateTime_ = 0;
  float flashAlpha_ = 0;
  bool wasFireHeld_ = false;
  bool inSprintPose_ = false;
  bool offhandMelee_ = false;
  int shotsFired_ = 0;
  int pelletsCast_ = 0;
  float levelStart_ = 0;
  bool rigFound_ = false;
};
