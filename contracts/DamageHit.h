#pragma once
// The damage call a hit sends. Shots, blasts, melee and falls on either side
// hand a DamageHit to whatever on the struck node can take one (the player,
// a soldier, one of its body parts, a breakable prop), so the sender needs
// no knowledge of the receiver's folder. Nothing is returned to the sender.
#include "engine/core/Math.h"

namespace engine {
class Node;
}

struct DamageHit {
  float damage = 0;
  engine::Vec3 attackDir{0, 0, 0};
  engine::Vec3 attackerPos{0, 0, 0};
  engine::Node* attacker = nullptr;
  bool isPlayer = false;       // the player's weapon sent it
  bool isExplosion = false;
  bool isMeleeAttack = false;
};

class DamageReceiver {
 public:
  virtual void ReceiveHit(const DamageHit& hit) = 0;

 protected:
  ~DamageReceiver() = default;
};

// Hands the hit to the first receiver on `target`; false when it has none.
bool SendHit(engine::Node& target, const DamageHit& hit);
