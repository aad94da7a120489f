#include "engine/physics/Ragdoll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"

namespace engine {

LONGSHOT_COMPONENT(Ragdoll);

namespace {

const std::vector<const char*> kJointNames = {"ConeTwist", "Hinge"};

// A heap of limbs creeps at speeds a lone crate would not; below these it
// may sleep.
constexpr float kSleepLinear = 0.4f;
constexpr float kSleepAngular = 1.2f;

Node* FindBelow(Node& root, std::string_view name) {
  for (int i = 0; i < root.childCount(); ++i)
    if (root.child(i)->name() == name) return root.child(i);
  for (int i = 0; i < root.childCount(); ++i)
    if (Node* n = FindBelow(*root.child(i), name)) return n;
  return nullptr;
}

void DisableAnimators(Node& n) {
  if (Component* a = n.GetComponentByTypeName("Animator")) a->SetEnabled(false);
  for (int i = 0; i < n.childCount(); ++i) DisableAnimators(*n.child(i));
}

void CollectColliders(Node& n, std::vector<Collider*>& out) {
  n.GetComponents(out);
  for (int i = 0; i < n.childCount(); ++i) CollectColliders(*n.child(i), out);
}

// A rotation whose X axis is `x` and whose Z axis is as close to `z` as an
// axis square to x can be.
Quat Frame(const Vec3& x, const Vec3& zHint) {
  const Vec3 ax = glm::normalize(x);
  Vec3 az = zHint - ax * glm::dot(zHint, ax);
  if (glm::length(az) < 1e-4f) az = glm::abs(ax.y) < 0.9f ? glm::cross(ax, Vec3(0, 1, 0)) : glm::cross(ax, Vec3(1, 0, 0));
  az = glm::normalize(az);
  const Vec3 ay = glm::cross(az, ax);
  return glm::quat_cast(glm::mat3(ax, ay, az));
}

}  // namespace

void RagdollPart::Reflect(FieldVisitor& v) {
  v.Field("bone", bone);
  v.Enum("joint", joint, kJointNames);
  v.Field("swing", swing);
  v.Field("twist", twist);
  v.Field("low", low);
  v.Field("high", high);
}

std::vector<RagdollPart> Ragdoll::HumanoidParts() {
  auto cone = [](const char* bone, float swing, float twist) {
    RagdollPart p;
    p.bone = bone;
    p.swing = swing;
    p.twist = twist;
    return p;
  };
  // Hinge angles turn about the bone's X axis (the body's left-right):
  // elbows bend the forearm forward (negative), knees the shin back.
  auto hinge = [](const char* bone, float low, float high) {
    RagdollPart p;
    p.bone = bone;
    p.joint = JointKind::Hinge;
    p.low = low;
    p.high = high;
    return p;
  };
  return {cone("Hips", 0, 0),           cone("Chest", 25, 15),          cone("Head", 35, 40),
          cone("UpperArm.L", 75, 40),   hinge("LowerArm.L", -140, 2),   cone("UpperArm.R", 75, 40),
          hinge("LowerArm.R", -140, 2), cone("UpperLeg.L", 55, 20),     hinge("LowerLeg.L", -2, 160),
          cone("UpperLeg.R", 55, 20),   hinge("LowerLeg.R", -2, 160)};
}

Ragdoll::Ragdoll() : parts(HumanoidParts()) {}

void Ragdoll::Reflect(FieldVisitor& v) {
  v.Field("parts", parts);
  v.Field("maxImpulse", maxImpulse);
}

// While alive the parts only follow the bones; the physics moves them when
// a query, a trigger or a loose body comes near (within this reach of the
// middle of a standing body) rather than on every step.
constexpr float kPoseHeight = 0.9f;  // metres above the root
constexpr float kPoseReach = 1.4f;

void Ragdoll::Start() {
  if (!Bind() || active_) return;
  std::vector<Collider*> colliders;
  for (const Bound& b : bodies_)
    if (RigidBody* rb = b.body.get(); rb && rb->isKinematic && rb->shapeCollider())
      colliders.push_back(rb->shapeCollider());
  if (!colliders.empty()) PhysicsScene::Of(scene()).AddPoseGroup(node(), kPoseHeight, kPoseReach, colliders);
}

void Ragdoll::OnDestroy() {
  if (PhysicsScene* ps = node().scene().GetSystem<PhysicsScene>()) ps->RemovePoseGroup(node());
}

void Ragdoll::FixedUpdate() {
  if (active_) SleepWhenStill();
}

void Ragdoll::SleepWhenStill() {
  constexpr float kStillDistance = 0.025f;  // metres
  constexpr float kStillAngle = 0.15f;     // radians
  constexpr float kStillTime = 0.3f;        // seconds
  if (IsSettled()) return;
  const float dt = Engine::Current() ? Time().fixedDeltaTime : 0.02f;
  bool still = anchors_.size() == bodies_.size();
  for (size_t i = 0; still && i < bodies_.size(); ++i) {
    const RigidBody* rb = bodies_[i].body.get();
    if (!rb) continue;
    still = glm::length(rb->position() - anchors_[i].position) < kStillDistance &&
            glm::angle(glm::inverse(anchors_[i].rotation) * rb->rotation()) < kStillAngle;
  }
  if (!still) {
    anchors_.clear();
    for (const Bound& b : bodies_)
      anchors_.push_back(b.body.get() ? Anchor{b.body->position(), b.body->rotation()} : Anchor{Vec3(0), Quat(1, 0, 0, 0)});
    stillFor_ = 0;
    return;
  }
  stillFor_ += dt;
  if (stillFor_ < kStillTime) return;
  for (Bound& b : bodies_)
    if (RigidBody* rb = b.body.get()) rb->Sleep();
}

bool Ragdoll::Bind() {
  if (bound_) return !bodies_.empty();
  bound_ = true;
  const Quat toRoot = glm::inverse(node().rotation());
  for (const RagdollPart& p : parts) {
    Node* n = FindBelow(node(), p.bone);
    RigidBody* rb = n ? n->GetComponent<RigidBody>() : nullptr;
    if (!rb || !rb->shapeCollider()) {
      Log::Warning("<color=red>Ragdoll:</color> " + node().Path() + ": part \"" + p.bone + "\" " +
                   (n ? "has no RigidBody with a collider" : "names no node below") + "; the ragdoll leaves it out");
      bodies_.push_back({});
      continue;
    }
    Bound b;
    b.node = Ref<Node>(n);
    b.body = Ref<RigidBody>(rb);
    b.restRotation = toRoot * n->rotation();
    // The bone runs from its node towards the middle of its collider.
    const Vec3 c = rb->shapeCollider()->center;
    if (glm::length(c) > 1e-3f) b.axis = glm::normalize(c);
    bodies_.push_back(b);
  }
  std::erase_if(bodies_, [](const Bound& b) { return !b.body.get(); });
  if (bodies_.empty()) return false;
  for (size_t i = 0; i < bodies_.size(); ++i)
    for (Node* up = bodies_[i].node->parent(); up && up != &node() && bodies_[i].parent < 0; up = up->parent())
      for (size_t k = 0; k < bodies_.size(); ++k)
        if (bodies_[k].node.get() == up) bodies_[i].parent = int(k);
  return true;
}

int Ragdoll::partCount() {
  Bind();
  return int(bodies_.size());
}

RigidBody* Ragdoll::partBody(int i) {
  Bind();
  return i >= 0 && i < int(bodies_.size()) ? bodies_[size_t(i)].body.get() : nullptr;
}

void Ragdoll::Join(size_t i) {
  const Bound& child = bodies_[i];
  if (child.parent < 0) return;
  const Bound& parent = bodies_[size_t(child.parent)];
  RigidBody* ca = parent.body.get();
  RigidBody* cb = child.body.get();
  if (!ca || !cb) return;
  const RagdollPart* def = nullptr;
  for (const RagdollPart& p : parts)
    if (p.bone == child.node->name()) def = &p;
  if (!def) return;
  JointDesc d;
  d.kind = def->joint;
  d.a = ca->bodyId();
  d.b = cb->bodyId();
  // The pivot is the child bone's head, where it is now.
  d.pivotA = parent.node->InverseTransformPoint(child.node->position());
  d.pivotB = Vec3(0);
  // Frames in the child's space: X along the bone, Z across the body (the
  // hinge axis). The parent's frame is the same frame carried through the
  // two parts' rest orientations, so the rest pose is the limits' centre.
  const Quat frameB = Frame(child.axis, Vec3(1, 0, 0));
  d.frameB = frameB;
  d.frameA = glm::inverse(parent.restRotation) * child.restRotation * frameB;
  d.swing = glm::radians(def->swing);
  d.twist = glm::radians(def->twist);
  d.low = glm::radians(def->low);
  d.high = glm::radians(def->high);
  const JointId id = PhysicsScene::Of(scene()).world().CreateJoint(d);
  if (!id.isNull()) joints_.push_back(id);
}

bool Ragdoll::Activate(const Vec3& impulse, const Vec3& point) {
  if (active_) return false;
  if (!Bind()) {
    Log::Warning("<color=red>Ragdoll:</color> " + node().Path() + " has no parts to fall with");
    return false;
  }
  active_ = true;
  // From here the parts are simulated: they start from the pose shown now.
  PhysicsScene::Of(scene()).RemovePoseGroup(node());
  DisableAnimators(node());
  std::vector<Collider*> parts;
  for (Bound& b : bodies_) {
    RigidBody* rb = b.body.get();
    rb->isKinematic = false;
    rb->continuousCollision = false;
    // Enough damping that a heap of limbs comes to rest instead of trembling.
    rb->drag = std::max(rb->drag, 0.1f);
    rb->angularDrag = std::max(rb->angularDrag, 3.0f);
    rb->maxAngularVelocity = std::min(rb->maxAngularVelocity > 0 ? rb->maxAngularVelocity : 20.0f, 20.0f);
    rb->WakeUp();  // applies the fields now, so the joints see dynamic bodies
    PhysicsScene::Of(scene()).world().SetSleepThresholds(rb->bodyId(), kSleepLinear, kSleepAngular);
    rb->SetVelocity(Vec3(0));
    rb->SetAngularVelocity(Vec3(0));
    parts.push_back(rb->shapeCollider());
  }
  for (size_t i = 0; i < bodies_.size(); ++i) Join(i);
  // The limbs pass through each other: an animated pose often starts with
  // an arm inside the chest, and pushing those apart is what throws a
  // ragdoll across the map. The body's other colliders (a capsule for
  // walking, triggers) must not fight its limbs either.
  PhysicsScene& physics = PhysicsScene::Of(scene());
  std::vector<Collider*> all;
  CollectColliders(node(), all);
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t k = i + 1; k < all.size(); ++k) {
      const bool iPart = std::find(parts.begin(), parts.end(), all[i]) != parts.end();
      const bool kPart = std::find(parts.begin(), parts.end(), all[k]) != parts.end();
      if (iPart || kPart) physics.IgnoreCollision(*all[i], *all[k], true);
    }

  const float size = glm::length(impulse);
  if (size > 1e-6f) {
    RigidBody* nearest = nullptr;
    float best = 1e30f;
    for (Bound& b : bodies_) {
      const float d = glm::length(b.body->position() - point);
      if (d < best) {
        best = d;
        nearest = b.body.get();
      }
    }
    const Vec3 push = size > maxImpulse ? impulse * (maxImpulse / size) : impulse;
    if (nearest) nearest->AddForceAtPosition(push, point, ForceMode::Impulse);
  }
  Log::Info("Ragdoll: " + node().Path() + " falls (" + std::to_string(bodies_.size()) + " parts, " +
            std::to_string(joints_.size()) + " joints)");
  return true;
}

bool Ragdoll::IsSettled() const {
  if (!active_) return false;
  for (const Bound& b : bodies_)
    if (const RigidBody* rb = b.body.get(); rb && !rb->IsSleeping()) return false;
  return true;
}

float Ragdoll::MaxLimitExcess() const {
  float worst = 0;
  PhysicsScene* ps = node().scene().GetSystem<PhysicsScene>();
  if (!ps) return 0;
  for (JointId j : joints_) worst = std::max(worst, ps->world().JointLimitExcess(j));
  return glm::degrees(worst);
}

void Ragdoll::DestroyJoints() {
  if (joints_.empty()) return;
  PhysicsWorld& w = PhysicsScene::Of(scene()).world();
  for (JointId j : joints_) w.DestroyJoint(j);
  joints_.clear();
}

void Ragdoll::OnDisable() { DestroyJoints(); }

}  // namespace engine
