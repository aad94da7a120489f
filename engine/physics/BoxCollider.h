#pragma once
// A box collider: `size` is the full edge length along each local axis.
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
  LONGSHOT_COMPONENT_TYPE(BoxCollider)
 public:
  Vec3 size{1};

  void Reflect(FieldVisitor& v) override;
  ShapeDesc MakeShape(const Vec3& scale) const override;
  ShapeFields CurrentShapeFields() const override;
};

}  // namespace engine
