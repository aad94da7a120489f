#pragma once
// A barrel or crate that blows up when its hit points run out: after a short
// delay the blast effect and sound, damage falling off with distance to
// everything in reach that nothing shelters, and a push on loose bodies.
// Other explosives caught in the blast go off in turn, each after its own
// delay. A scene object is destroyed once its sound ends; a pooled one is
// reset and goes back to the pool.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/physics/Physics.h"

namespace engine {
class AudioSource;
class Collider;
class RigidBody;
}  // namespace engine
class WeaponEffects;

class ExplosiveObject : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(ExplosiveObject)
 public:
  enum class State { Intact, Detonated, Exploded };

  engine::Ref<WeaponEffects> WeaponEffectsComponent;
  float hitPoints = 100;
  float initialHitPoints = 100;
  float explosionDamage = 200;
  float damageDelay = 0.2f;
  float explosionDamageAmt = 0;
  float blastForce = 15;
  float radius = 7;
  engine::LayerMask blastMask{(1u << 0) | (1u << 11) | (1u << 13)};
  engine::LayerMask obstructionMask{1u << 0};  // kept for content; the sight test uses the default layers
  engine::Ref<engine::Node> myTransform;
  bool detonated = false;
  bool audioPlayed = false;
  int objectPoolIndex = 0;
  engine::Ref<engine::AudioSource> aSource;
  engine::Ref<engine::Collider> hitCollider;
  engine::Ref<engine::RigidBody> hitRigidbody;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  void ApplyDamage(float damage);
  engine::Sequence Detonate();
  engine::Sequence DetectDestroyed();
  void ResetExplosiveObject();

  State state() const { return state_; }
  // Blasts of every explosive since start, and what the last one damaged.
  static int explosions;
  int lastVictims() const { return lastVictims_; }

 private:
  void Blast();
  bool Unsheltered(engine::Collider& target);
  void SetState(State s);

  std::vector<engine::Collider*> found_;
  std::vector<engine::RaycastHit> rayHits_;
  State state_ = State::Intact;
  int lastVictims_ = 0;
};
