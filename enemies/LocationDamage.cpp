/*
 * Turns a hit on one body part into damage on the soldier that owns it. ApplyDamage finds the
 * owner's CharacterDamage through the AI reference and then splits: hits not made by the player
 * pass on unscaled and end there, while the player's are multiplied and afterwards tested for a
 * headshot. That test compares the owner's state before and after the damage call, so the order of
 * the steps matters.
 */
#include "enemies/LocationDamage.h"

#include <glm/geometric.hpp>

#include "enemies/AI.h"
#include "contracts/HeadshotTally.h"
#include "enemies/CharacterDamage.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

LONGSHOT_COMPONENT(LocationDamage);

void LocationDamage::Reflect(engine::FieldVisitor& v) {
  v.Field("AIComponent", AIComponent);
  v.Field("damageMultiplier", damageMultiplier);
  v.Field("damageForce", damageForce);
  v.Field("headShot", headShot);
  v.Field("headShotState", headShotState);
}

void LocationDamage::OnEnable() { headShotState = false; }

// Null when the AI reference is empty or the AI's node carries no CharacterDamage; ApplyDamage
// logs an error and drops the hit in both cases.
CharacterDamage* LocationDamage::owner() const {
  AI* ai = AIComponent.get();
  return ai ? ai->node().GetComponent<CharacterDamage>() : nullptr;
}

void LocationDamage::ApplyDamage(float damage, engine::Vec3 attackDir, engine::Vec3 attackerPos,
                                 engine::Node* attacker, bool isPlayer, bool isExplosion) {
  CharacterDamage* character = owner();
  if (!character) {
    engine::Log::Error(
        "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI script component, "
        "please set reference in inspector.");
    return;
  }
  if (!isPlayer) {
    character->ApplyDamage(damage, attackDir, attackerPos, attacker, false, isExplosion, &node(), damageForce);
    return;
  }
  // Read before the hit, because the call below may kill.
  const bool wasAlive = !character->isDead();
  // Damage 20 on a zone with multiplier 3 arrives as 60.
  character->ApplyDamage(damage * damageMultiplier, attackDir, attackerPos, attacker, true, isExplosion, &node(),
                         damageForce);
  // The death event has already run inside the call above; the headshot is
  // counted after it. Only the hit that killed counts, so a stray shot into
  // a corpse's head is not a headshot.
  const bool killedNow = wasAlive && character->hitPoints <= 0;
  if (isHeadZone() && !headShotState && killedNow && !isExplosion &&
      glm::distance(node().position(), attackerPos) < kHeadshotRange) {
    headShotState = true;
    HeadshotTally::CountHeadshot();
  }
}
