#include "weapons/Grenade.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "contracts/DamageHit.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "player/FPSPlayer.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponEffects.h"
#include "weapons/WorldBlast.h"
#include "weapons/ZelObjectPool.h"

LONGSHOT_COMPONENT(Grenade);

int Grenade::explosions = 0;

void Grenade::Reflect(engine::FieldVisitor& v) {
  v.Field("radius", radius);
  v.Field("explosionDamage", explosionDamage);
  v.Field("explosionForce", explosionForce);
  v.Field("blastMask", blastMask);
  v.Field("sightMask", sightMask);
  v.Field("explosionSnd", explosionSnd);
  v.Field("poolIndex", poolIndex);
}

void Grenade::Awake() { found_.reserve(64); }

void Grenade::Arm(float fuse, engine::Node* thrower) {
  thrower_ = thrower;
  explodeAt_ = engine::Time().time + fuse;
  armed_ = true;
}

void Grenade::Update() {
  if (armed_ && engine::Time().time >= explodeAt_) Explode();
}

// The blast reaches what it can see: a line from just above the grenade to
// the target's centre that meets nothing of the world.
// The node that takes a blast for the whole body: the topmost receiver up
// the hierarchy (a soldier's root rather than one of its zones), so a
// blast is not multiplied by a head zone.
engine::Node* Grenade::VictimOf(engine::Node& part) {
  engine::Node* victim = nullptr;
  for (engine::Node* n = &part; n; n = n->parent())
    if (n->GetComponent<DamageReceiver>()) victim = n;
  return victim;
}

bool Grenade::InSight(const engine::Vec3& from, const engine::Vec3& to) const {
  return !engine::Physics::Linecast(from, to, sightMask.bits, engine::QueryTriggers::Ignore);
}

void Grenade::Explode() {
  armed_ = false;
  ++explosions;
  const engine::Vec3 centre = node().position() + engine::Vec3(0, 0.2f, 0);
  WorldBlast::Feel(centre);
  if (ZelObjectPool::instance) {
    if (!explosionSnd.empty()) ZelObjectPool::instance->PlayClipAt(explosionSnd, centre, 1, 1, 1, 5, 500);
  }
  PlayerWeapons* inv = nullptr;
  if (thrower_)
    if (auto* player = thrower_->GetComponent<FPSPlayer>(); player && player->weaponObj)
      inv = player->weaponObj->GetComponent<PlayerWeapons>();
  if (inv)
    if (auto* effects = inv->node().GetComponent<WeaponEffects>()) effects->ExplosionEffect(centre);

  engine::Physics::OverlapSphere(centre, radius, found_, blastMask.bits, engine::QueryTriggers::Ignore);
  // One soldier has several colliders, each able to take a hit: every
  // victim (the node that takes the hit for its whole body) is hurt once.
  engine::Node* hurt[64];
  int hurtCount = 0;
  lastVictims_ = 0;
  for (engine::Collider* c : found_) {
    engine::Node& n = c->node();
    const engine::Vec3 at = n.position();
    const float dist = glm::distance(centre, at);
    if (!InSight(centre, at)) continue;
    const engine::Vec3 dir = dist > 1e-4f ? (at - centre) / dist : engine::Vec3(0, 1, 0);
    if (engine::RigidBody* body = n.GetComponent<engine::RigidBody>(); body && !body->isKinematic)
      body->AddExplosionForce(explosionForce, centre, radius, 1, engine::ForceMode::Impulse);
    engine::Node* victim = VictimOf(n);
    if (!victim || hurtCount == 64 || std::find(hurt, hurt + hurtCount, victim) != hurt + hurtCount) continue;
    hurt[hurtCount++] = victim;
    DamageHit hit;
    hit.damage = explosionDamage * std::clamp(1 - dist / radius, 0.0f, 1.0f);
    hit.attackDir = dir;
    hit.attackerPos = centre;
    hit.attacker = thrower_.get();
    hit.isPlayer = thrower_ && thrower_->tag == "Player";
    hit.isExplosion = true;
    if (SendHit(*victim, hit)) ++lastVictims_;
  }
  if (ZelObjectPool::instance) ZelObjectPool::instance->RecyclePooledObj(poolIndex, &node());
  else node().SetActive(false);
}
