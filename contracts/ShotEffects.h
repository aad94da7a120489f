#pragma once
// The shared tracer and impact effects of shots, as soldiers use them. The
// player's weapon effects implement it; PlayerPresence::shotEffects() finds
// them. Soldiers call nothing when there are none.
#include "engine/core/Math.h"

namespace engine {
class Collider;
}

namespace contracts {

class ShotEffects {
 public:
  virtual ~ShotEffects() = default;
  virtual void BulletTracers(const engine::Vec3& direction, const engine::Vec3& position, float tracerDist,
                             float tracerDistSwim, bool isPlayer) = 0;
  virtual void ImpactEffects(engine::Collider* hitcol, const engine::Vec3& hitPoint, bool NpcAttack, bool meleeAttack,
                             const engine::Vec3& rayNormal) = 0;
};

}  // namespace contracts
