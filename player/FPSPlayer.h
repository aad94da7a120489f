#pragma once
// The hub of the first-person player. At start it finds and links the other
// player and weapon components so they reach each other through it; it owns
// health and everything a hit does (flash, pain sound, camera kick, melee
// block, death), the bullet-time clock, the aim state the zoom input
// toggles, hunger and thirst, regeneration, the crosshair and hit marker and
// the use ray.
//
// The player never ends the mission itself: the HUD shows hitPoints as a
// percentage and the mission controller fails the mission when that reads
// 0 or less. Death only silences input, plays a sound and fades to black.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "player/PlayerVoice.h"
#include "contracts/DamageHit.h"
#include "contracts/PhysicsLayers.h"
#include "contracts/WeaponInventory.h"
#include "player/BulletTime.h"
#include "player/PlayerUse.h"
#include "player/PlayerView.h"
#include "player/PlayerVitals.h"
#include "player/WeaponView.h"

namespace engine {
class Node;
class Image;
class RectTransform;
}  // namespace engine
class InputControl;
class FPSRigidBodyWalker;
class WorldRecenter;
class SmoothMouseLook;
class CameraControl;
class PainFade;
class LevelLoadFade;

class FPSPlayer : public engine::Component, public DamageReceiver {
  LONGSHOT_COMPONENT_TYPE(FPSPlayer)
 public:
  // --- links, found at start ---
  engine::Ref<engine::Component> IronsightsComponent;
  engine::Ref<InputControl> InputComponent;
  engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  engine::Ref<WorldRecenter> WorldRecenterComponent;
  engine::Ref<SmoothMouseLook> MouseLookComponent;
  engine::Ref<CameraControl> CameraControlComponent;
  engine::Ref<engine::Node> weaponObj;
  engine::Ref<WeaponInventory> PlayerWeaponsComponent;
  engine::Ref<engine::Component> WeaponEffectsComponent;
  engine::Ref<engine::Component> WeaponBehaviorComponent;  // the weapon in hand, set by the inventory
  engine::Ref<engine::Component> WeaponPivotComponent;  // linked from outside
  engine::Ref<engine::Node> NPCMgrObj;
  engine::Ref<engine::Component> NPCRegistryComponent;
  engine::Ref<engine::Component> AIComponent;  // the soldier last under the use ray
  engine::Ref<engine::Component> MainMenuComponent;

  // --- health ---
  float hitPoints = 100;
  float maximumHitPoints = 200;
  bool showHpUnderZero = true;  // false: a hit on a dead player clamps hitPoints to 0
  bool invulnerable = false;    // hits still flash, kick and sound
  bool regenerateHealth = false;
  float maxRegenHealth = 100;
  float healthRegenDelay = 7;
  float healthRegenRate = 25;  // per second
  float timeLastDamaged = 0;
  bool showHealth = true;
  bool showAmmo = true;

  // --- hunger and thirst ---
  bool usePlayerHunger = false;
  float maxHungerPoints = 100;
  float hungerInterval = 7;
  float hungerPoints = 0;
  float lastHungerTime = 0;
  float lastStarveTime = 0;
  float starveInterval = 3;
  float starveDmgAmt = -5;
  bool usePlayerThirst = false;
  float maxThirstPoints = 100;
  float thirstInterval = 7;
  float thirstPoints = 0;
  float lastThirstTime = 0;
  float lastThirstDmgTime = 0;
  float thirstDmgInterval = 3;
  float thirstDmgAmt = -5;

  // --- slow motion ---
  bool allowBulletTime = true;
  float bulletTimeSpeed = 0.35f;  // target time scale
  float sloMoMoveSpeed = 2;       // movement multiplier while the button holds bullet time
  bool bulletTimeActive = false;  // requested
  bool bullettimefxstate = false; // its entry sound has played
  float initialFixedTime = 0.02f; // the physics step at time scale 1

  // --- pain ---
  engine::Color PainColor{1, 1, 1, 1};
  engine::Color painFadeColor{1, 1, 1, 1};
  float painScreenKickAmt = 0.016f;
  float gotHitTimer = -1;  // earliest time for the next pain sound

  // --- aim ---
  bool zoomed = false;
  float zoomDelay = 0.4f;  // tap/hold boundary of the current zoom mode
  float zoomStart = -2;
  bool zoomStartState = false;
  float zoomEnd = 0;
  bool zoomEndState = false;
  bool zoomBtnState = true;
  float zoomStopTime = 0;
  bool dzAiming = false;

  // --- melee block ---
  bool blockState = false;  // this hit was blocked
  float blockAngle = 0;
  engine::Ref<engine::Node> blockParticles;
  float blockParticlesPos = 0.5f;

  // --- use ---
  engine::LayerMask rayMask = PhysicsLayers::Mask({PhysicsLayers::kWorld});
  float reachDistance = 2.1f;
  float usePressTime = 0;
  float useReleaseTime = -8;
  bool useState = false;
  bool pressButtonUpState = false;
  engine::Ref<engine::Node> objToPickup;
  bool pickUpBtnState = true;
  bool canBackstab = false;
  float moveCommandedTime = 0;

  // --- crosshair ---
  bool crosshairEnabled = true;
  bool crosshairVisibleState = true;
  bool crosshairTextureState = false;
  bool useSwapReticle = true;
  std::string aimingReticle;
  std::string hitmarkerReticle;
  std::string pickupReticle;
  std::string swapReticle;
  std::string noPickupReticle;
  std::string pickupTex;
  engine::Color reticleColor{1, 1, 1, 1};
  engine::Color initialReticleColor{1, 1, 1, 1};
  engine::Color pickupReticleColor{1, 1, 1, 1};
  engine::Color hitmarkerColor{1, 1, 1, 1};
  float hitTime = -10;
  bool hitMarkerState = false;
  bool raycastCrosshair = false;
  engine::Vec2 camCrosshairPos{0.5f, 0.5f};

  // --- sounds (clip resource names) ---
  std::string painLittle, painBig, painDrown, die, dieDrown, enterBulletTimeFx, exitBulletTimeFx, hitMarker;
  std::string gasp, catchBreath, jumpfx;  // played by the walker
  PlayerVoice otherfx;
  PlayerVoice hitmarkfx;

  // --- menu, pause, restart ---
  bool menuDisplayed = false;
  float menuTime = 1;
  bool paused = false;
  float pauseTime = 1;
  bool pauseHidesCursor = true;
  bool restarting = false;  // freezes input and movement

  // --- scene ---
  bool removeParentRoot = true;
  bool showHelpText = true;
  engine::Ref<engine::Node> painFadeObj, levelLoadFadeObj, canvasObj;
  engine::Ref<engine::Node> healthUiObj, healthUiObjShadow, ammoUiObj, ammoUiObjShadow;
  engine::Ref<engine::Node> hungerUiObj, hungerUiObjShadow, thirstUiObj, thirstUiObjShadow;
  engine::Ref<engine::Node> helpGuiObj, helpGuiObjShadow, waveUiObj, waveUiObjShadow, warmupUiObj,
      warmupUiObjShadow;
  engine::Ref<engine::Node> crosshairUiObj, hitmarkerUiObj;
  engine::Ref<engine::Node> damageDirectionObj;  // holds the DamageIndicator; optional

  // Views onto the weapon module's state (by field name).
  CurrentWeaponView weapon;
  IronsightsView sights;
  WeaponPivotView pivot;
  BoundField<bool> weaponsSwitching;  // PlayerWeapons.switching

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  void ApplyDamage(float damage, engine::Node* attacker, bool isMeleeAttack);
  void ReceiveHit(const DamageHit& hit) override;
  // For senders that can pass one message argument: [damage, attacker, melee].
  void ApplyDamageArray(float damage, engine::Node* attacker, bool isMeleeAttack);
  void HealPlayer(float healAmt, bool isHungryThirsty);
  void UpdateHunger(float hungerAmt);
  void UpdateThirst(float thirstAmt);
  void Die();
  void RestartMap();
  engine::Sequence ActivateBulletTime(float duration);
  void UpdateHitTime();
  void UpdateReticle(bool reticleType);
  void UpdateHitmarker();

  bool dead() const { return hitPoints < 1; }
  engine::Node* mainCamera() const { return mainCamera_.get(); }
  // The use ray and the crosshair: from the camera along the weapon's aim.
  engine::Vec3 AimDirection() const;
  engine::Vec3 AimOrigin() const;
  PlayerView& view() { return view_; }

 private:
  void LinkComponents();
  void IgnorePlayerLayerPairs();
  void UpdateMenuAndPause();
  void UpdateAimState();

  engine::Ref<engine::Node> mainCamera_;
  bool linked_ = false;
  // The player's jobs, each acting on the fields above.
  PlayerVitals vitals_{*this};
  PlayerView view_{*this};
  BulletTime bulletTime_{*this};
  PlayerUse use_{*this};
};
