/*
 * Fires a soldier's weapon in bursts of instant-hit rays. A call to Fire starts a burst with one
 * shot; Update then keeps calling Fire until the shot count is reached, doneShooting is set or the
 * target is no longer valid. Each shot picks an aim point, casts a ray and damages the first thing
 * struck that is not the shooter. shootStartTime is shared: it spaces the shots and also times the
 * muzzle flash in LateUpdate.
 */
#include "enemies/NPCAttack.h"

#include <glm/geometric.hpp>

#include "contracts/DamageHit.h"
#include "contracts/PhysicsLayers.h"
#include "contracts/PlayerPresence.h"
#include "contracts/ShotEffects.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/LocationDamage.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

LONGSHOT_COMPONENT(NPCAttack);

namespace {
constexpr int kPlayerLayer = PhysicsLayers::kPlayerBody;
constexpr int kLeanLayer = PhysicsLayers::kPlayerLean;
constexpr int kNpcLayer = PhysicsLayers::kSoldiers;
constexpr int kWorldLayer = PhysicsLayers::kWorld;
}  // namespace

void NPCAttack::Reflect(engine::FieldVisitor& v) {
  v.Field("inaccuracy", inaccuracy);
  v.Field("fireRate", fireRate);
  v.Field("burstShots", burstShots);
  v.Field("randomShots", randomShots);
  v.Field("force", force);
  v.Field("damage", damage);
  v.Field("isMeleeAttack", isMeleeAttack);
  v.Field("muzzleFlash", muzzleFlash);
  v.Field("firesnd", firesnd);
  v.Field("fireFxRandPitch", fireFxRandPitch);
  v.Field("damageAmt", damageAmt);
  v.Field("doneShooting", doneShooting);
  v.Field("shotsFired", shotsFired);
  v.Field("shotsTotal", shotsTotal);
  v.Field("shootStartTime", shootStartTime);
  v.Field("targetPos", targetPos);
  v.Field("hitObject", hitObject);
}

void NPCAttack::Awake() {
  auto* s = node().AddComponent<engine::AudioSource>();
  s->playOnAwake = false;
  s->spatialBlend = 1;
  s->minDistance = 2;
  s->maxDistance = 150;
  aSource_ = s;
  hits.reserve(16);
}

void NPCAttack::OnEnable() {
  ai_ = node().GetComponent<AI>();
  // Puts the last shot two intervals before time zero, so the weapon is ready at once and no flash
  // is due.
  shootStartTime = -2 * fireRate;
}

void NPCAttack::HideMuzzleFlash() {
  if (engine::Node* f = muzzleFlash.get()) f->SetActive(false);
}

// While shooting is set, a call only checks the interval and returns, even when it clears the
// flag; the shot needs a further call. The time is stamped after FireOneShot, so it stands even if
// enabling the component there runs OnEnable, which would set it back.
void NPCAttack::Fire() {
  const float now = float(engine::Time().time);
  if (shooting) {
    if (now > shootStartTime + fireRate) shooting = false;
    return;
  }
  FireOneShot();
  shootStartTime = now;
  shooting = true;
  doneShooting = false;
}

void NPCAttack::Update() {
  const float now = float(engine::Time().time);
  // Cleared before Fire is called, so that the shot falls in this same frame. With fireRate 0.097
  // at 60 frames per second, the sixth frame, at 0.1 s, is the first late enough.
  if (now > shootStartTime + fireRate) shooting = false;
  AI* ai = ai_.get();
  // With burstShots 0 and no extra shots, a count of 1 already ends the burst, so one call to Fire
  // gives one shot.
  const bool burstOver = doneShooting || shotsFired >= burstShots + randShotsAmt;
  if (burstOver || !ai || !ai->TargetIsValid()) {
    shotsFired = 0;
    doneShooting = true;
    randBurstState = false;
    return;
  }
  Fire();
  if (!randBurstState) {
    // With burstShots 3 and randomShots 4 the extra is 0 to 3, giving bursts of 3 to 6 shots.
    // randBurstState holds the roll until the burst ends.
    randShotsAmt = randomShots > 1 ? engine::WorldRandom().Range(0, randomShots) : 0;
    randBurstState = true;
  }
}

void NPCAttack::LateUpdate() {
  engine::Node* flash = muzzleFlash.get();
  if (!flash) return;
  const float now = float(engine::Time().time);
  // The flash lasts a third of the interval, about 0.032 s at fireRate 0.097. mFlashState, set by
  // each shot, switches it on once.
  if (now - shootStartTime < 0.33f * fireRate) {
    if (mFlashState) {
      flash->SetActive(true);
      mFlashState = false;
    }
  } else if (!mFlashState) {
    flash->SetActive(false);
  }
}

// Returns the last seen position unchanged within 2.5 m; farther away, each axis shifts by up to
// inaccuracy. targetEyeHeight is left out for a crouched or prone player, and for a soldier, whose
// eye height FindClosestTarget has already put into the position.
engine::Vec3 NPCAttack::AimPoint(AI& ai) {
  const engine::Vec3 L = ai.lastVisibleTargetPosition;
  if (glm::distance(node().position(), L) <= 2.5f) return L;
  engine::Random& random = engine::WorldRandom();
  const engine::Vec3 spread(random.Range(-inaccuracy, inaccuracy), random.Range(-inaccuracy, inaccuracy),
                            random.Range(-inaccuracy, inaccuracy));
  contracts::PlayerPresence* player = ai.player();
  const bool npcTarget = ai.TargetAIComponent.get() != nullptr;
  if (npcTarget || (player && (player->crouched() || player->prone()))) return L + spread;
  const engine::Node* body = player ? player->body() : nullptr;
  const engine::Vec3 up = body ? body->up() : engine::Vec3(0, 1, 0);
  return L + spread + up * ai.targetEyeHeight;
}

void NPCAttack::FireOneShot() {
  AI* ai = ai_.get();
  if (!ai) return;
  targetPos = AimPoint(*ai);
  rayOrigin = node().position() + engine::Vec3(0, 1, 0) * ai->eyeHeight;
  const engine::Vec3 toAim = targetPos - rayOrigin;
  const float length = glm::length(toAim);
  targetDir = length > 1e-6f ? toAim / length : node().forward();
  contracts::PlayerPresence* player = ai->player();
  contracts::ShotEffects* effects = player ? player->shotEffects() : nullptr;
  if (engine::Node* flash = muzzleFlash.get(); flash && effects)
    effects->BulletTracers(targetDir, flash->position(), -3, 0, false);

  // The ray ends at the aim point, so nothing beyond it is struck. The loop stops at the first
  // usable entry, which relies on hits being ordered nearest first.
  engine::Physics::RaycastAll(rayOrigin, targetDir, length, hits, ai->searchMask.bits, engine::QueryTriggers::Ignore);
  hitObject = false;
  for (const engine::RaycastHit& h : hits) {
    if (!h.node || h.node == &node() || h.node->IsDescendantOf(&node())) continue;
    hitObject = true;
    if (h.rigidbody) {
      const float step = engine::Time().fixedDeltaTime;
      // Dividing by the step keeps force times step constant: force 20 at a step of 0.02 s gives
      // 10, and 10 * 0.02 is 0.2, the same as at any other step.
      h.rigidbody->AddForceAtPosition(force * targetDir / (step * 100), h.point);
    }
    if (h.node->layer != kPlayerLayer && h.node->layer != kLeanLayer && effects)
      effects->ImpactEffects(h.collider, h.point, true, isMeleeAttack, h.normal);
    damageAmt = engine::WorldRandom().Range(damage, 2 * damage);
    DamageStruck(h);
    break;
  }
  PlayShotSound();
  mFlashState = true;
  ++shotsFired;
  ++shotsTotal;
  // Update carries the burst on, so the component has to be enabled even if Fire was called while
  // it was off.
  SetEnabled(true);
}

void NPCAttack::DamageStruck(const engine::RaycastHit& struck) {
  engine::Node& n = *struck.node;
  AI* ai = ai_.get();
  if (n.layer == kPlayerLayer || n.layer == kLeanLayer) {
    contracts::PlayerPresence* player = ai ? ai->player() : nullptr;
    engine::Node* body = player ? player->body() : nullptr;
    if (!body) return;
    DamageHit hit;
    hit.damage = damageAmt;
    hit.attackDir = targetDir;
    hit.attackerPos = node().position();
    // The lean collider passes the hit on to the body without an attacker.
    if (n.layer == kPlayerLayer && &n == body) {
      hit.attacker = &node();
      hit.isMeleeAttack = isMeleeAttack;
      SendHit(*body, hit);
    } else if (n.layer == kLeanLayer) {
      SendHit(*body, hit);
    }
  } else if (n.layer == kNpcLayer) {
    const engine::Vec3 from = node().position();
    if (auto* character = n.GetComponent<CharacterDamage>())
      character->ApplyDamage(damageAmt, engine::Vec3(0), from, &node(), false, false, nullptr, 0);
    // isPlayer is false, so the zone passes the roll on without its damageMultiplier.
    if (auto* zone = n.GetComponent<LocationDamage>())
      zone->ApplyDamage(damageAmt, engine::Vec3(0), from, &node(), false, false);
  } else if (n.layer == kWorldLayer) {
    n.SendMessage("ApplyDamage", damageAmt);
  }
}

void NPCAttack::PlayShotSound() {
  engine::AudioSource* s = aSource_.get();
  if (!s || firesnd.empty()) return;
  s->pitch = engine::WorldRandom().Range(fireFxRandPitch, 1.0f);
  // Dividing by the source's volume cancels it out: at volume 0.5 the scale is 1.6, and the
  // product stays 0.8. The test avoids a division by zero.
  if (s->volume > 0) s->PlayOneShot(firesnd, 0.8f / s->volume);
}
