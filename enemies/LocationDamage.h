#pragma once
// A hit zone on one body part of a soldier: it scales the player's damage for
// that part and hands the hit to the soldier's CharacterDamage. A head zone
// (one with a headShot clip) counts the mission's headshots: the player's
// killing hit on it from closer than 15 m, not by an explosion, at most once.
// Slow motion and the headshot sound come with the enemies and audio modules.
#include <string>

#include "contracts/DamageHit.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}
class AI;
class CharacterDamage;

class LocationDamage : public engine::Component, public DamageReceiver {
  LONGSHOT_COMPONENT_TYPE(LocationDamage)
 public:
  static constexpr float kHeadshotRange = 15;

  // The owning soldier's behaviour; its node carries the CharacterDamage.
  engine::Ref<AI> AIComponent;
  float damageMultiplier = 1;  // on the player's damage only
  float damageForce = 2.75f;
  std::string headShot;        // clip name; set on head zones only
  bool headShotState = false;  // this zone has counted its headshot

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;

  void ApplyDamage(float damage, engine::Vec3 attackDir, engine::Vec3 attackerPos, engine::Node* attacker,
                   bool isPlayer, bool isExplosion);
  void ReceiveHit(const DamageHit& hit) override {
    ApplyDamage(hit.damage, hit.attackDir, hit.attackerPos, hit.attacker, hit.isPlayer, hit.isExplosion);
  }
  bool isHeadZone() const { return !headShot.empty(); }
  CharacterDamage* owner() const;
};
