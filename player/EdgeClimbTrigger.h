#pragma once
// A ledge the player can pull himself over: a box trigger along the edge.
// While the player's body is inside, every physics step adds an upward
// pull to the climb and holds the walker in its climbing mode; leaving it
// (over the edge or back down) switches its own box off, so it lifts once
// until an EdgeClimbTriggerActivate arms it again.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class BoxCollider;
}

class EdgeClimbTrigger : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(EdgeClimbTrigger)
 public:
  float upwardPullForce = 0.3f;         // upward velocity change per physics step, m/s
  engine::Ref<engine::Node> playerObj;  // found at start from the main camera

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};
