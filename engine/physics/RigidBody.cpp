/*
 * Gives a node's component access to one body in the physics world, looked up through the linked
 * scene and the primary collider. The public fields are plain data, so most methods first call
 * Sync, which sends whatever changed and yields the body id, and then forward to the world.
 * Without a body, setters and forces do nothing, velocities read as zero and the pose comes from
 * the node. Kinematic moves are queued here, and the pose getters report the queued target while
 * one is pending.
 */
#include "engine/physics/RigidBody.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"

namespace engine {

LONGSHOT_COMPONENT(RigidBody);

void RigidBody::Reflect(FieldVisitor& v) {
  Component::Reflect(v);
  v.Field("mass", mass);
  v.Field("drag", drag);
  v.Field("angularDrag", angularDrag);
  v.Field("maxAngularVelocity", maxAngularVelocity);
  v.Field("useGravity", useGravity);
  v.Field("isKinematic", isKinematic);
  v.Field("freezeRotation", freezeRotation);
  v.Field("continuousCollision", continuousCollision);
}

void RigidBody::OnEnable() { PhysicsScene::Of(scene()).AddRigidBody(*this); }

void RigidBody::OnDisable() {
  if (system_) system_->RemoveRigidBody(*this);
}

// Const getters can call this because applied_ is mutable. With no scene or collider it returns
// before touching applied_, so field changes stay pending until a body exists.
BodyId RigidBody::Sync() const {
  if (!system_ || !primary_) return {};
  const BodyId id = primary_->bodyId();
  PhysicsWorld& w = system_->world();
  Applied& a = applied_;
  // Each field goes to the world only when it differs from what was sent.
  auto send = [](auto wanted, auto& sent, auto&& apply) {
    // The float fields of a fresh Applied hold -1, so a mass of 1 is sent on the first call, while
    // a bool still at its default is not.
    if (wanted == sent) return;
    apply(wanted);
    sent = wanted;
  };
  send(isKinematic, a.isKinematic, [&](bool v) { w.SetKinematic(id, v); });
  send(mass, a.mass, [&](float v) { w.SetMass(id, v); });
  send(useGravity, a.useGravity, [&](bool v) { w.SetUseGravity(id, v); });
  send(freezeRotation, a.freezeRotation, [&](bool v) { w.SetFreezeRotation(id, v); });
  // The world takes both drags in one call, so a change to either sends the pair.
  if (drag != a.drag || angularDrag != a.angularDrag) {
    w.SetDrag(id, drag, angularDrag);
    a.drag = drag;
    a.angularDrag = angularDrag;
  }
  send(maxAngularVelocity, a.maxAngularVelocity, [&](float v) { w.SetMaxAngularVelocity(id, v); });
  send(continuousCollision, a.continuousCollision, [&](bool v) { w.SetContinuous(id, v); });
  return id;
}

// Does not sync: field changes still wait after this call. Ragdoll::Activate therefore calls
// WakeUp before it uses the id for joints.
BodyId RigidBody::bodyId() const { return primary_ ? primary_->bodyId() : BodyId{}; }

Vec3 RigidBody::position() const {
  // A queued target answers before Sync, so this read sends no field changes.
  if (pendingMove_) return movePosition_;
  BodyId id = Sync();
  return id.isNull() ? node().position() : system_->world().GetPosition(id);
}

Quat RigidBody::rotation() const {
  if (pendingMove_) return moveRotation_;
  BodyId id = Sync();
  return id.isNull() ? node().rotation() : system_->world().GetRotation(id);
}

Vec3 RigidBody::velocity() const {
  BodyId id = Sync();
  return id.isNull() ? Vec3(0) : system_->world().GetVelocity(id);
}

void RigidBody::SetVelocity(const Vec3& v) {
  BodyId id = Sync();
  if (!id.isNull()) system_->world().SetVelocity(id, v);
}

Vec3 RigidBody::angularVelocity() const {
  BodyId id = Sync();
  return id.isNull() ? Vec3(0) : system_->world().GetAngularVelocity(id);
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
  BodyId id = Sync();
  if (!id.isNull()) system_->world().SetAngularVelocity(id, w);
}

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
  BodyId id = Sync();
  if (!id.isNull()) system_->world().AddForce(id, force, mode);
}

// Uses rotation(), so a queued kinematic turn already counts when the force is converted to world
// axes.
void RigidBody::AddRelativeForce(const Vec3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void RigidBody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
  BodyId id = Sync();
  if (!id.isNull()) system_->world().AddForceAtPosition(id, force, position, mode);
}

void RigidBody::AddTorque(const Vec3& torque, ForceMode mode) {
  BodyId id = Sync();
  if (!id.isNull()) system_->world().AddTorque(id, torque, mode);
}

void RigidBody::AddRelativeTorque(const Vec3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void RigidBody::AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  BodyId id = Sync();
  if (!id.isNull()) system_->world().AddExplosionForce(id, force, center, radius, upwardsModifier, mode);
}

void RigidBody::MovePosition(const Vec3& position) {
  if (!QueueKinematicMove(&position, nullptr)) node().SetPosition(position);
}

void RigidBody::MoveRotation(const Quat& rotation) {
  if (!QueueKinematicMove(nullptr, &rotation)) node().SetRotation(rotation);
}

// A kinematic body's move lands at the next step so contacts see the sweep;
// the half not given keeps a move already queued this frame.
bool RigidBody::QueueKinematicMove(const Vec3* position, const Quat* rotation) {
  BodyId id = Sync();
  // False tells MovePosition and MoveRotation to set the node's transform directly.
  if (id.isNull() || !isKinematic) return false;
  // MovePosition(p) followed by MoveRotation(q) arrives here the second time with a null position;
  // movePosition_ still holds p, so MovePose receives both p and q. Taking the node's position
  // instead would cancel the first move.
  const Vec3 p = position ? *position : pendingMove_ ? movePosition_ : node().position();
  const Quat q = rotation ? *rotation : pendingMove_ ? moveRotation_ : node().rotation();
  movePosition_ = p;
  moveRotation_ = q;
  pendingMove_ = true;
  system_->world().MovePose(id, p, q);
  return true;
}

void RigidBody::Sleep() {
  BodyId id = Sync();
  if (!id.isNull()) system_->world().Sleep(id);
}

void RigidBody::WakeUp() {
  BodyId id = Sync();
  if (!id.isNull()) system_->world().WakeUp(id);
}

bool RigidBody::IsSleeping() const {
  BodyId id = Sync();
  // A part without a body counts as awake, which keeps Ragdoll::IsSettled false.
  return !id.isNull() && system_->world().IsSleeping(id);
}

}  // namespace engine
