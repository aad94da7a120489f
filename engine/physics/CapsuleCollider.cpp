/*
 * Builds the scaled capsule shape from radius, height and centre, and lists those fields for the
 * visitor and for the scene's per-step comparison.
 */
#include "engine/physics/CapsuleCollider.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

LONGSHOT_COMPONENT(CapsuleCollider);

void CapsuleCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v.Field("radius", radius);
  v.Field("height", height);
  v.Field("direction", direction);
}

ShapeDesc CapsuleCollider::MakeShape(const Vec3& scale) const {
  if (direction != 1) {
    Log::Warning("<color=red>CapsuleCollider:</color> on " + node().Path() +
                 " only direction 1 (Y) is supported; using Y");
    // Resetting the field keeps the warning from repeating each time a shape is made.
    const_cast<CapsuleCollider*>(this)->direction = 1;
  }
  Vec3 s = glm::abs(scale);
  float r = std::abs(radius) * std::max(s.x, s.z);
  // With radius 0.5, height 2 and scale (2, 1, 1), r is 1 and h is 2, so the caps meet with no
  // cylinder between.
  float h = std::max(std::abs(height) * s.y, 2 * r);
  return ShapeDesc::Capsule(r, h, center * scale);
}

ShapeFields CapsuleCollider::CurrentShapeFields() const {
  ShapeFields f;
  f.center = center;
  f.radius = radius;
  f.height = height;
  f.direction = direction;
  return f;
}

}  // namespace engine
