/*
 * Describes a sphere to the physics code, scaled by its node.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(SphereCollider);

void SphereCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v.Field("radius", radius);
}

ShapeDesc SphereCollider::MakeShape(const Vec3& scale) const {
  Vec3 s = glm::abs(scale);
  // Radius 0.5 under scale (1, -3, 2) gives 1.5; the centre keeps the sign, so a mirrored axis
  // flips its offset.
  return ShapeDesc::Sphere(std::abs(radius) * std::max({s.x, s.y, s.z}), center * scale);
}

ShapeFields SphereCollider::CurrentShapeFields() const {
  ShapeFields f;
  f.center = center;
  f.radius = radius;
  return f;
}

}  // namespace engine
