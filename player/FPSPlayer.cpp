#include "player/FPSPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Rounding.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "contracts/PhysicsLayers.h"
#include "contracts/PrefKeys.h"
#include "player/CameraControl.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/HealthText.h"
#include "player/InputControl.h"
#include "player/LevelLoadFade.h"
#include "player/PainFade.h"
#include "player/PlayerPhysics.h"
#include "player/PressMode.h"
#include "player/SmoothMouseLook.h"
#include "player/WorldRecenter.h"

LONGSHOT_COMPONENT(FPSPlayer);

namespace {

constexpr engine::Color kYellow{1, 0.92f, 0.016f, 1};
constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kBlack{0, 0, 0, 1};

float Now() { return float(engine::Time().time); }

void SetActive(const engine::Ref<engine::Node>& n, bool active) {
  if (n) n->SetActive(active);
}

template <class T>
T* FindInScene(const engine::Scene& scene) {
  for (int i = 0; i < scene.rootCount(); ++i)
    if (T* t = scene.root(i)->GetComponentInChildren<T>(true)) return t;
  return nullptr;
}

void MissingReference(const char* what) {
  engine::Log::Error(std::string("<color=red>FPSPlayer:</color> no ") + what +
                     " set on the player; the part of the HUD it drives stays off.");
}

// The physics step at time scale 1. Bullet time scales the clock's step, so
// a mission restarted mid-slow-motion must not take the scaled value for the
// base: the first player of a run remembers it for the run.
float BaseFixedStep() {
  static const engine::Engine* engineSeen = nullptr;
  static float base = 0.02f;
  if (engineSeen != engine::Engine::Current()) {
    engineSeen = engine::Engine::Current();
    base = engine::Time().fixedDeltaTime;
  }
  return base;
}

}  // namespace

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
  OnMessage("ApplyDamage", [this](const engine::MessageArg& a) { ApplyDamage(engine::ArgFloat(a), nullptr, false); });
}

// ---------------------------------------------------------------------------
// Start-up wiring

void FPSPlayer::Start() {
  if (removeParentRoot) {
    if (engine::Node* parent = node().parent()) {
      std::vector<engine::Node*> children;
      for (int i = 0; i < parent->childCount(); ++i) children.push_back(parent->child(i));
      for (engine::Node* c : children) c->SetParent(nullptr, true);
      parent->Destroy();
    }
  }
  LinkComponents();
  SetUpPainFade();
  if (engine::Node* cam = mainCamera_.get(); cam && cam->parent())
    MainMenuComponent = cam->parent()->GetComponentByTypeName("MainMenu");
  menuDisplayed = false;
  SetActive(canvasObj, true);
  NPCMgrObj = scene().FindByName("NPC Manager");
  NPCRegistryComponent = NPCMgrObj ? NPCMgrObj->GetComponentByTypeName("NPCRegistry") : nullptr;

  std::vector<engine::AudioSource*> voices;
  node().GetComponents(voices);
  otherfx.Bind(voices.size() > 0 ? voices[0] : nullptr);
  hitmarkfx.Bind(voices.size() > 1 ? voices[1] : nullptr);

  engine::Time().timeScale = 1;
  initialFixedTime = BaseFixedStep();
  engine::Time().fixedDeltaTime = initialFixedTime;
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
  SetUpCrosshair();
  SetUpReadouts();
  const bool waveMode = PrefKeys::GameType.Get() == 2;
  SetActive(waveUiObj, waveMode);
  SetActive(waveUiObjShadow, waveMode);
  SetActive(warmupUiObj, waveMode);
  SetActive(warmupUiObjShadow, waveMode);
  linked_ = true;
}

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
  if (!MouseLookComponent) MouseLookComponent = FindInScene<SmoothMouseLook>(scene());
  if (cc && cc->weaponObj) weaponObj = cc->weaponObj;
  if (weaponObj) {
    WeaponEffectsComponent = weaponObj->GetComponentByTypeName("WeaponEffects");
    PlayerWeaponsComponent = weaponObj->GetComponent<WeaponInventory>();
  }
  BindFields(PlayerWeaponsComponent.get(), {{"switching", &weaponsSwitching}});
  if (!cam) engine::Log::Error("<color=red>FPSPlayer:</color> no main camera with CameraControl in the scene.");
  sights.Rebind(IronsightsComponent.get());
}

void FPSPlayer::SetUpPainFade() {
  if (!painFadeObj) {
    MissingReference("painFadeObj");
    return;
  }
  painFadeObj->SetActive(true);
  if (auto* fade = painFadeObj->GetComponent<PainFade>()) {
    fade->painImage = painFadeObj->GetComponent<engine::Image>();
    if (fade->painImage) PainColor = fade->painImage->color;
  }
  painFadeObj->SetActive(false);
}

void FPSPlayer::SetUpCrosshair() {
  engine::Image* cross = CrosshairImage();
  engine::Image* marker = HitmarkerImage();
  if (cross) cross->sprite = aimingReticle;
  if (marker) marker->sprite = hitmarkerReticle;
  SetActive(hitmarkerUiObj, false);
  pickupReticleColor.a = 0.95f;
  if (cross) initialReticleColor = cross->color;
  if (!crosshairEnabled) {
    reticleColor.a = 0;
    if (cross) cross->color = reticleColor;
    if (marker) marker->color = reticleColor;
  } else {
    reticleColor.a = initialReticleColor.a;
    if (marker) marker->color = hitmarkerColor;
  }
}

void FPSPlayer::SetUpReadouts() {
  for (const auto& obj : {healthUiObj, healthUiObjShadow}) {
    if (!obj) continue;
    if (auto* h = obj->GetComponent<HealthText>()) h->healthGui = hitPoints;
  }
  if (healthUiObj) {
    if (auto* t = healthUiObj->GetComponent<engine::Text>()) t->color = engine::Color{1, 1, 1, 1};
  }
  if (!showHealth) {
    SetActive(healthUiObj, false);
    SetActive(healthUiObjShadow, false);
  }
  SetReadoutText(hungerUiObj.get(), hungerPoints, "Hunger");
  SetReadoutText(hungerUiObjShadow.get(), hungerPoints, "Hunger");
  SetReadoutText(thirstUiObj.get(), thirstPoints, "Thirst");
  SetReadoutText(thirstUiObjShadow.get(), thirstPoints, "Thirst");
  SetActive(hungerUiObj, usePlayerHunger);
  SetActive(hungerUiObjShadow, usePlayerHunger);
  SetActive(thirstUiObj, usePlayerThirst);
  SetActive(thirstUiObjShadow, usePlayerThirst);
}

void FPSPlayer::IgnorePlayerLayerPairs() {
  // Dragged objects and the player's third-person body may push neither the
  // player nor each other.
  using namespace PhysicsLayers;
  static constexpr int kPairs[][2] = {{kPlayerBody, kThirdPersonBody}, {kThirdPersonBody, kThirdPersonBody},
                                      {kDragged, kLayer2},    {kDragged, kSoldiers},
                                      {kDragged, kThirdPersonBody}, {kDragged, kPlayerBody},
                                      {kDragged, kLayer10}};
  for (const auto& p : kPairs) PlayerPhysics::SetLayerCollision(scene(), p[0], p[1], false);
}

// ---------------------------------------------------------------------------
// Damage, healing, death

void FPSPlayer::ApplyDamage(float damage, engine::Node* attacker, bool isMeleeAttack) {
  if (hitPoints < 1) {
    if (!showHpUnderZero) hitPoints = 0;
    return;
  }
  weapon.Rebind(WeaponBehaviorComponent.get());
  TryBlock(damage, attacker, isMeleeAttack);

  timeLastDamaged = Now();
  if (!invulnerable) hitPoints -= damage;
  RefreshHealthReadouts();

  if (!blockState) {
    painFadeColor = PainColor;
    painFadeColor.a += engine::WorldRandom().Range(0.0f, 0.1f);
    if (painFadeObj) {
      painFadeObj->SetActive(true);
      if (auto* fade = painFadeObj->GetComponent<PainFade>()) fade->FadeIn(painFadeColor, 0.75f);
    }
  }
  PlayPainSound(damage);
  KickCamera(damage);

  if (weapon.isBlockingWeapon()) {
    if (weapon.hitCancelsBlock.Get()) zoomed = false;
    else blockState = false;
  }
  if (hitPoints < 1) node().SendMessage("Die");
}

bool FPSPlayer::TryBlock(float& damage, engine::Node* attacker, bool isMeleeAttack) {
  if (!attacker || !weapon.isBlockingWeapon() || weapon.blockDefenseAmt.Get() <= 0 || !zoomed) return false;
  if (weapon.onlyBlockMelee.Get() && !isMeleeAttack) return false;
  if (Now() <= weapon.shootStartTime.Get() + weapon.fireRate.Get()) return false;
  engine::Vec3 toAttacker = attacker->position() - node().position();
  if (glm::length(toAttacker) <= 0) return false;
  toAttacker = glm::normalize(toAttacker);
  blockAngle = glm::dot(toAttacker, node().forward());
  if (blockAngle <= weapon.blockCoverage.Get()) return false;

  otherfx.PlayOnce(weapon.blockSound.Get(), 1);
  if (blockParticles) {
    engine::Node* cam = mainCamera_.get();
    CameraControl* cc = CameraControlComponent.get();
    const bool thirdPerson = cc && cc->thirdPersonActive;
    engine::Vec3 pos = node().position();
    if (cam && thirdPerson) {
      pos = node().position() + cam->forward() * blockParticlesPos + node().up() * 0.5f;
    } else if (cam) {
      const float extra = cc ? cc->zoomDistance + cc->currentDistance : 0;
      pos = cam->position() + cam->forward() * (blockParticlesPos + extra);
    }
    blockParticles->SetPosition(pos);
    std::vector<engine::ParticleEmitter*> emitters;
    blockParticles->GetComponentsInChildren(emitters, true);
    for (auto* e : emitters) e->Emit(engine::RoundHalfEven(e->emissionRate));
  }
  blockState = true;
  damage *= 1 - weapon.blockDefenseAmt.Get();
  return true;
}

void FPSPlayer::RefreshHealthReadouts() {
  const float shown = float(engine::RoundHalfEven(hitPoints));
  for (const auto& obj : {healthUiObj, healthUiObjShadow}) {
    if (!obj) continue;
    if (auto* h = obj->GetComponent<HealthText>()) h->healthGui = shown;
  }
  if (!healthUiObj) return;
  auto* h = healthUiObj->GetComponent<HealthText>();
  auto* t = healthUiObj->GetComponent<engine::Text>();
  if (!t) return;
  if (hitPoints <= 25) t->color = kRed;
  else if (hitPoints <= 40) t->color = kYellow;
  else if (h) t->color = h->textColor;
}

void FPSPlayer::PlayPainSound(float damage) {
  const float now = Now();
  bool played = false;
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  if (walker && walker->holdingBreath) {
    if (now > gotHitTimer && !painDrown.empty()) {
      otherfx.PlayOnce(painDrown, 1);
      played = true;
    }
  } else if (!blockState && now > gotHitTimer && !painBig.empty() && !painLittle.empty()) {
    otherfx.PlayOnce(damage > 30 || hitPoints < 40 ? painBig : painLittle, 1);
    played = true;
  }
  if (played) gotHitTimer = now + engine::WorldRandom().Range(0.5f, 0.75f);
}

void FPSPlayer::KickCamera(float damage) {
  CameraControl* cc = CameraControlComponent.get();
  engine::Node* cam = mainCamera_.get();
  if (!cam || (cc && cc->thirdPersonActive)) return;
  // Never a kick so small it reads as a jitter: 1..49 counts as 50.
  auto draw = [] {
    int v = engine::WorldRandom().Range(-100, 100);
    if (v >= 1 && v <= 49) v = 50;
    if (v >= -50 && v <= -1) v = -50;
    return float(v);
  };
  const float pitchKick = draw();
  const float yawKick = draw();
  engine::Vec3 e = cam->localEulerAngles();
  e.x -= pitchKick;
  e.y -= yawKick;
  const engine::Quat target = engine::EulerDegrees(e);
  float t = damage / (painScreenKickAmt * 10);
  if (zoomed && !weapon.isBlockingWeapon()) t /= 3;
  if (blockState) t = 0.025f;
  t = std::clamp(t, 0.0f, 0.15f);
  cam->SetLocalRotation(glm::slerp(cam->localRotation(), target, t));
}

void FPSPlayer::ApplyDamageArray(float damage, engine::Node* attacker, bool isMeleeAttack) {
  ApplyDamage(damage, attacker, isMeleeAttack);
}

void FPSPlayer::HealPlayer(float healAmt, bool isHungryThirsty) {
  if (hitPoints < 1) return;
  if (hitPoints + healAmt > maximumHitPoints) {
    hitPoints = maximumHitPoints;
  } else if (healAmt >= 0 || isHungryThirsty) {
    hitPoints += healAmt;
  } else {
    ApplyDamage(-healAmt, nullptr, false);
  }
  RefreshHealthReadouts();
}

void FPSPlayer::SetReadoutText(engine::Node* n, float value, const char* label) {
  if (!n) return;
  auto* t = n->GetComponent<engine::Text>();
  if (!t) return;
  t->text = std::string(label) + " : " + std::to_string(engine::RoundHalfEven(value));
}

void FPSPlayer::UpdateHunger(float hungerAmt) {
  if (hitPoints < 1) return;
  hungerPoints = std::clamp(hungerPoints + hungerAmt, 0.0f, maxHungerPoints);
  SetReadoutText(hungerUiObj.get(), hungerPoints, "Hunger");
  SetReadoutText(hungerUiObjShadow.get(), hungerPoints, "Hunger");
  if (hungerUiObj)
    if (auto* t = hungerUiObj->GetComponent<engine::Text>(); t && hungerPoints > 65)
      t->color = hungerPoints > 85 ? kRed : kYellow;
  lastHungerTime = Now();
}

void FPSPlayer::UpdateThirst(float thirstAmt) {
  if (hitPoints < 1) return;
  thirstPoints = std::clamp(thirstPoints + thirstAmt, 0.0f, maxThirstPoints);
  SetReadoutText(thirstUiObj.get(), thirstPoints, "Thirst");
  SetReadoutText(thirstUiObjShadow.get(), thirstPoints, "Thirst");
  if (thirstUiObj)
    if (auto* t = thirstUiObj->GetComponent<engine::Text>(); t && thirstPoints > 65)
      t->color = thirstPoints > 85 ? kRed : kYellow;
  lastThirstTime = Now();
}

void FPSPlayer::Die() {
  bulletTimeActive = false;
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  otherfx.PlayOnce(walker && walker->drowning ? dieDrown : die, 1);
  if (walker) {
    walker->inputX = 0;
    walker->inputY = 0;
    walker->cancelSprint = true;
  }
  if (levelLoadFadeObj) {
    if (auto* fade = levelLoadFadeObj->GetComponent<LevelLoadFade>()) {
      fade->StopAllSequences();
      fade->FadeAndLoadLevel(kBlack, 1.2f, false);
    }
  }
}

void FPSPlayer::RestartMap() {
  engine::Time().timeScale = 1;
  if (levelLoadFadeObj) {
    if (auto* fade = levelLoadFadeObj->GetComponent<LevelLoadFade>()) {
      fade->StopAllSequences();
      fade->FadeAndLoadLevel(kBlack, 1.2f, false);
    }
  }
  restarting = true;
  if (FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) {
    walker->inputX = 0;
    walker->inputY = 0;
    walker->cancelSprint = true;
  }
  weapon.Rebind(WeaponBehaviorComponent.get());
  weapon.shooting.Set(false);
}

engine::Sequence FPSPlayer::ActivateBulletTime(float duration) {
  if (bulletTimeActive) co_return;
  bulletTimeActive = true;
  const double start = engine::Time().time;
  while (engine::Time().time <= start + duration) co_await engine::Wait(0.1f);
  bulletTimeActive = false;
}

// ---------------------------------------------------------------------------
// Per frame

void FPSPlayer::Update() {
  if (!linked_) return;
  // The inventory names the weapon in hand; follow it when it does.
  if (WeaponInventory* weapons = PlayerWeaponsComponent.get(); weapons && weapons->WeaponInHand())
    WeaponBehaviorComponent = weapons->WeaponInHand();
  weapon.Rebind(WeaponBehaviorComponent.get());
  sights.Rebind(IronsightsComponent.get());
  pivot.Rebind(WeaponPivotComponent.get());

  UpdateMenuAndPause();
  UpdateBulletTime();
  zoomDelay = TapLimit(PressMode(sights.zoomMode.Get()));
  UpdateRegeneration();
  UpdateHungerAndThirst();
  UpdateAimState();
  UpdateHitmarker();
  UpdateCrosshairVisibility();
  UpdateUseButton();
  if (sights.reloading.Get() || weapon.lastReload.Get()) {
    canBackstab = false;
    if (crosshairTextureState) UpdateReticle(true);
  } else {
    UpdateUseTarget();
  }
  InputControl* input = InputComponent.get();
  pickUpBtnState = !(input && input->useHold);
}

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
        clock.timeScale = paused ? 0 : menuTime;
      }
    }
  }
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

void FPSPlayer::UpdateBulletTime() {
  if (!allowBulletTime) return;
  engine::Clock& clock = engine::Time();
  InputControl* input = InputComponent.get();
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  if (input && input->bulletTimePress) {
    bulletTimeActive = !bulletTimeActive;
    if (walker) walker->moveSpeedMult = bulletTimeActive ? std::max(1.0f, sloMoMoveSpeed) : 1.0f;
  }
  otherfx.SetPitch(clock.timeScale);
  hitmarkfx.SetPitch(clock.timeScale);
  if (clock.timeScale <= 0 || restarting) return;

  clock.fixedDeltaTime = initialFixedTime * clock.timeScale;
  const float maxStep = 3 * clock.deltaTime;
  auto moveToward = [](float from, float to, float step) {
    return std::fabs(to - from) <= step ? to : from + std::copysign(step, to - from);
  };
  if (bulletTimeActive) {
    if (!bullettimefxstate) {
      otherfx.PlayOnce(enterBulletTimeFx, 1);
      bullettimefxstate = true;
    }
    clock.timeScale = moveToward(clock.timeScale, bulletTimeSpeed, maxStep);
  } else {
    if (bullettimefxstate) {
      otherfx.PlayOnce(exitBulletTimeFx, 1);
      if (walker) walker->moveSpeedMult = 1;
      bullettimefxstate = false;
    }
    if (1 - std::fabs(clock.timeScale) > 0.05f) clock.timeScale = moveToward(clock.timeScale, 1, maxStep);
    else clock.timeScale = 1;
  }
}

void FPSPlayer::UpdateRegeneration() {
  if (regenerateHealth && hitPoints < maxRegenHealth && Now() > timeLastDamaged + healthRegenDelay)
    HealPlayer(healthRegenRate * engine::Time().deltaTime, false);
}

void FPSPlayer::UpdateHungerAndThirst() {
  const float now = Now();
  if (!usePlayerHunger) {
    SetActive(hungerUiObj, false);
    SetActive(hungerUiObjShadow, false);
  } else {
    SetActive(hungerUiObj, true);
    SetActive(hungerUiObjShadow, true);
    if (now > lastHungerTime + hungerInterval) UpdateHunger(1);
    if (hungerPoints == maxHungerPoints && now > lastStarveTime + starveInterval && hitPoints > 0) {
      HealPlayer(starveDmgAmt, true);
      if (painFadeObj) {
        painFadeObj->SetActive(true);
        if (auto* fade = painFadeObj->GetComponent<PainFade>()) fade->FadeIn(PainColor, 0.75f);
      }
      if (hitPoints < 1) node().SendMessage("Die");
      timeLastDamaged = now;
      lastStarveTime = now;
    }
  }
  if (!usePlayerThirst) {
    SetActive(thirstUiObj, false);
    SetActive(thirstUiObjShadow, false);
  } else {
    SetActive(thirstUiObj, true);
    SetActive(thirstUiObjShadow, true);
    if (now > lastThirstTime + thirstInterval) UpdateThirst(1);
    if (thirstPoints == maxThirstPoints && now > lastThirstDmgTime + thirstDmgInterval && hitPoints > 0) {
      HealPlayer(thirstDmgAmt, true);
      if (painFadeObj) {
        painFadeObj->SetActive(true);
        if (auto* fade = painFadeObj->GetComponent<PainFade>()) fade->FadeIn(PainColor, 0.75f);
      }
      if (hitPoints < 1) Die();
      timeLastDamaged = now;
      lastThirstDmgTime = now;
    }
  }
}

void FPSPlayer::UpdateAimState() {
  InputControl* input = InputComponent.get();
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  const float now = Now();
  const float scale = engine::Time().timeScale;
  const bool zoomHold = input && input->zoomHold;
  const bool walkerBlocks = walker && (walker->proneMove || walker->hideWeapon);
  const bool pressed = zoomHold && weapon.canZoom.Get() && !blockState && !sights.reloading.Get() && !walkerBlocks;
  if (pressed) {
    if (!zoomStartState) {
      zoomStart = now;
      zoomStartState = true;
      zoomEndState = false;
      if (zoomEnd - zoomStart < zoomDelay * scale) zoomed = !zoomed;
    }
  } else {
    if (!zoomHold) blockState = false;
    if (!zoomEndState) {
      zoomEnd = now;
      zoomEndState = true;
      zoomStartState = false;
      if (zoomEnd - zoomStart > zoomDelay * scale) zoomed = false;
    }
  }
  if (walker && walker->proneMove) {
    zoomed = false;
    zoomStartState = false;
    zoomEndState = true;
  }
  if (zoomed) {
    zoomBtnState = false;
  } else if (!zoomBtnState) {
    zoomBtnState = true;
    zoomStopTime = now;
  }
}

void FPSPlayer::UpdateHitTime() {
  hitTime = Now();
  hitMarkerState = false;
}

void FPSPlayer::UpdateHitmarker() {
  const float now = Now();
  if (now < hitTime + 0.3f) {
    const bool melee = weapon.meleeSwingDelay.Get() != 0 || weapon.meleeActive.Get();
    if (!hitMarkerState && !melee) {
      SetActive(hitmarkerUiObj, true);
      hitmarkfx.PlayOnce(hitMarker, 1);
      hitMarkerState = true;
    }
  } else {
    hitMarkerState = false;
    SetActive(hitmarkerUiObj, false);
  }
}

void FPSPlayer::UpdateCrosshairVisibility() {
  CameraControl* cc = CameraControlComponent.get();
  const bool thirdPerson = cc && cc->thirdPersonActive;
  const bool blocking = weapon.isBlockingWeapon();
  const bool zoomedHides = zoomed && !weapon.showZoomedCrosshair.Get() && !(dzAiming && !blocking);
  const bool hideRule = sights.reloading.Get() || zoomedHides;
  const float now = Now();
  if (hideRule && !thirdPerson) {
    const bool noSwing = weapon.meleeSwingDelay.Get() == 0;
    if (crosshairVisibleState && !weapon.unarmed.Get() && (noSwing || blocking)) crosshairVisibleState = false;
  } else {
    const bool reloadDone = weapon.bulletsPerClip.Get() == weapon.bulletsToReload.Get() ||
                            now > weapon.reloadLastStartTime.Get() + weapon.reloadLastTime.Get();
    if (reloadDone && now - zoomStopTime > 0.2f) crosshairVisibleState = true;
  }

  engine::Image* cross = CrosshairImage();
  if (!cross) return;
  float alpha;
  if (!crosshairEnabled || !weapon.showAimingCrosshair.Get()) {
    alpha = 0;
  } else if (pivot.deadzoneZooming.Get()) {
    if (thirdPerson) alpha = initialReticleColor.a;
    else if (zoomed) alpha = 1;
    else alpha = pivot.swayLeadingMode.Get() ? initialReticleColor.a : 0;
  } else {
    alpha = pivot.deadzoneLooking.Get() ? 1 : initialReticleColor.a;
  }
  reticleColor.a = alpha;
  engine::Color c = crosshairTextureState ? pickupReticleColor : reticleColor;
  if (!crosshairTextureState) c.a = alpha;
  cross->color = c;
  if (crosshairUiObj) cross->SetEnabled(crosshairVisibleState);
}

void FPSPlayer::UpdateUseButton() {
  InputControl* input = InputComponent.get();
  if (!input) return;
  if (input->useHold) {
    if (!useState) {
      usePressTime = Now();
      PlayerHit hit;
      objToPickup = PlayerPhysics::Raycast(scene(), AimOrigin(), AimDirection(), reachDistance, rayMask, &hit)
                        ? hit.node
                        : nullptr;
      useState = true;
    }
  } else if (useState) {
    useReleaseTime = Now();
    useState = false;
    pressButtonUpState = false;
  }
}

engine::Vec3 FPSPlayer::AimOrigin() const {
  engine::Node* cam = mainCamera_.get();
  if (!cam) return node().position();
  CameraControl* cc = CameraControlComponent.get();
  if (cc && cc->thirdPersonActive)
    return cam->position() + cam->forward() * (cc->zoomDistance + cc->currentDistance + 0.5f);
  return cam->position();
}

engine::Vec3 FPSPlayer::AimDirection() const {
  engine::Node* cam = mainCamera_.get();
  CameraControl* cc = CameraControlComponent.get();
  if (cam && cc && cc->thirdPersonActive) return cam->forward();
  const engine::Vec3 d = weapon.weaponLookDirection.Get();
  if (glm::length(d) > 0) return d;
  return cam ? cam->forward() : node().forward();
}

void FPSPlayer::UpdateUseTarget() {
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  InputControl* input = InputComponent.get();
  const float now = Now();
  if (weaponsSwitching.Get()) return;
  if (walker && (walker->holdingObject || (walker->canRun && walker->inputY > 0) ||
                 now < walker->sprintStopTime + 0.4f))
    return;

  const float reach = reachDistance + (walker ? walker->playerHeightMod : 0);
  PlayerHit hit;
  const bool found = PlayerPhysics::Raycast(scene(), AimOrigin(), AimDirection(), reach, rayMask, &hit);
  engine::Node* target = found ? hit.node : nullptr;
  const bool usePress = input && input->usePress;

  if (target && target->layer == PhysicsLayers::kSoldiers) {
    engine::Component* ai = nullptr;
    for (engine::Node* n = target; n && !ai; n = n->parent()) ai = n->GetComponentByTypeName("AI");
    if (!ai) ai = target->GetComponentByTypeName("LocationDamage");
    if (ai) {
      BoundField<bool> playerIsBehind;
      BoundField<float> hitPointsField;
      BoundField<int> factionNum{nullptr, 0};
      BoundField<bool> followOnUse;
      BindFields(ai, {{"playerIsBehind", &playerIsBehind},
                      {"hitPoints", &hitPointsField},
                      {"factionNum", &factionNum},
                      {"followOnUse", &followOnUse}});
      AIComponent = ai;
      canBackstab = weapon.meleeSwingDelay.Get() > 0 && playerIsBehind.Get() && hitPointsField.Get() > 0;
      if (factionNum.Get() == 1 && followOnUse.Get() && ai->enabled()) {
        UpdateReticle(false);
        if (usePress) {
          ai->node().SendMessage("CommandNPC");
          if (walker) walker->cancelSprint = true;
        }
        return;
      }
    }
  }
  if (target && target->tag == "Usable") {
    if (pickUpBtnState && usePressTime - useReleaseTime < 0.4f && now < usePressTime + 0.4f &&
        objToPickup.get() == target) {
      target->SendMessageUpwards("PickUpItem", &node());
      target->SendMessageUpwards("ActivateObject");
      if (walker) walker->cancelSprint = true;
      pickUpBtnState = false;
      objToPickup = nullptr;
      usePressTime = -8;
    }
    UpdateReticle(false);
    return;
  }
  if (crosshairTextureState) UpdateReticle(true);
  if (usePress && now > moveCommandedTime + 0.5f && NPCMgrObj) {
    PlayerHit far;
    if (PlayerPhysics::Raycast(scene(), AimOrigin(), AimDirection(), 500, PhysicsLayers::Mask({PhysicsLayers::kWorld}), &far)) {
      NPCMgrObj->SendMessage("MoveFolowingNpcs", far.point);
      moveCommandedTime = now;
    }
  }
}

void FPSPlayer::UpdateReticle(bool reticleType) {
  engine::Image* cross = CrosshairImage();
  if (reticleType) {
    if (cross) {
      cross->sprite = aimingReticle;
      cross->color = reticleColor;
    }
    crosshairTextureState = false;
  } else {
    if (cross) {
      cross->sprite = pickupTex.empty() ? pickupReticle : pickupTex;
      cross->color = pickupReticleColor;
    }
    crosshairTextureState = true;
  }
}

void FPSPlayer::LateUpdate() {
  if (linked_) PlaceCrosshair();
}

void FPSPlayer::PlaceCrosshair() {
  SmoothMouseLook* look = MouseLookComponent.get();
  engine::Node* cam = mainCamera_.get();
  engine::Camera* camera = cam ? cam->GetComponent<engine::Camera>() : nullptr;
  engine::Vec2 pos{0.5f, 0.5f};
  if (camera && look && (look->dzAiming || raycastCrosshair) && !weapon.unarmed.Get()) {
    PlayerHit hit;
    if (PlayerPhysics::Raycast(scene(), cam->position(), AimDirection(), 100, rayMask, &hit)) {
      const engine::Vec3 v = camera->WorldToViewportPoint(hit.point);
      pos = {v.x, v.y};
    } else {
      engine::Node* pivotNode = WeaponPivotComponent ? &WeaponPivotComponent->node() : cam;
      const engine::Vec3 v = camera->WorldToViewportPoint(weapon.origin.Get() + pivotNode->forward() * 200.0f);
      pos = {v.x, v.y};
    }
  }
  camCrosshairPos = pos;
  // The widgets sit centre-anchored on a full-screen parent: the viewport
  // offset from the middle becomes an anchor shift.
  for (const auto& obj : {crosshairUiObj, hitmarkerUiObj}) {
    if (!obj) continue;
    if (auto* rt = obj->GetComponent<engine::RectTransform>()) {
      rt->anchorMin = pos;
      rt->anchorMax = pos;
    }
  }
  hitmarkerColor.a = 0.7f;
}

engine::Image* FPSPlayer::CrosshairImage() const {
  return crosshairUiObj ? crosshairUiObj->GetComponent<engine::Image>() : nullptr;
}

engine::Image* FPSPlayer::HitmarkerImage() const {
  return hitmarkerUiObj ? hitmarkerUiObj->GetComponent<engine::Image>() : nullptr;
}
