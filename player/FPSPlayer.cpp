/*
 * Wires the player together at start, then runs its parts in a fixed order every frame. Start
 * links the components, sets up view, voices and HUD, and sets linked_ last; Update and LateUpdate
 * do nothing before that. Update first points the weapon, sights and pivot views at the current
 * components, because the aim and reload checks further down read weapon state through them. The
 * parts vitals_, view_, bulletTime_ and use_ work on this object's public fields, so damage,
 * healing or a reticle change comes in through a thin call here and is carried out there.
 */
#include "player/FPSPlayer.h"

#include <vector>

#include "contracts/PhysicsLayers.h"
#include "contracts/PrefKeys.h"
#include "contracts/WeaponInventory.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "player/CameraControl.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/LevelLoadFade.h"
#include "player/PlayerPhysics.h"
#include "player/PlayerSupport.h"
#include "player/PressMode.h"
#include "player/SmoothMouseLook.h"
#include "player/WorldRecenter.h"

LONGSHOT_COMPONENT(FPSPlayer);

using namespace playersupport;

void FPSPlayer::Reflect(engine::FieldVisitor& v) {
  v.Field("InputComponent", InputComponent);
  v.Field("FPSWalkerComponent", FPSWalkerComponent);
  v.Field("WorldRecenterComponent", WorldRecenterComponent);
  v.Field("MouseLookComponent", MouseLookComponent);
  v.Field("CameraControlComponent", CameraControlComponent);
  v.Field("weaponObj", weaponObj);
  v.Field("PlayerWeaponsComponent", PlayerWeaponsComponent);
  v.Field("WeaponBehaviorComponent", WeaponBehaviorComponent);
  v.Field("NPCMgrObj", NPCMgrObj);
  v.Field("hitPoints", hitPoints);
  v.Field("maximumHitPoints", maximumHitPoints);
  v.Field("showHpUnderZero", showHpUnderZero);
  v.Field("invulnerable", invulnerable);
  v.Field("regenerateHealth", regenerateHealth);
  v.Field("maxRegenHealth", maxRegenHealth);
  v.Field("healthRegenDelay", healthRegenDelay);
  v.Field("healthRegenRate", healthRegenRate);
  v.Field("timeLastDamaged", timeLastDamaged);
  v.Field("showHealth", showHealth);
  v.Field("showAmmo", showAmmo);
  v.Field("usePlayerHunger", usePlayerHunger);
  v.Field("maxHungerPoints", maxHungerPoints);
  v.Field("hungerInterval", hungerInterval);
  v.Field("hungerPoints", hungerPoints);
  v.Field("lastHungerTime", lastHungerTime);
  v.Field("lastStarveTime", lastStarveTime);
  v.Field("starveInterval", starveInterval);
  v.Field("starveDmgAmt", starveDmgAmt);
  v.Field("usePlayerThirst", usePlayerThirst);
  v.Field("maxThirstPoints", maxThirstPoints);
  v.Field("thirstInterval", thirstInterval);
  v.Field("thirstPoints", thirstPoints);
  v.Field("lastThirstTime", lastThirstTime);
  v.Field("lastThirstDmgTime", lastThirstDmgTime);
  v.Field("thirstDmgInterval", thirstDmgInterval);
  v.Field("thirstDmgAmt", thirstDmgAmt);
  v.Field("allowBulletTime", allowBulletTime);
  v.Field("bulletTimeSpeed", bulletTimeSpeed);
  v.Field("sloMoMoveSpeed", sloMoMoveSpeed);
  v.Field("bulletTimeActive", bulletTimeActive);
  v.Field("bullettimefxstate", bullettimefxstate);
  v.Field("initialFixedTime", initialFixedTime);
  v.Field("PainColor", PainColor);
  v.Field("painFadeColor", painFadeColor);
  v.Field("painScreenKickAmt", painScreenKickAmt);
  v.Field("gotHitTimer", gotHitTimer);
  v.Field("zoomed", zoomed);
  v.Field("zoomDelay", zoomDelay);
  v.Field("zoomStart", zoomStart);
  v.Field("zoomStartState", zoomStartState);
  v.Field("zoomEnd", zoomEnd);
  v.Field("zoomEndState", zoomEndState);
  v.Field("zoomBtnState", zoomBtnState);
  v.Field("zoomStopTime", zoomStopTime);
  v.Field("dzAiming", dzAiming);
  v.Field("blockState", blockState);
  v.Field("blockAngle", blockAngle);
  v.Field("blockParticles", blockParticles);
  v.Field("blockParticlesPos", blockParticlesPos);
  v.Field("rayMask", rayMask);
  v.Field("reachDistance", reachDistance);
  v.Field("usePressTime", usePressTime);
  v.Field("useReleaseTime", useReleaseTime);
  v.Field("useState", useState);
  v.Field("pickUpBtnState", pickUpBtnState);
  v.Field("canBackstab", canBackstab);
  v.Field("moveCommandedTime", moveCommandedTime);
  v.Field("crosshairEnabled", crosshairEnabled);
  v.Field("crosshairVisibleState", crosshairVisibleState);
  v.Field("crosshairTextureState", crosshairTextureState);
  v.Field("useSwapReticle", useSwapReticle);
  v.Field("aimingReticle", aimingReticle);
  v.Field("hitmarkerReticle", hitmarkerReticle);
  v.Field("pickupReticle", pickupReticle);
  v.Field("swapReticle", swapReticle);
  v.Field("noPickupReticle", noPickupReticle);
  v.Field("pickupTex", pickupTex);
  v.Field("reticleColor", reticleColor);
  v.Field("initialReticleColor", initialReticleColor);
  v.Field("pickupReticleColor", pickupReticleColor);
  v.Field("hitmarkerColor", hitmarkerColor);
  v.Field("hitTime", hitTime);
  v.Field("hitMarkerState", hitMarkerState);
  v.Field("raycastCrosshair", raycastCrosshair);
  v.Field("camCrosshairPos", camCrosshairPos);
  v.Field("painLittle", painLittle);
  v.Field("painBig", painBig);
  v.Field("painDrown", painDrown);
  v.Field("die", die);
  v.Field("dieDrown", dieDrown);
  v.Field("enterBulletTimeFx", enterBulletTimeFx);
  v.Field("exitBulletTimeFx", exitBulletTimeFx);
  v.Field("hitMarker", hitMarker);
  v.Field("gasp", gasp);
  v.Field("catchBreath", catchBreath);
  v.Field("jumpfx", jumpfx);
  v.Field("menuDisplayed", menuDisplayed);
  v.Field("paused", paused);
  v.Field("pauseHidesCursor", pauseHidesCursor);
  v.Field("restarting", restarting);
  v.Field("removeParentRoot", removeParentRoot);
  v.Field("showHelpText", showHelpText);
  v.Field("painFadeObj", painFadeObj);
  v.Field("damageDirectionObj", damageDirectionObj);
  v.Field("levelLoadFadeObj", levelLoadFadeObj);
  v.Field("canvasObj", canvasObj);
  v.Field("healthUiObj", healthUiObj);
  v.Field("healthUiObjShadow", healthUiObjShadow);
  v.Field("ammoUiObj", ammoUiObj);
  v.Field("ammoUiObjShadow", ammoUiObjShadow);
  v.Field("hungerUiObj", hungerUiObj);
  v.Field("hungerUiObjShadow", hungerUiObjShadow);
  v.Field("thirstUiObj", thirstUiObj);
  v.Field("thirstUiObjShadow", thirstUiObjShadow);
  v.Field("helpGuiObj", helpGuiObj);
  v.Field("helpGuiObjShadow", helpGuiObjShadow);
  v.Field("waveUiObj", waveUiObj);
  v.Field("waveUiObjShadow", waveUiObjShadow);
  v.Field("warmupUiObj", warmupUiObj);
  v.Field("warmupUiObjShadow", warmupUiObjShadow);
  v.Field("crosshairUiObj", crosshairUiObj);
  v.Field("hitmarkerUiObj", hitmarkerUiObj);
}

void FPSPlayer::Awake() {
  // "Die" reaches the player by message from hazards, hunger and the debug
  // menu; "ApplyDamage" from senders with one argument (the damage).
  OnMessage("Die", [this](const engine::MessageArg&) { Die(); });
  // The message carries only a number, so the hit has no attacker and is not melee. It goes
  // through ApplyDamage and not ReceiveHit, so it shows no damage direction.
  OnMessage("ApplyDamage", [this](const engine::MessageArg& a) { ApplyDamage(engine::ArgFloat(a), nullptr, false); });
}

// ---------------------------------------------------------------------------
// Start-up wiring

void FPSPlayer::Start() {
  if (removeParentRoot) {
    if (engine::Node* parent = node().parent()) {
      // The children are listed before they are moved, because moving one changes the parent's
      // child count. Looping over the live parent with two children would move the first, find the
      // count down to 1 and stop with the second still attached. This node is one of them, so the
      // parent is destroyed only after the moves.
      std::vector<engine::Node*> children;
      for (int i = 0; i < parent->childCount(); ++i) children.push_back(parent->child(i));
      for (engine::Node* c : children) c->SetParent(nullptr, true);
      parent->Destroy();
    }
  }
  // Fills mainCamera_, which the menu lookup below depends on.
  LinkComponents();
  view_.SetUpPainFade();
  if (engine::Node* cam = mainCamera_.get(); cam && cam->parent())
    MainMenuComponent = cam->parent()->GetComponentByTypeName("MainMenu");
  menuDisplayed = false;
  SetActive(canvasObj, true);
  NPCMgrObj = scene().FindByName("NPC Manager");
  NPCRegistryComponent = NPCMgrObj ? NPCMgrObj->GetComponentByTypeName("NPCRegistry") : nullptr;

  std::vector<engine::AudioSource*> voices;
  node().GetComponents(voices);
  // The order of the audio sources on the node decides their use: the first serves otherfx, the
  // second hitmarkfx. A missing source binds null.
  otherfx.Bind(voices.size() > 0 ? voices[0] : nullptr);
  hitmarkfx.Bind(voices.size() > 1 ? voices[1] : nullptr);

  // The clock is shared by the whole engine, so a scale left over from a pause or slow motion is
  // cleared before the base step is remembered.
  engine::Time().timeScale = 1;
  bulletTime_.RememberBaseStep();
  usePressTime = 0;
  useReleaseTime = -8;
  IgnorePlayerLayerPairs();

  if (levelLoadFadeObj) {
    if (auto* fade = levelLoadFadeObj->GetComponent<LevelLoadFade>()) {
      fade->fadeObj = levelLoadFadeObj.get();
      fade->fadeImage = levelLoadFadeObj->GetComponent<engine::Image>();
      fade->FadeAndLoadLevel(kBlack, 1.5f, true);
    }
  }
  SetActive(helpGuiObj, showHelpText);
  SetActive(helpGuiObjShadow, showHelpText);
  view_.SetUpCrosshair();
  vitals_.SetUpReadouts();
  // Game type 2 shows the wave and warm-up texts with their shadows; other values hide all four.
  const bool waveMode = PrefKeys::GameType.Get() == 2;
  SetActive(waveUiObj, waveMode);
  SetActive(waveUiObjShadow, waveMode);
  SetActive(warmupUiObj, waveMode);
  SetActive(warmupUiObjShadow, waveMode);
  linked_ = true;
}

// Works from this node to the camera and from there to the weapon. The order matters:
// CameraControl may name another weaponObj, and the effects and inventory are then taken from that
// node. A link that is not found stays null, which the users of these fields have to allow for.
void FPSPlayer::LinkComponents() {
  IronsightsComponent = node().GetComponentByTypeName("Ironsights");
  InputComponent = node().GetComponent<InputControl>();
  FPSWalkerComponent = node().GetComponent<FPSRigidBodyWalker>();
  WorldRecenterComponent = node().GetComponent<WorldRecenter>();
  CameraControl* cc = FindInScene<CameraControl>(scene());
  engine::Node* cam = cc ? &cc->node() : nullptr;
  if (!cam)
    if (engine::Camera* main = engine::Camera::Main()) cam = &main->node();
  mainCamera_ = cam;
  CameraControlComponent = cc;
  MouseLookComponent = (cam && cam->parent()) ? cam->parent()->GetComponent<SmoothMouseLook>() : nullptr;
  // The look component belongs on the camera's parent; a search of the scene is the fallback.
  if (!MouseLookComponent) MouseLookComponent = FindInScene<SmoothMouseLook>(scene());
  if (cc && cc->weaponObj) weaponObj = cc->weaponObj;
  if (weaponObj) {
    WeaponEffectsComponent = weaponObj->GetComponentByTypeName("WeaponEffects");
    PlayerWeaponsComponent = weaponObj->GetComponent<WeaponInventory>();
  }
  // Points straight at the inventory's own flag, so a change there is seen at once. It must be set
  // again if PlayerWeaponsComponent is ever replaced.
  weaponsSwitching.ptr = PlayerWeaponsComponent ? &PlayerWeaponsComponent->switching : nullptr;
  if (!cam) engine::Log::Error("<color=red>FPSPlayer:</color> no main camera with CameraControl in the scene.");
  sights.Rebind(IronsightsComponent.get());
}

void FPSPlayer::IgnorePlayerLayerPairs() {
  // Dragged objects and the player's third-person body may push neither the
  // player nor each other.
  using namespace PhysicsLayers;
  // Each row is one pair of layers whose collisions are switched off. A layer paired with itself
  // stops its own members from colliding with one another.
  static constexpr int kPairs[][2] = {{kPlayerBody, kThirdPersonBody}, {kThirdPersonBody, kThirdPersonBody},
                                      {kDragged, kLayer2},    {kDragged, kSoldiers},
                                      {kDragged, kThirdPersonBody}, {kDragged, kPlayerBody},
                                      {kDragged, kLayer10}};
  for (const auto& p : kPairs) PlayerPhysics::SetLayerCollision(scene(), p[0], p[1], false);
}

// ---------------------------------------------------------------------------
// Per frame

void FPSPlayer::Update() {
  if (!linked_) return;
  // The inventory names the weapon in hand; follow it when it does.
  if (WeaponInventory* weapons = PlayerWeaponsComponent.get(); weapons && weapons->WeaponInHand())
    WeaponBehaviorComponent = weapons->WeaponInHand();
  // Rebound every frame because the weapon can change during play. When the inventory names no
  // weapon in hand, WeaponBehaviorComponent keeps its last value and the view stays on that
  // weapon.
  weapon.Rebind(WeaponBehaviorComponent.get());
  sights.Rebind(IronsightsComponent.get());
  pivot.Rebind(WeaponPivotComponent.get());

  // Runs before the bullet-time step, so that step already sees a pause or menu opened in this
  // frame.
  UpdateMenuAndPause();
  bulletTime_.Update();
  // The player's own choice of how the aim button works wins over the weapon's.
  zoomDelay = TapLimit(PressModeNamed(PrefKeys::AimMode.Get()));
  vitals_.UpdateRegeneration();
  vitals_.UpdateHungerAndThirst();
  UpdateAimState();
  view_.UpdateHitmarker();
  view_.UpdateCrosshairVisibility();
  use_.UpdateUseButton();
  // No use target is looked for during a reload, and canBackstab is cleared so that a value found
  // before the reload does not linger through it.
  if (sights.reloading.Get() || weapon.lastReload.Get()) {
    canBackstab = false;
    if (crosshairTextureState) view_.UpdateReticle(true);
  } else {
    use_.UpdateUseTarget();
  }
  InputControl* input = InputComponent.get();
  // Set after the use step, which therefore sees the value from the frame before. Without an input
  // component the button counts as up.
  pickUpBtnState = !(input && input->useHold);
}

// The menu and the pause key both stop the game through the one time scale, each saving the old
// scale first so slow motion survives the stop. A pause at scale 0.35 stores 0.35 in pauseTime,
// sets 0, and the next press puts 0.35 back.
void FPSPlayer::UpdateMenuAndPause() {
  InputControl* input = InputComponent.get();
  if (!input) return;
  engine::Clock& clock = engine::Time();
  if (input->menuPress && MainMenuComponent) {
    BoundField<bool> useMainMenu;
    BindFields(MainMenuComponent.get(), {{"useMainMenu", &useMainMenu}});
    if (useMainMenu.Get()) {
      menuDisplayed = !menuDisplayed;
      MainMenuComponent->SetEnabled(menuDisplayed);
      if (!menuDisplayed) paused = false;
      if (clock.timeScale > 0) {
        if (!paused) menuTime = clock.timeScale;
        clock.timeScale = 0;
      } else {
        // Opening the menu during a pause finds the scale already at 0 and leaves it there.
        // Closing it clears paused first, so this line then restores menuTime and play goes on.
        clock.timeScale = paused ? 0 : menuTime;
      }
    }
  }
  // With pauseHidesCursor off, the pause key has no effect here.
  if (input->pausePress && pauseHidesCursor) {
    if (clock.timeScale > 0) {
      paused = true;
      pauseTime = clock.timeScale;
      clock.timeScale = 0;
    } else {
      clock.timeScale = pauseTime;
      paused = false;
    }
  }
}

// Lets one button serve both as a toggle and as hold-to-aim. A press flips zoomed, and a release
// switches it off only if the button was down longer than the limit. With a limit of 0.4 at time
// scale 1, a press at 10.0 released at 10.2 leaves the aim on, while a release at 10.9 ends it. At
// scale 0.35 the limit shrinks to 0.14.
void FPSPlayer::UpdateAimState() {
  InputControl* input = InputComponent.get();
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  const float now = Now();
  const float scale = engine::Time().timeScale;
  const bool zoomHold = input && input->zoomHold;
  const bool walkerBlocks = walker && (walker->proneMove || walker->hideWeapon);
  // Losing one of these conditions counts as letting go: a reload that starts while the button is
  // held takes the release branch below.
  const bool pressed = zoomHold && weapon.canZoom.Get() && !blockState && !sights.reloading.Get() && !walkerBlocks;
  if (pressed) {
    if (!zoomStartState) {
      zoomStart = now;
      zoomStartState = true;
      zoomEndState = false;
      // The last release is not later than this press, so the difference is zero or negative and a
      // positive limit lets every press toggle.
      if (zoomEnd - zoomStart < zoomDelay * scale) zoomed = !zoomed;
    }
  } else {
    // A block keeps the aim off until the zoom button itself is released; the other conditions
    // ending does not clear it.
    if (!zoomHold) blockState = false;
    if (!zoomEndState) {
      zoomEnd = now;
      zoomEndState = true;
      zoomStartState = false;
      if (zoomEnd - zoomStart > zoomDelay * scale) zoomed = false;
    }
  }
  // Crawling forces the released state. If the button is still held when the crawl stops, the next
  // frame counts as a new press and the aim comes back on.
  if (walker && walker->proneMove) {
    zoomed = false;
    zoomStartState = false;
    zoomEndState = true;
  }
  if (zoomed) {
    zoomBtnState = false;
  } else if (!zoomBtnState) {
    // zoomBtnState marks that the end of aiming has been recorded, so zoomStopTime keeps the first
    // frame without zoom and is not moved on by later ones.
    zoomBtnState = true;
    zoomStopTime = now;
  }
}

engine::Vec3 FPSPlayer::AimOrigin() const {
  engine::Node* cam = mainCamera_.get();
  if (!cam) return node().position();
  CameraControl* cc = CameraControlComponent.get();
  // In third person the camera stands behind the player, so the start is pushed forward past him.
  // With zoomDistance 0 and currentDistance 2 the ray begins 2.5 units in front of the camera.
  if (cc && cc->thirdPersonActive)
    return cam->position() + cam->forward() * (cc->zoomDistance + cc->currentDistance + 0.5f);
  return cam->position();
}

engine::Vec3 FPSPlayer::AimDirection() const {
  engine::Node* cam = mainCamera_.get();
  CameraControl* cc = CameraControlComponent.get();
  if (cam && cc && cc->thirdPersonActive) return cam->forward();
  const engine::Vec3 d = weapon.weaponLookDirection.Get();
  // A zero vector stands for no weapon direction and falls through to the camera, or to the
  // player's own forward without one. The weapon's vector is returned as it is, not normalised.
  if (glm::length(d) > 0) return d;
  return cam ? cam->forward() : node().forward();
}

void FPSPlayer::LateUpdate() {
  if (linked_) view_.PlaceCrosshair();
}

// ---------------------------------------------------------------------------
// The public calls, each handed to the part that does the job

void FPSPlayer::ApplyDamage(float damage, engine::Node* attacker, bool isMeleeAttack) {
  vitals_.ApplyDamage(damage, attacker, isMeleeAttack);
}
void FPSPlayer::ReceiveHit(const DamageHit& hit) {
  // Read before the damage goes in, so the killing hit still shows where it came from while later
  // hits on a dead player do not. Below 1 counts as dead, so 0.5 points left is not alive.
  const bool alive = hitPoints >= 1;
  ApplyDamage(hit.damage, hit.attacker, hit.isMeleeAttack);
  // Every sender of a hit says where it came from; plain damage (a fall)
  // comes through ApplyDamage alone and points nowhere.
  if (alive) view().ShowDamageFrom(hit.attackerPos, hit.attacker);
}

void FPSPlayer::ApplyDamageArray(float damage, engine::Node* attacker, bool isMeleeAttack) {
  vitals_.ApplyDamage(damage, attacker, isMeleeAttack);
}
void FPSPlayer::HealPlayer(float healAmt, bool isHungryThirsty) { vitals_.HealPlayer(healAmt, isHungryThirsty); }
void FPSPlayer::UpdateHunger(float hungerAmt) { vitals_.UpdateHunger(hungerAmt); }
void FPSPlayer::UpdateThirst(float thirstAmt) { vitals_.UpdateThirst(thirstAmt); }
void FPSPlayer::Die() { vitals_.Die(); }
void FPSPlayer::RestartMap() { vitals_.RestartMap(); }
engine::Sequence FPSPlayer::ActivateBulletTime(float duration) { return bulletTime_.Activate(duration); }
void FPSPlayer::UpdateHitTime() { view_.UpdateHitTime(); }
void FPSPlayer::UpdateReticle(bool reticleType) { view_.UpdateReticle(reticleType); }
void FPSPlayer::UpdateHitmarker() { view_.UpdateHitmarker(); }

