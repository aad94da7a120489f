#pragma once
// Removes a corpse after bodyStayTime seconds, counted from when it was first
// enabled (at death). An object attached as GunPickup stays in the world.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

class RemoveBody : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(RemoveBody)
 public:
  float startTime = -1;  // -1 until first enabled
  float bodyStayTime = 15;
  engine::Ref<engine::Node> GunPickup;

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void FixedUpdate() override;
};
