/*
 * Ties a collider to its scene's physics: enabling registers it with the PhysicsScene, while
 * disabling and destroying remove it through the system_ pointer. It also supplies the reflected
 * fields and the defaults that derived shapes build on.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

const std::vector<const char*>& FrictionCombineNames() {
  static const std::vector<const char*> names{"Average", "Minimum", "Multiply", "Maximum"};
  return names;
}

void Collider::Reflect(FieldVisitor& v) {
  Component::Reflect(v);
  v.Field("isTrigger", isTrigger);
  v.Field("center", center);
  v.Visit("material", StructSlot{[this](FieldVisitor& m) {
            m.Field("friction", material.friction);
            m.Field("bounciness", material.bounciness);
            m.Enum("frictionCombine", material.frictionCombine, FrictionCombineNames());
            m.Enum("bounceCombine", material.bounceCombine, FrictionCombineNames());
          }});
}

void Collider::OnEnable() { PhysicsScene::Of(scene()).AddCollider(*this); }

void Collider::OnDisable() {
  // A null system_ means there is nothing to remove from. The flag tells disabling (false) from
  // destroying (true).
  if (system_) system_->RemoveCollider(*this, false);
}

void Collider::OnDestroy() {
  if (system_) system_->RemoveCollider(*this, true);
}

ShapeFields Collider::CurrentShapeFields() const {
  ShapeFields f;
  f.center = center;
  f.opaque = true;
  return f;
}

bool Collider::GetBounds(Vec3& min, Vec3& max) const {
  // Without a system the && stops first, leaving min and max unwritten.
  return system_ && system_->world().GetBounds(body_, min, max);
}

}  // namespace engine
