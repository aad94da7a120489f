#pragma once
// A thrown, fused projectile from the pool. When the fuse burns down it
// explodes: the blast effect, a sound, and damage falling off with distance
// to every soldier, the player and every rigid body within the radius that
// the blast can see (a wall between shelters). Then it goes back to the pool.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}

class Grenade : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(Grenade)
 public:
  float radius = 8;
  float explosionDamage = 200;  // at the centre; none at the radius
  float explosionForce = 15;
  engine::LayerMask blastMask{(1u << 0) | (1u << 1) | (1u << 11) | (1u << 13)};
  engine::LayerMask sightMask{1u << 0};  // what shelters from the blast
  std::string explosionSnd;
  int poolIndex = 0;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Arm(float fuse, engine::Node* thrower);
  void Update() override;
  void Explode();

  // Targets damaged by the last blast (soldiers and the player).
  int lastVictims() const { return lastVictims_; }
  static int explosions;

 private:
  bool InSight(const engine::Vec3& from, const engine::Vec3& to) const;
  static engine::Node* VictimOf(engine::Node& part);
  std::vector<engine::Collider*> found_;
  engine::Ref<engine::Node> thrower_;
  double explodeAt_ = 0;
  bool armed_ = false;
  int lastVictims_ = 0;
};
