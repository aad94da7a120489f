#pragma once
// A mine: the mine itself (mesh, box collider, sound channel) and a child
// carrying a trigger sphere. Anyone stepping into the sphere (the player, a
// soldier, a loose body) sets it off: a beep, and after a short delay the
// blast, which deals its full damage to everything in reach with a clear
// line to the mine. A shot mine explodes at once and deals its damage a
// moment later. The same component sits on both objects; isRadiusCollider
// tells which is which.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/physics/Physics.h"

namespace engine {
class AudioSource;
class Collider;
}  // namespace engine
class WeaponEffects;

class MineExplosion : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(MineExplosion)
 public:
  enum class State { Armed, Triggered, Shot, Exploded };

  engine::Ref<WeaponEffects> WeaponEffectsComponent;
  float explosionDamage = 200;
  float damageDelay = 0.2f;
  float blastForce = 15;
  std::string explosionFX = "Sounds/Explosion";
  std::string beepFx = "Sounds/MineBeep";
  float radius = 0;
  bool isRadiusCollider = false;
  engine::LayerMask blastMask{(1u << 0) | (1u << 11) | (1u << 13)};
  engine::LayerMask initPosMask{1u << 0};
  engine::Ref<engine::Node> myTransform;
  bool audioPlayed = false;
  bool triggered = false;
  bool detonated = false;
  bool inPosition = false;
  engine::RaycastHit hit, hitInit;
  engine::Vec3 explodePos{0};

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;

  void ApplyDamage(float damage);
  engine::Sequence Detonate();
  engine::Sequence DetectDestroyed();
  void AlignToGround();

  State state() const { return state_; }
  static int explosions;
  int lastVictims() const { return lastVictims_; }

 private:
  MineExplosion* ParentMine() const;
  engine::Collider* TriggerSphere() const;
  void Blast();
  void DealDamage();
  bool ClearLine(engine::Collider& target);
  void SetState(State s);

  engine::Ref<engine::AudioSource> aSource_;
  std::vector<engine::Collider*> found_;
  std::vector<engine::RaycastHit> lineHits_;
  State state_ = State::Armed;
  int lastVictims_ = 0;
};
