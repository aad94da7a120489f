// WeaponBehavior: resolving one ray or sweep hit into pushes, damage calls by
// physics layer and impact effects by surface tag.
#include <glm/geometric.hpp>

#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/LocationDamage.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "player/FPSPlayer.h"
#include "weapons/HitFeedback.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"
#include "weapons/WeaponEffects.h"

namespace {

bool AiEnabled(const AI* ai) { return ai && ai->enabled(); }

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
    case 13: DamageSoldier(target, directionArg); break;
    case 0:
    case 1: DamageWorldObject(target); break;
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

// A soldier's body and its hit zones each take the hit when their soldier
// still thinks; a corpse is only pushed.
void WeaponBehavior::DamageSoldier(engine::Node* target, const engine::Vec3& directionArg) {
  const engine::Vec3 from = origin;
  FPSPlayer* player = player_.get();
  CharacterDamage* body = target->GetComponent<CharacterDamage>();
  LocationDamage* zone = target->GetComponent<LocationDamage>();
  CharacterDamage* owner = body ? body : (zone ? zone->owner() : nullptr);
  const bool wasAlive = owner && !owner->dead();
  const int headshotsBefore = zone && zone->isHeadZone() ? (zone->headShotState ? 1 : 0) : 0;
  bool hitSomething = false;
  if (body && AiEnabled(target->GetComponent<AI>())) {
    body->ApplyDamage(damageAmt, directionArg, from, &node(), true, false, nullptr, 0);
    hitSomething = true;
  }
  if (zone && AiEnabled(zone->AIComponent.get())) {
    zone->ApplyDamage(damageAmt, directionArg, from, &node(), true, false);
    hitSomething = true;
  }
  if (!hitSomething) return;
  if (player) player->UpdateHitTime();
  const bool killed = wasAlive && owner && owner->dead();
  const bool headshot = killed && zone && zone->isHeadZone() && zone->headShotState && headshotsBefore == 0;
  if (HitFeedback* feedback = HitFeedback::Of(player)) feedback->Show(headshot ? HitFeedback::Kind::Headshot
                                                                      : killed ? HitFeedback::Kind::Kill
                                                                               : HitFeedback::Kind::Hit);
}

// World objects (breakables, explosives, mines, fruit) answer
// "ApplyDamage" with a number; anything else is just a wall.
void WeaponBehavior::DamageWorldObject(engine::Node* target) {
  if (!target->SendMessage("ApplyDamage", damageAmt)) return;
  if (player_) player_->UpdateHitTime();
  if (HitFeedback* feedback = HitFeedback::Of(player_.get())) feedback->Show(HitFeedback::Kind::Hit);
}
