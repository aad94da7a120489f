#pragma once
// The player's vitals. For now only what the mission HUD and the damage
// senders need: hit points and the damage entry. Movement, death effects and
// the links to the other player components come with the player module.
#include "engine/core/Component.h"

namespace engine {
class Node;
}

class FPSPlayer : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(FPSPlayer)
 public:
  float hitPoints = 100;
  float maximumHitPoints = 100;
  // Set while the mission restarts after death; input is ignored meanwhile.
  bool restarting = false;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;

  // Lowers hitPoints, never below 0; a dead player takes no more hits.
  void ApplyDamage(float damage, engine::Node* attacker, bool isMeleeAttack);
  bool dead() const { return hitPoints <= 0; }
};
