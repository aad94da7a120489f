/*
 * Hits, healing, regeneration, hunger and thirst meet in p_.hitPoints, and the health text is
 * refreshed after a change. ApplyDamage lets TryBlock shrink the hit first, then drives the flash,
 * sound, camera kick and vibration. HealPlayer turns a negative amount into a hit unless it comes
 * from hunger or thirst, which take points directly. Less than one point left counts as dead, and
 * "Die" is then sent to the player's node. Die and RestartMap share the fade to the reload and the
 * stopping of the walker.
 */
#include "player/PlayerVitals.h"

#include <algorithm>
#include <vector>

#include "contracts/Vibration.h"
#include "engine/core/Random.h"
#include "engine/core/Rounding.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Text.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/HealthText.h"
#include "player/LevelLoadFade.h"
#include "player/PlayerSupport.h"

using namespace playersupport;

namespace {

void SetReadoutText(engine::Node* n, float value, const char* label) {
  if (!n) return;
  auto* t = n->GetComponent<engine::Text>();
  if (!t) return;
  t->text = std::string(label) + " : " + std::to_string(engine::RoundHalfEven(value));
}

}  // namespace

// One of the two needs, as references to the player's own fields.
struct PlayerVitals::Need {
  const char* label;
  bool use;
  // The reference members write through to the player even when the Need itself is const, so a
  // Need can be built for one call and dropped.
  float& points;
  float maxPoints;
  float interval;     // one point more every interval
  float& lastTime;    // of the last point
  float& lastHurtTime;
  float hurtInterval;  // when full, it hurts this often
  float hurtAmt;       // by this (negative) healing
  engine::Ref<engine::Node>& ui;
  engine::Ref<engine::Node>& shadow;
};

// The values match Need's fields by position. Several neighbours are floats, so a swapped pair
// could still compile; keep this order in step with the struct.
PlayerVitals::Need PlayerVitals::Hunger() {
  return {"Hunger",         p_.usePlayerHunger, p_.hungerPoints, p_.maxHungerPoints, p_.hungerInterval,
          p_.lastHungerTime, p_.lastStarveTime, p_.starveInterval, p_.starveDmgAmt,   p_.hungerUiObj,
          p_.hungerUiObjShadow};
}

PlayerVitals::Need PlayerVitals::Thirst() {
  return {"Thirst",          p_.usePlayerThirst,   p_.thirstPoints,      p_.maxThirstPoints, p_.thirstInterval,
          p_.lastThirstTime, p_.lastThirstDmgTime, p_.thirstDmgInterval, p_.thirstDmgAmt,    p_.thirstUiObj,
          p_.thirstUiObjShadow};
}

void PlayerVitals::SetUpReadouts() {
  for (const auto& obj : {p_.healthUiObj, p_.healthUiObjShadow}) {
    if (!obj) continue;
    if (auto* h = obj->GetComponent<HealthText>()) h->healthGui = p_.hitPoints;
  }
  if (p_.healthUiObj) {
    if (auto* t = p_.healthUiObj->GetComponent<engine::Text>()) t->color = engine::Color{1, 1, 1, 1};
  }
  // This only hides. With showHealth set, the readouts keep whatever active state they already
  // have.
  if (!p_.showHealth) {
    SetActive(p_.healthUiObj, false);
    SetActive(p_.healthUiObjShadow, false);
  }
  for (const Need& need : {Hunger(), Thirst()}) {
    SetReadoutText(need.ui.get(), need.points, need.label);
    SetReadoutText(need.shadow.get(), need.points, need.label);
    SetActive(need.ui, need.use);
    SetActive(need.shadow, need.use);
  }
}

// ---------------------------------------------------------------------------
// Damage

void PlayerVitals::ApplyDamage(float damage, engine::Node* attacker, bool isMeleeAttack) {
  // Half a point left is already dead. Returning here keeps later hits from replaying the feedback
  // or sending "Die" again.
  if (p_.hitPoints < 1) {
    if (!p_.showHpUnderZero) p_.hitPoints = 0;
    return;
  }
  CurrentWeaponView& weapon = p_.weapon;
  weapon.Rebind(p_.WeaponBehaviorComponent.get());
  // damage goes in by reference, so what follows works on the reduced hit: 40 against a
  // blockDefenseAmt of 0.75 becomes 10 for the health, the pain sound, the kick and the vibration.
  TryBlock(damage, attacker, isMeleeAttack);

  p_.timeLastDamaged = Now();
  if (!p_.invulnerable) p_.hitPoints -= damage;
  RefreshHealthReadouts();

  if (!p_.blockState) {
    p_.painFadeColor = p_.PainColor;
    // The random extra alpha goes on the copy in painFadeColor, so PainColor does not creep up
    // from hit to hit.
    p_.painFadeColor.a += engine::WorldRandom().Range(0.0f, 0.1f);
    p_.view().FlashPain(p_.painFadeColor);
  }
  PlayPainSound(damage);
  p_.view().KickCamera(damage);
  Vibration::Hit(damage);

  if (weapon.isBlockingWeapon()) {
    if (weapon.hitCancelsBlock.Get()) p_.zoomed = false;
    else p_.blockState = false;
  }
  if (p_.hitPoints < 1) p_.node().SendMessage("Die");
}

// Returns false and leaves damage alone unless the guard holds: a blocking weapon, raised, with an
// attacker in front of it. Damage without an attacker cannot be blocked.
bool PlayerVitals::TryBlock(float& damage, engine::Node* attacker, bool isMeleeAttack) {
  const CurrentWeaponView& weapon = p_.weapon;
  if (!attacker || !weapon.isBlockingWeapon() || weapon.blockDefenseAmt.Get() <= 0 || !p_.zoomed) return false;
  if (weapon.onlyBlockMelee.Get() && !isMeleeAttack) return false;
  // The guard does not count until fireRate seconds have passed since the weapon's last
  // shootStartTime, so a swing leaves the player open.
  if (Now() <= weapon.shootStartTime.Get() + weapon.fireRate.Get()) return false;
  engine::Node& self = p_.node();
  engine::Vec3 toAttacker = attacker->position() - self.position();
  // Normalizing a zero vector would give NaN, so an attacker at exactly the player's position is
  // not blocked.
  if (glm::length(toAttacker) <= 0) return false;
  toAttacker = glm::normalize(toAttacker);
  // The dot product of two directions is the cosine of the angle between them. A blockCoverage of
  // 0.5 therefore covers attackers less than 60 degrees off the facing, and a larger value narrows
  // the guard.
  p_.blockAngle = glm::dot(toAttacker, self.forward());
  if (p_.blockAngle <= weapon.blockCoverage.Get()) return false;

  p_.otherfx.PlayOnce(weapon.blockSound.Get(), 1);
  if (p_.blockParticles) {
    engine::Node* cam = p_.mainCamera();
    CameraControl* cc = p_.CameraControlComponent.get();
    const bool thirdPerson = cc && cc->thirdPersonActive;
    engine::Vec3 pos = self.position();
    if (cam && thirdPerson) {
      pos = self.position() + cam->forward() * p_.blockParticlesPos + self.up() * 0.5f;
    } else if (cam) {
      // In first person the particles start from the camera, pushed forward by the camera
      // control's two distances as well as their own offset.
      const float extra = cc ? cc->zoomDistance + cc->currentDistance : 0;
      pos = cam->position() + cam->forward() * (p_.blockParticlesPos + extra);
    }
    p_.blockParticles->SetPosition(pos);
    std::vector<engine::ParticleEmitter*> emitters;
    p_.blockParticles->GetComponentsInChildren(emitters, true);
    for (auto* e : emitters) e->Emit(engine::RoundHalfEven(e->emissionRate));
  }
  p_.blockState = true;
  damage *= 1 - weapon.blockDefenseAmt.Get();
  return true;
}

// The number shown is rounded but the colour goes by the exact points: 40.4 shows as 40 and is not
// yet yellow. Only the main text is recoloured, not its shadow.
void PlayerVitals::RefreshHealthReadouts() {
  const float shown = float(engine::RoundHalfEven(p_.hitPoints));
  for (const auto& obj : {p_.healthUiObj, p_.healthUiObjShadow}) {
    if (!obj) continue;
    if (auto* h = obj->GetComponent<HealthText>()) h->healthGui = shown;
  }
  if (!p_.healthUiObj) return;
  auto* h = p_.healthUiObj->GetComponent<HealthText>();
  auto* t = p_.healthUiObj->GetComponent<engine::Text>();
  if (!t) return;
  if (p_.hitPoints <= 25) t->color = kRed;
  else if (p_.hitPoints <= 40) t->color = kYellow;
  else if (h) t->color = h->textColor;
}

// gotHitTimer is the earliest time for the next pain sound, moved on 0.5 to 0.75 s only when one
// was played. The health is already reduced here, so a hit of 10 that takes 45 down to 35 plays
// painBig.
void PlayerVitals::PlayPainSound(float damage) {
  const float now = Now();
  bool played = false;
  FPSRigidBodyWalker* walker = p_.FPSWalkerComponent.get();
  if (walker && walker->holdingBreath) {
    if (now > p_.gotHitTimer && !p_.painDrown.empty()) {
      p_.otherfx.PlayOnce(p_.painDrown, 1);
      played = true;
    }
  } else if (!p_.blockState && now > p_.gotHitTimer && !p_.painBig.empty() && !p_.painLittle.empty()) {
    p_.otherfx.PlayOnce(damage > 30 || p_.hitPoints < 40 ? p_.painBig : p_.painLittle, 1);
    played = true;
  }
  if (played) p_.gotHitTimer = now + engine::WorldRandom().Range(0.5f, 0.75f);
}

// ---------------------------------------------------------------------------
// Healing and needs

void PlayerVitals::HealPlayer(float healAmt, bool isHungryThirsty) {
  if (p_.hitPoints < 1) return;
  // Healing stops at the maximum: 95 plus 10 with a maximum of 100 gives 100. The dead are not
  // healed, as the check above returns first.
  if (p_.hitPoints + healAmt > p_.maximumHitPoints) {
    p_.hitPoints = p_.maximumHitPoints;
  } else if (healAmt >= 0 || isHungryThirsty) {
    p_.hitPoints += healAmt;
  } else {
    // Other negative healing becomes a real hit, with its sign turned. It has no attacker, so
    // TryBlock refuses it and it lands in full.
    ApplyDamage(-healAmt, nullptr, false);
  }
  RefreshHealthReadouts();
}

// The rate is in points per second, spread over frames by deltaTime. Each new hit restarts the
// delay, since it moves timeLastDamaged.
void PlayerVitals::UpdateRegeneration() {
  if (p_.regenerateHealth && p_.hitPoints < p_.maxRegenHealth && Now() > p_.timeLastDamaged + p_.healthRegenDelay)
    HealPlayer(p_.healthRegenRate * engine::Time().deltaTime, false);
}

void PlayerVitals::UpdateHunger(float hungerAmt) { ChangeNeed(Hunger(), hungerAmt); }
void PlayerVitals::UpdateThirst(float thirstAmt) { ChangeNeed(Thirst(), thirstAmt); }

void PlayerVitals::ChangeNeed(const Need& need, float amount) {
  if (p_.hitPoints < 1) return;
  // The clamp lands exactly on maxPoints, which is what lets UpdateNeed test for a full need with
  // ==.
  need.points = std::clamp(need.points + amount, 0.0f, need.maxPoints);
  SetReadoutText(need.ui.get(), need.points, need.label);
  SetReadoutText(need.shadow.get(), need.points, need.label);
  if (need.ui)
    if (auto* t = need.ui->GetComponent<engine::Text>(); t && need.points > 65)
      t->color = need.points > 85 ? kRed : kYellow;
  // A change from outside, such as eating, also restarts the wait for the next point.
  need.lastTime = Now();
}

void PlayerVitals::UpdateHungerAndThirst() {
  const float now = Now();
  UpdateNeed(Hunger(), now);
  UpdateNeed(Thirst(), now);
}

void PlayerVitals::UpdateNeed(const Need& need, float now) {
  SetActive(need.ui, need.use);
  SetActive(need.shadow, need.use);
  if (!need.use) return;
  if (now > need.lastTime + need.interval) ChangeNeed(need, 1);
  // A full need hurts at most once every hurtInterval. The flash and "Die" are sent from here
  // because HealPlayer, told the cause is hunger or thirst, bypasses ApplyDamage. Setting
  // timeLastDamaged holds back regeneration too.
  if (need.points == need.maxPoints && now > need.lastHurtTime + need.hurtInterval && p_.hitPoints > 0) {
    HealPlayer(need.hurtAmt, true);
    p_.view().FlashPain(p_.PainColor);
    if (p_.hitPoints < 1) p_.node().SendMessage("Die");
    p_.timeLastDamaged = now;
    need.lastHurtTime = now;
  }
}

// ---------------------------------------------------------------------------
// Death and restart

void PlayerVitals::Die() {
  p_.bulletTimeActive = false;
  FPSRigidBodyWalker* walker = p_.FPSWalkerComponent.get();
  p_.otherfx.PlayOnce(walker && walker->drowning ? p_.dieDrown : p_.die, 1);
  FadeOutAndStop();
}

void PlayerVitals::RestartMap() {
  // A restart can come during slow motion or a pause, so time returns to normal speed before the
  // fade is started.
  engine::Time().timeScale = 1;
  FadeOutAndStop();
  p_.restarting = true;
  p_.weapon.Rebind(p_.WeaponBehaviorComponent.get());
  p_.weapon.shooting.Set(false);
}

void PlayerVitals::FadeOutAndStop() {
  if (p_.levelLoadFadeObj) {
    if (auto* fade = p_.levelLoadFadeObj->GetComponent<LevelLoadFade>()) {
      // Sequences already running on the fade are stopped first so that they do not compete with
      // the new one.
      fade->StopAllSequences();
      fade->FadeAndLoadLevel(kBlack, 1.2f, false);
    }
  }
  if (FPSRigidBodyWalker* walker = p_.FPSWalkerComponent.get()) {
    walker->inputX = 0;
    walker->inputY = 0;
    walker->cancelSprint = true;
  }
}
