#pragma once
// Base of the collider components. A collider on an active node has a body
// in its scene's physics world: static when no RigidBody sits on its node or
// an ancestor; otherwise it is that rigid body's shape (on the rigid body's
// own node) or a kinematic part that follows it (on a child node).
//
// Fields may be written at any time, by game code or the console; the scene
// hands changes to the body before the next physics step. The node's layer,
// position, rotation and scale are followed the same way.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsScene;
class RigidBody;

// The fields a collider's shape is made from, as written. The scene compares
// them each step, which is cheaper than making the shape: only when they or
// the node's scale change is the shape made again and handed to the body.
struct ShapeFields {
  Vec3 center{0};
  Vec3 size{0};
  float radius = 0;
  float height = 0;
  int direction = 0;
  // A collider class that does not list its fields: its shape is made every
  // step and compared with the body's.
  bool opaque = false;
  bool operator==(const ShapeFields&) const = default;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0};  // offset of the shape in the node's space
  SurfaceMaterial material;

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The rigid body this collider moves with, if any.
  RigidBody* attachedRigidbody() const { return rigidBody_.get(); }
  BodyId bodyId() const { return body_; }
  // World-space box around the shape; false while the collider has no body.
  bool GetBounds(Vec3& min, Vec3& max) const;

  // The shape in the node's space, with the node's world scale applied.
  virtual ShapeDesc MakeShape(const Vec3& scale) const = 0;
  // What MakeShape reads, besides the scale (and data that announces its
  // own changes through MarkShapeChanged).
  virtual ShapeFields CurrentShapeFields() const;

 protected:
  // For derived colliders whose shape data changed in a way the per-step
  // comparison cannot see (a mesh replaced).
  void MarkShapeChanged() { shapeChanged_ = true; }

 private:
  friend class PhysicsScene;
  PhysicsScene* system_ = nullptr;
  BodyId body_;
  Ref<RigidBody> rigidBody_;
  bool primary_ = false;  // the rigid body's own shape, not a follower
  bool shapeChanged_ = false;
  ShapeDesc appliedShape_;
  ShapeFields appliedFields_;
  Vec3 appliedScale_{1};
  bool appliedTrigger_ = false;
  SurfaceMaterial appliedMaterial_;
  int appliedLayer_ = 0;
  uint64_t syncedVersion_ = 0;
  bool onDemand_ = false;  // in a pose group: moved when something comes near
};

// Names of the friction combine modes in scene files.
const std::vector<const char*>& FrictionCombineNames();

}  // namespace engine
