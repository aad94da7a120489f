// WeaponBehavior: resolving one ray or sweep hit into pushes, damage calls by
// physics layer and impact effects by surface tag.
#include <glm/geometric.hpp>

#include "contracts/DamageHit.h"
#include "contracts/HeadshotTally.h"
#include "contracts/PhysicsLayers.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "player/FPSPlayer.h"
#include "weapons/BreakableObject.h"
#include "weapons/HitFeedback.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"
#include "weapons/WeaponEffects.h"

namespace {

// The soldier a body part belongs to: the nearest node up the hierarchy
// whose behaviour ("AI") is on it. A soldier whose behaviour is off is a
// corpse: it is pushed, not hurt.
engine::Component* SoldierBrain(engine::Node* part) {
  for (engine::Node* n = part; n; n = n->parent())
    if (engine::Component* ai = n->GetComponentByTypeName("AI")) return ai;
  return nullptr;
}

}  // namespace

void WeaponBehavior::HitObject(const engine::RaycastHit& hit, const engine::Vec3& directionArg, bool isSecondCast) {
  engine::Node* target = hit.node;
  if (!target) return;
  if (engine::RigidBody* body = hit.rigidbody; body && body->useGravity && !body->isKinematic) {
    const float step = engine::Time().fixedDeltaTime;
    body->AddForceAtPosition(directionArg * (float(force) / (step * 100)), hit.point);
  }
  damageAmt = offhandMelee_ ? offhandMeleeDamage : float(damage);
  switch (target->layer) {
    case PhysicsLayers::kSoldiers: DamageSoldier(target, directionArg); break;
    case PhysicsLayers::kWorld:
    case PhysicsLayers::kBreakable:
      // A crate this shot breaks throws its pieces on along the shot.
      if (auto* breakable = target->GetComponent<BreakableObject>()) breakable->NoteShot(hit.point, directionArg);
      DamageWorldObject(target);
      break;
    default: break;
  }
  if (isSecondCast || !effects_) return;
  const bool melee = meleeSwingDelay != 0 || offhandMelee_;
  engine::Node* cam = cameraNode();
  if (target->tag == "Flesh") {
    ++hitCount;
    if (hitCount <= 3) {
      const engine::Vec3 back = cam ? cam->forward() * 0.2f : engine::Vec3(0);
      effects_->ImpactEffects(hit.collider, hit.point - back, false, melee, hit.normal);
    }
  } else {
    effects_->ImpactEffects(hit.collider, hit.point, false, melee, hit.normal);
    if (hit.collider && !hit.collider->isTrigger) effects_->BulletMarks(hit, melee);
  }
}

// A soldier's body and its hit zones each take the hit while their soldier
// still thinks. Whether it killed shows in the soldier switching off, a
// headshot in the mission's tally.
void WeaponBehavior::DamageSoldier(engine::Node* target, const engine::Vec3& directionArg) {
  engine::Component* brain = SoldierBrain(target);
  if (!brain || !brain->enabled() || !brain->node().activeInHierarchy()) return;
  const int headshotsBefore = HeadshotTally::headshotsCounter;
  DamageHit hit;
  hit.damage = damageAmt;
  hit.attackDir = directionArg;
  hit.attackerPos = origin;
  hit.attacker = &node();
  hit.isPlayer = true;
  hit.isMeleeAttack = meleeSwingDelay != 0 || offhandMelee_;
  if (!SendHit(*target, hit)) return;
  FPSPlayer* player = player_.get();
  if (player) player->UpdateHitTime();
  const bool killed = !brain->node().activeInHierarchy() || !brain->enabled();
  const bool headshot = HeadshotTally::headshotsCounter > headshotsBefore;
  if (HitFeedback* feedback = HitFeedback::Of(player))
    feedback->Show(headshot ? HitFeedback::Kind::Headshot : killed ? HitFeedback::Kind::Kill : HitFeedback::Kind::Hit);
}

// World objects (breakables, explosives, mines, fruit) answer
// "ApplyDamage" with a number; anything else is just a wall.
void WeaponBehavior::DamageWorldObject(engine::Node* target) {
  if (!target->SendMessage("ApplyDamage", damageAmt)) return;
  if (player_) player_->UpdateHitTime();
  if (HitFeedback* feedback = HitFeedback::Of(player_.get())) feedback->Show(HitFeedback::Kind::Hit);
}
