#pragma once
// A sphere collider. A non-uniform node scale uses its largest axis.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
  LONGSHOT_COMPONENT_TYPE(SphereCollider)
 public:
  float radius = 0.5f;

  void Reflect(FieldVisitor& v) override;
  ShapeDesc MakeShape(const Vec3& scale) const override;
  ShapeFields CurrentShapeFields() const override;
};

}  // namespace engine
