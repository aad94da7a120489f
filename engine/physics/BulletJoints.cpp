// Ragdoll joints on Bullet's cone-twist and hinge constraints.
#include <algorithm>
#include <cmath>

#include "engine/physics/BulletWorldImpl.h"

namespace engine {

namespace {

// A joint frame in the library's body space: the body's transform carries
// the shape's centre offset, which node-space frames do not.
btTransform BodyFrame(const PhysicsWorld::Impl::Body& b, const Vec3& pivot, const Quat& frame) {
  // Subtracting the centre moves the pivot from node space to body space: a pivot at y 1 on a
  // shape centred at y 0.5 lies at y 0.5 from the body's origin.
  return btTransform(ToBt(glm::normalize(frame)), ToBt(pivot - b.shapeDesc.center));
}

float WrapAngle(float a) {
  while (a > float(M_PI)) a -= float(2 * M_PI);
  while (a < -float(M_PI)) a += float(2 * M_PI);
  return a;
}

}  // namespace

// The world holds a plain pointer to the constraint, so it must be removed there before it is
// freed. Raising the generation makes old JointIds stale, and its wrap skips 0. The argument must
// be an element of joints, since its slot is found by pointer distance.
void PhysicsWorld::Impl::DestroyJointSlot(Joint& j) {
  if (!j.alive) return;
  world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.alive = false;
  if (++j.generation == 0) j.generation = 1;
  freeJointSlots.push_back(uint32_t(&j - joints.data()));
  --liveJoints;
}

void PhysicsWorld::Impl::DestroyJointsOf(uint32_t bodySlot) {
  if (liveJoints == 0) return;
  for (Joint& j : joints)
    if (j.alive && (j.bodyA == bodySlot || j.bodyB == bodySlot)) DestroyJointSlot(j);
}

// Returns a default JointId when a body cannot be found, has no rigid body, or is given twice.
JointId PhysicsWorld::CreateJoint(const JointDesc& desc) {
  Impl& w = *impl_;
  Impl::Body* a = w.Get(desc.a);
  Impl::Body* b = w.Get(desc.b);
  if (!a || !b || a == b || !a->rb || !b->rb) return {};
  const btTransform fa = BodyFrame(*a, desc.pivotA, desc.frameA);
  const btTransform fb = BodyFrame(*b, desc.pivotB, desc.frameB);
  std::unique_ptr<btTypedConstraint> c;
  if (desc.kind == JointKind::ConeTwist) {
    auto cone = std::make_unique<btConeTwistConstraint>(*a->rb, *b->rb, fa, fb);
    // Softness below 1 lets the limit give a little before it pushes back,
    // which keeps a pile of limbs from jittering.
    cone->setLimit(desc.swing, desc.swing, desc.twist, 1.0f, 0.3f, 1.0f);
    c = std::move(cone);
  } else {
    auto hinge = std::make_unique<btHingeConstraint>(*a->rb, *b->rb, fa, fb);
    hinge->setLimit(desc.low, desc.high, 0.9f, 0.3f, 1.0f);
    c = std::move(hinge);
  }
  uint32_t slot;
  if (!w.freeJointSlots.empty()) {
    slot = w.freeJointSlots.back();
    w.freeJointSlots.pop_back();
  } else {
    slot = uint32_t(w.joints.size());
    w.joints.emplace_back();
  }
  // Taken only after emplace_back, which may move the joints and would leave an earlier reference
  // dangling.
  Impl::Joint& j = w.joints[slot];
  j.alive = true;
  j.kind = desc.kind;
  j.bodyA = desc.a.index;
  j.bodyB = desc.b.index;
  j.constraint = std::move(c);
  // Passing true stops the two linked bodies from colliding with each other.
  w.world.addConstraint(j.constraint.get(), true);
  ++w.liveJoints;
  return JointId{slot, j.generation};
}

void PhysicsWorld::DestroyJoint(JointId id) {
  Impl& w = *impl_;
  if (id.index >= w.joints.size()) return;
  Impl::Joint& j = w.joints[id.index];
  if (j.alive && j.generation == id.generation) w.DestroyJointSlot(j);
}

bool PhysicsWorld::IsValid(JointId id) const {
  const Impl& w = *impl_;
  return id.index < w.joints.size() && w.joints[id.index].alive && w.joints[id.index].generation == id.generation;
}

int PhysicsWorld::jointCount() const { return impl_->liveJoints; }

void PhysicsWorld::SetSleepThresholds(BodyId id, float linear, float angular) {
  if (Impl::Body* b = impl_->Get(id); b && b->rb) b->rb->setSleepingThresholds(linear, angular);
}

// How far, in radians, the joint has gone past its limits; 0 within them or for an id that is no
// longer valid. A hinge at 1.2 with an upper limit of 1.0 gives 0.2.
float PhysicsWorld::JointLimitExcess(JointId id) const {
  if (!IsValid(id)) return 0;
  const Impl::Joint& j = impl_->joints[id.index];
  if (j.kind == JointKind::Hinge) {
    auto* h = static_cast<btHingeConstraint*>(j.constraint.get());
    const float angle = h->getHingeAngle();
    return std::max({0.0f, h->getLowerLimit() - angle, angle - h->getUpperLimit()});
  }
  auto* c = static_cast<btConeTwistConstraint*>(j.constraint.get());
  const btTransform ta = c->getRigidBodyA().getWorldTransform() * c->getAFrame();
  const btTransform tb = c->getRigidBodyB().getWorldTransform() * c->getBFrame();
  const Quat rel = glm::inverse(FromBt(ta.getRotation())) * FromBt(tb.getRotation());
  // Split into a twist about X and the swing that remains.
  Quat twist(rel.w, rel.x, 0, 0);
  const float len = glm::length(twist);
  // When w and x both vanish the twist is undefined, and falling back to the identity avoids
  // dividing by zero.
  twist = len > 1e-6f ? twist / len : Quat(1, 0, 0, 0);
  const Quat swing = rel * glm::conjugate(twist);
  // A quaternion and its negative are the same rotation, so |w| picks the shorter swing; the clamp
  // keeps rounding from passing acos a value above 1.
  const float swingAngle = 2 * std::acos(std::clamp(std::fabs(swing.w), 0.0f, 1.0f));
  const float twistAngle = std::fabs(WrapAngle(2 * std::atan2(twist.x, twist.w)));
  // One swing span is enough, as CreateJoint gives both the same value.
  return std::max({0.0f, swingAngle - c->getSwingSpan1(), twistAngle - c->getTwistSpan()});
}

}  // namespace engine
