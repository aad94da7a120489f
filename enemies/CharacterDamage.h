#pragma once
// A soldier's hit points and the entry point of every hit on it: from the
// player's weapons (through a hit zone or directly), from other soldiers and
// from blasts. A hit can turn the soldier on its attacker, a knife from its
// blind spot kills almost at once, and the hit that reaches 0 kills: onDie
// is raised once (the mission scene binds the HUD's kill counter to it), the
// soldier leaves the registry, its behaviour, legs and weapon stop, and it
// either collapses (a ragdoll when its body has one, else a plain fall) or
// is swapped for a prepared dead body (deadReplacement). The corpse is
// removed later by RemoveBody when removeBody is set.
#include <string>
#include <vector>

#include "contracts/DamageHit.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Ragdoll;
class RigidBody;
}  // namespace engine
class AI;
class RemoveBody;

class CharacterDamage : public engine::Component, public DamageReceiver {
  LONGSHOT_COMPONENT_TYPE(CharacterDamage)
 public:
  static constexpr float kReactionHealth = 0.65f;  // below this share of hit points a hit turns it on the attacker
  static constexpr float kBackstabFactor = 32;

  engine::EventList onDie;
  engine::Ref<AI> AIComponent;  // default: the one on this node
  engine::Ref<RemoveBody> RemoveBodyComponent;
  float hitPoints = 100;
  float initialHitPoints = 100;
  float attackForce = 2.75f;
  std::string gunItem;               // prefab of the dropped weapon pickup
  engine::Ref<engine::Node> gunObj;  // the weapon in the soldier's hands
  engine::Ref<engine::Node> gunInst;
  engine::Vec3 gunItemRotation{0, 180, 180};
  float gunStayTime = -1;
  std::string deadReplacement;  // prefab of the dead body swapped in at death
  engine::Ref<engine::Node> dead;
  std::string dieSound;
  bool notParent = false;
  bool removeBody = false;
  float bodyStayTime = 15;
  float sloMoDeathChance = 0;
  float sloMoDeathTime = 0.9f;
  bool sloMoBackstab = true;
  float sloMoBackstabTime = 0.9f;
  engine::Vec3 attackerPos2{0}, attackDir2{0};
  bool explosionCheck = false;
  bool ragdollActive = false;

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;

  // hitBody: the body part that was hit (null for a hit on no particular
  // part); bodyForce: the push handed on with it.
  void ApplyDamage(float damage, engine::Vec3 attackDir, engine::Vec3 attackerPos, engine::Node* attacker,
                   bool isPlayer, bool isExplosion, engine::Node* hitBody, float bodyForce);
  // A hit on the soldier as a whole, on no particular body part.
  void ReceiveHit(const DamageHit& hit) override {
    ApplyDamage(hit.damage, hit.attackDir, hit.attackerPos, hit.attacker, hit.isPlayer, hit.isExplosion, nullptr, 0);
  }
  bool isDead() const { return died_; }

 private:
  void DamageReaction(engine::Node* attacker, bool isPlayer);
  void Die(engine::Node* hitBody, bool isPlayer);
  void StopSoldier();
  engine::Node* SpawnPrefab(const char* field, const std::string& prefab);
  void DropWeapon();
  void ReplacementDeath();
  void RagdollDeath(engine::Ragdoll& ragdoll, engine::Node* hitBody);
  engine::Sequence DeathPush(engine::Ref<engine::Node> hitBody);
  void IgnoreCollisionsWith(engine::Node& other);
  void FallDeath(engine::Node* hitBody);
  engine::Sequence Fall(engine::Vec3 pushDir);
  void StartCorpseRemoval(RemoveBody* remover);

  bool died_ = false;
};
