#pragma once
// A body of water: a trigger volume (layer 18) whose top face is the
// surface. While the player's capsule is inside it switches the walker's
// water mode on: wading (inWater) once the feet are wet, swimming once the
// water reaches the chest, holding breath once the eye is under.
#include "engine/core/Component.h"

class FPSRigidBodyWalker;

class WaterZone : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(WaterZone)
 public:
  float swimDepth = 1.1f;  // water depth at the body origin's foot at which wading turns to swimming

  void Reflect(engine::FieldVisitor& v) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  FPSRigidBodyWalker* WalkerOf(engine::Collider& other) const;
  float Surface() const;
};
