#pragma once
// A capsule collider standing along the node's Y axis; `height` is the full
// length including both caps (never less than the diameter). The player's
// body capsule changes its height every step while crouching; that resizes
// the shape in place.
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
  LONGSHOT_COMPONENT_TYPE(CapsuleCollider)
 public:
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // axis: only 1 (Y) is supported

  void Reflect(FieldVisitor& v) override;
  ShapeDesc MakeShape(const Vec3& scale) const override;
  ShapeFields CurrentShapeFields() const override;
};

}  // namespace engine
