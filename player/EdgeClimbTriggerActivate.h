#pragma once
// Arms a ledge again: anything entering this trigger switches the ledge
// volume's box back on (it switched itself off after lifting the player).
// Placed where the player comes back to the foot of the ledge.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class BoxCollider;
}

class EdgeClimbTriggerActivate : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(EdgeClimbTriggerActivate)
 public:
  engine::Ref<engine::BoxCollider> triggerToActivate;

  void Reflect(engine::FieldVisitor& v) override;
  void OnTriggerEnter(engine::Collider& other) override;
};
