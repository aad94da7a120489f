#include "enemies/CharacterDamage.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

LONGSHOT_COMPONENT(CharacterDamage);

void CharacterDamage::Reflect(engine::FieldVisitor& v) {
  v.Field("hitPoints", hitPoints);
  v.Field("onDie", onDie);
}

void CharacterDamage::ApplyDamage(float damage, engine::Vec3 attackDir, engine::Vec3 attackerPos,
                                  engine::Node* attacker, bool isPlayer, bool isExplosion, engine::Node* hitBody,
                                  float bodyForce) {
  // A corpse's hit zones can still be struck by a shot in flight; it dies once.
  if (dead_) return;
  hitPoints -= damage;
  if (hitPoints <= 0) Die();
}

void CharacterDamage::Die() {
  dead_ = true;
  onDie.Invoke(&node());
  node().SetActive(false);
}
