#pragma once
// Puts the colliders of its node (and the kinematic parts on child nodes)
// under simulation. The first collider on the rigid body's own node is its
// shape; without one the rigid body has nothing to simulate.
//
// Fields may be written directly (the ragdoll switch writes isKinematic);
// every method below applies pending field changes first, and the scene
// applies them before each step.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class PhysicsScene;

class RigidBody : public Component {
  LONGSHOT_COMPONENT_TYPE(RigidBody)
 public:
  float mass = 1;
  float drag = 0;            // velocity loss per second: v /= 1 + drag * dt each step
  float angularDrag = 0.05f;
  float maxAngularVelocity = 7;  // radians per second
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
  bool continuousCollision = false;  // for fast small bodies (projectiles)

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The simulated pose: the node's, or where a kinematic move is heading.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vec3& w);

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);  // in the body's axes
  void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // See PhysicsWorld::AddExplosionForce.
  void AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  // Kinematic bodies travel there during the next step, pushing what is in
  // the way, and the node follows; other bodies (and the node) jump at once.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  Collider* shapeCollider() const { return primary_; }
  BodyId bodyId() const;

 private:
  friend class PhysicsScene;
  friend class Collider;
  // Hands field changes to the world; returns the body (null id without one).
  BodyId Sync() const;
  bool QueueKinematicMove(const Vec3* position, const Quat* rotation);

  PhysicsScene* system_ = nullptr;
  Collider* primary_ = nullptr;
  bool detaching_ = false;  // leaving: colliders no longer count it
  bool pendingMove_ = false;
  Vec3 movePosition_{0};
  Quat moveRotation_{1, 0, 0, 0};
  struct Applied {
    float mass = -1, drag = -1, angularDrag = -1, maxAngularVelocity = -1;
    bool useGravity = true, isKinematic = false, freezeRotation = false, continuousCollision = false;
  };
  mutable Applied applied_;
};

}  // namespace engine
