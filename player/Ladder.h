#pragma once
// A ladder: a trigger volume in front of the rungs. While the player's body
// is inside, the walker climbs (its ladder mode: vertical speed from the
// look pitch, up and down with jump and crouch, gravity off, weapon
// lowered); leaving the volume, over the top or at the foot, ends it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class InputControl;
class FPSRigidBodyWalker;

class Ladder : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(Ladder)
 public:
  engine::Ref<engine::Node> playerObj;  // found at start from the main camera
  bool playClimbingAudio = true;        // false: climbing this ladder makes no step sounds
  engine::Ref<InputControl> InputComponent;

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void Release(FPSRigidBodyWalker& walker);
  // The walker this volume holds on the ladder, so a ladder switched off
  // with the player on it lets go instead of leaving him climbing in the air.
  engine::Ref<FPSRigidBodyWalker> climber_;
};
