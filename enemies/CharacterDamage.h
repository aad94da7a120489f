#pragma once
// A soldier's hit points and the entry point of every hit on it. For now the
// core only: hits lower the hit points and the hit that reaches 0 kills,
// raising onDie (the mission scene binds it to the HUD's kill counter) once
// and switching the soldier off. Ragdolls, corpses, weapon drops and the
// reaction to the attacker come with the enemies module.
#include "contracts/DamageHit.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {
class Node;
}

class CharacterDamage : public engine::Component, public DamageReceiver {
  LONGSHOT_COMPONENT_TYPE(CharacterDamage)
 public:
  float hitPoints = 100;
  engine::EventList onDie;

  void Reflect(engine::FieldVisitor& v) override;

  // hitBody: the body part that was hit (null for a hit on no particular
  // part); bodyForce: the push handed on to it.
  void ApplyDamage(float damage, engine::Vec3 attackDir, engine::Vec3 attackerPos, engine::Node* attacker,
                   bool isPlayer, bool isExplosion, engine::Node* hitBody, float bodyForce);
  // A hit on the soldier as a whole, on no particular body part.
  void ReceiveHit(const DamageHit& hit) override {
    ApplyDamage(hit.damage, hit.attackDir, hit.attackerPos, hit.attacker, hit.isPlayer, hit.isExplosion, nullptr, 0);
  }
  bool dead() const { return dead_; }

 private:
  void Die();
  bool dead_ = false;
};
