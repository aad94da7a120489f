/*
 * Adds a size to the base collider and turns it into a scaled box shape.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(BoxCollider);

void BoxCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v.Field("size", size);
}

ShapeDesc BoxCollider::MakeShape(const Vec3& scale) const {
  // The abs keeps half extents positive under a mirroring scale: 2 scaled by -3 gives 3.
  return ShapeDesc::Box(glm::abs(size * scale) * 0.5f, center * scale);
}

ShapeFields BoxCollider::CurrentShapeFields() const {
  ShapeFields f;
  f.center = center;
  f.size = size;
  return f;
}

}  // namespace engine
