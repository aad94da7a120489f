/*
 * Keeps one scene's nodes and its physics world in step. A collider owns one body in that world;
 * one collider on a rigid body's node becomes its primary, simulated shape, and its other
 * colliders follow as kinematic parts. In a step, changed transforms and fields go to the bodies,
 * the world advances, poses return to the nodes and contacts go out as callbacks. Colliders in
 * pose groups skip the regular sync and catch up when a query or sensor comes near. The applied
 * and synced fields on colliders record what the world already has, so only differences are
 * pushed.
 */
#include "engine/physics/PhysicsScene.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"

namespace engine {

namespace {

// Meshes compare by pointer, not by content, so a freshly baked mesh counts as a new shape even if
// its triangles are the same.
bool SameShape(const ShapeDesc& a, const ShapeDesc& b) {
  return a.type == b.type && a.halfExtents == b.halfExtents && a.radius == b.radius && a.height == b.height &&
         a.center == b.center && a.mesh == b.mesh;
}

// Counts the ancestors: a root gives 0, its grandchild 2.
int Depth(const Node& n) {
  int d = 0;
  for (const Node* p = n.parent(); p; p = p->parent()) ++d;
  return d;
}

// Contact callbacks run game code; a throw must not unwind the physics step.
template <class Fn>
void Guarded(Component& c, const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(std::string("<color=red>") + c.TypeName() + ":</color> " + what + " on " + c.node().Path() +
               " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string("<color=red>") + c.TypeName() + ":</color> " + what + " on " + c.node().Path() +
               " failed");
  }
}

}  // namespace

PhysicsScene::PhysicsScene() {
  // Sight lines and shots ask for every hit along a segment many times a
  // second; room for a crowded line up front keeps those asks off the heap.
  hitScratch_.reserve(64);
  idScratch_.reserve(64);
}
PhysicsScene::~PhysicsScene() = default;

// Creates the system on first use, so the first call for a scene also changes that scene.
PhysicsScene& PhysicsScene::Of(Scene& scene) {
  if (auto* s = scene.GetSystem<PhysicsScene>()) return *s;
  return *scene.AddSystem<PhysicsScene>();
}

// Null means there is no engine or no active scene; an active scene without physics gets it here.
PhysicsScene* PhysicsScene::Active() {
  Engine* e = Engine::Current();
  Scene* s = e ? e->activeScene() : nullptr;
  return s ? &Of(*s) : nullptr;
}

// --- bodies for colliders ---

RigidBody* PhysicsScene::AttachedRigidBody(const Collider& c) {
  // The walk starts at the collider's own node, so the nearest enabled rigid body wins. One that
  // is detaching is passed over because its component is still on the node while RemoveRigidBody
  // rebuilds the colliders.
  for (const Node* n = &c.node(); n; n = n->parent())
    for (const auto& comp : n->components())
      if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->enabled() && !rb->detaching_) return rb;
  return nullptr;
}

// A collider qualifies if it shares the rigid body's node and the primary slot is empty or already
// its own. With two colliders on that node, the first to get a body takes the slot and the second
// becomes a follower.
bool PhysicsScene::WantsPrimary(const Collider& c, const RigidBody* rb) const {
  return rb && &rb->node() == &c.node() && (!rb->primary_ || rb->primary_ == &c);
}

void PhysicsScene::CreateBody(Collider& c) {
  Node& n = c.node();
  RigidBody* rb = AttachedRigidBody(c);
  const bool primary = WantsPrimary(c, rb);
  const Vec3 scale = n.lossyScale();
  BodyDesc d;
  d.shape = c.MakeShape(scale);
  d.position = n.position();
  d.rotation = n.rotation();
  d.layer = n.layer;
  if (n.layer < 0 || n.layer >= kPhysicsLayerCount) {
    Log::Warning("<color=red>Physics:</color> " + n.Path() + " is on layer " + std::to_string(n.layer) +
                 ", outside 0..31; its collider uses layer 0");
    d.layer = 0;
  }
  d.trigger = c.isTrigger;
  d.material = c.material;
  d.owner = &c;
  // Mass, drag and the other rigid body settings go to the primary shape alone; the followers take
  // none of them.
  if (rb && primary) {
    d.mass = rb->mass;
    d.kinematic = rb->isKinematic;
    d.useGravity = rb->useGravity;
    d.freezeRotation = rb->freezeRotation;
    d.drag = rb->drag;
    d.angularDrag = rb->angularDrag;
    d.continuous = rb->continuousCollision;
    if (d.shape.type == ShapeType::Mesh && !rb->isKinematic)
      Log::Warning("<color=red>MeshCollider:</color> on " + n.Path() +
                   " cannot be simulated by its RigidBody; it stays static");
  } else if (rb) {
    // A collider on a child of a rigid body rides along as a kinematic part.
    d.kinematic = true;
    d.mass = 1;
  }
  c.body_ = world_.CreateBody(d);
  c.system_ = this;
  c.rigidBody_.Reset(rb);
  c.primary_ = primary;
  // From here on the collider remembers what its body was built from. SyncCollider compares
  // against these values, so a property added to the description above needs its record here too,
  // or later changes to it go unnoticed.
  c.shapeChanged_ = false;
  c.appliedShape_ = d.shape;
  c.appliedFields_ = c.CurrentShapeFields();
  c.appliedScale_ = scale;
  c.appliedTrigger_ = c.isTrigger;
  c.appliedMaterial_ = c.material;
  c.appliedLayer_ = n.layer;
  c.syncedVersion_ = n.transformVersion();
  if (primary) {
    rb->primary_ = &c;
    rb->system_ = this;
    rb->applied_ = RigidBody::Applied{rb->mass,           rb->drag,         rb->angularDrag,
                                      rb->maxAngularVelocity, rb->useGravity, rb->isKinematic,
                                      rb->freezeRotation, rb->continuousCollision};
    // This limit is not part of the description filled in above, so it is set once the body
    // exists.
    world_.SetMaxAngularVelocity(c.body_, rb->maxAngularVelocity);
    // Its own parts never push the body they belong to.
    for (Collider* f : colliders_)
      if (!f->primary_ && f->rigidBody_.get() == rb) world_.IgnoreCollision(f->body_, c.body_);
  } else if (rb) {
    // FixedStep skips its follower pass while this count is zero, so it must match the followers
    // listed in colliders_. DestroyBody and RemoveCollider lower it again.
    ++followerCount_;
    // Covers a part that arrives after the primary shape; the loop above covers parts that were
    // there first.
    if (rb->primary_) world_.IgnoreCollision(c.body_, rb->primary_->body_);
  }
  // A new body knows nothing of the pairs ignored earlier, so they are applied again after each
  // rebuild.
  colliders_.push_back(&c);
  ApplyIgnores(c);
}

void PhysicsScene::DestroyBody(Collider& c) {
  if (c.body_.isNull()) return;
  auto it = std::find(colliders_.begin(), colliders_.end(), &c);
  // A disabled collider has already left the list and the follower count in RemoveCollider, so
  // counting down only when it is found avoids doing it twice.
  if (it != colliders_.end()) {
    colliders_.erase(it);
    if (!c.primary_ && c.rigidBody_) --followerCount_;
  }
  // The slot is cleared only if it still names this collider; another may have been promoted into
  // it meanwhile.
  if (c.primary_)
    if (RigidBody* rb = c.rigidBody_.get(); rb && rb->primary_ == &c) rb->primary_ = nullptr;
  world_.DestroyBody(c.body_);
  c.body_ = {};
  c.primary_ = false;
  c.rigidBody_.Reset();
}

// Serves both a new collider and one coming back from a disable, whose body was kept in the world
// but switched off.
void PhysicsScene::AddCollider(Collider& c) {
  if (!c.body_.isNull() && world_.IsValid(c.body_)) {
    RigidBody* rb = AttachedRigidBody(c);
    // The attachment may have changed while the collider was off. If another collider was promoted
    // meanwhile, WantsPrimary now says false while primary_ is still true, and the body is built
    // anew as a follower.
    if (rb != c.rigidBody_.get() || WantsPrimary(c, rb) != c.primary_) {
      DestroyBody(c);
      CreateBody(c);
      return;
    }
    // Back from a disable: same attachment, so the kept body wakes up.
    world_.SetEnabled(c.body_, true);
    // Forgetting the synced version makes any node version other than 0 count as new, so the sync
    // below pushes the pose again.
    c.syncedVersion_ = 0;
    if (c.primary_) rb->primary_ = &c;
    else if (rb) ++followerCount_;
    colliders_.push_back(&c);
    SyncCollider(c, false);
    return;
  }
  CreateBody(c);
}

// Destroying gives up the body and the remembered ignore pairs; disabling keeps both, so that
// AddCollider can switch the same body back on.
void PhysicsScene::RemoveCollider(Collider& c, bool destroy) {
  if (c.body_.isNull()) return;
  // Read before DestroyBody, which resets the collider's reference and primary flag; both are
  // still needed for the promotion at the end.
  RigidBody* rb = c.rigidBody_.get();
  const bool wasPrimary = c.primary_;
  if (destroy) {
    std::erase_if(ignores_, [&](const auto& p) { return p.first == &c || p.second == &c; });
    DestroyBody(c);
    c.system_ = nullptr;
  } else {
    auto it = std::find(colliders_.begin(), colliders_.end(), &c);
    if (it != colliders_.end()) {
      colliders_.erase(it);
      if (!c.primary_ && rb) --followerCount_;
    }
    // Kept out of the world: the contact ends with an exit for the other side.
    world_.SetEnabled(c.body_, false);
    // The collider keeps its own primary_ flag here. Only the rigid body's slot is freed, which
    // lets PromoteShape fill it and lets AddCollider detect that it was filled.
    if (wasPrimary && rb && rb->primary_ == &c) rb->primary_ = nullptr;
  }
  // A rigid body that is itself going away needs no replacement shape.
  if (wasPrimary && rb && !rb->detaching_) PromoteShape(*rb);
}

// Another collider on the rigid body's node takes over as its shape.
void PhysicsScene::PromoteShape(RigidBody& rb) {
  // The successor is rebuilt rather than relabelled, because its body was made as a kinematic part
  // and has to take on the rigid body's mass and settings. This works only with the primary slot
  // already empty. The return is essential too: the rebuild erases from and appends to the list
  // being walked.
  for (Collider* c : colliders_) {
    if (&c->node() == &rb.node() && c->rigidBody_.get() == &rb && !c->primary_ && c->isActiveAndEnabled()) {
      DestroyBody(*c);
      CreateBody(*c);
      return;
    }
  }
}

// The detaching flag has to be cleared before the rebuild, or AttachedRigidBody would still pass
// over this body and no collider would join it.
void PhysicsScene::AddRigidBody(RigidBody& rb) {
  rb.detaching_ = false;
  rb.system_ = this;
  if (std::find(rigidBodies_.begin(), rigidBodies_.end(), &rb) == rigidBodies_.end()) rigidBodies_.push_back(&rb);
  // Sorting by depth waits until PullDynamicPoses, so adding many bodies in one frame costs one
  // sort.
  rigidBodyOrderDirty_ = true;
  RebuildSubtree(rb.node());
}

// With the flag set first, the rebuild finds the next enabled rigid body further up for each
// affected collider, or none. The primary slot is emptied afterwards, since DestroyBody still
// compares against it.
void PhysicsScene::RemoveRigidBody(RigidBody& rb) {
  rb.detaching_ = true;
  std::erase(rigidBodies_, &rb);
  RebuildSubtree(rb.node());
  rb.primary_ = nullptr;
  rb.pendingMove_ = false;
}

void PhysicsScene::RebuildSubtree(Node& root) {
  // Pooled effects switch on and off on every shot: the list is kept
  // between calls so that costs no allocation (taken out while in use, so
  // a nested call only pays for a list of its own).
  std::vector<Collider*> found = std::move(rebuildScratch_);
  found.clear();
  root.GetComponentsInChildren(found, false);
  // Walks a separate list because each rebuild reorders colliders_.
  for (Collider* c : found) {
    if (c->body_.isNull() || !c->isActiveAndEnabled()) continue;
    // A collider with a body but outside the list is disabled; AddCollider checks its attachment
    // when it returns.
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) continue;
    RigidBody* rb = AttachedRigidBody(*c);
    // Colliders whose attachment and role are unchanged keep their body instead of getting a new
    // one.
    if (rb == c->rigidBody_.get() && WantsPrimary(*c, rb) == c->primary_) continue;
    DestroyBody(*c);
    CreateBody(*c);
  }
  rebuildScratch_ = std::move(found);
}

// The pair is unordered, so (a, b) and (b, a) are one entry, and asking twice adds nothing. It is
// recorded even when a body is missing; ApplyIgnores hands it to the world once the body is
// created.
void PhysicsScene::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  if (&a == &b) return;
  auto same = [&](const std::pair<Collider*, Collider*>& p) {
    return (p.first == &a && p.second == &b) || (p.first == &b && p.second == &a);
  };
  auto it = std::find_if(ignores_.begin(), ignores_.end(), same);
  if (ignore && it == ignores_.end()) ignores_.emplace_back(&a, &b);
  if (!ignore && it != ignores_.end()) ignores_.erase(it);
  if (!a.body_.isNull() && !b.body_.isNull()) world_.IgnoreCollision(a.body_, b.body_, ignore);
}

void PhysicsScene::ApplyIgnores(Collider& c) {
  for (const auto& [x, y] : ignores_) {
    Collider* other = x == &c ? y : (y == &c ? x : nullptr);
    if (other && !other->body_.isNull()) world_.IgnoreCollision(c.body_, other->body_, true);
  }
}

// --- the step ---

namespace {
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
}  // namespace

// Logs once per node, so a body that goes bad at each step does not flood the log. The stored
// pointers serve for comparison and are not followed.
void PhysicsScene::ReportNonFinite(const Node& n, const char* what) {
  if (std::find(reportedNonFinite_.begin(), reportedNonFinite_.end(), &n) != reportedNonFinite_.end()) return;
  reportedNonFinite_.push_back(&n);
  Log::Error("<color=red>Physics:</color> " + n.Path() + " got " + what +
             " that is not finite; its body is put back at its last pose and stopped");
}

// Brings one body up to date with its node and its collider's fields. With transformOnly set, as
// in the pass for followers after a step, just the pose and a resulting shape change go through;
// trigger, layer and material wait for the next full sync.
void PhysicsScene::SyncCollider(Collider& c, bool transformOnly) {
  Node& n = c.node();
  const uint64_t version = n.transformVersion();
  // The version test comes first, so an unmoved node skips the finiteness checks.
  if (version != c.syncedVersion_ && (!Finite(n.position()) || !Finite(n.rotation()) || !Finite(n.lossyScale()))) {
    ReportNonFinite(n, "a transform");
    // The body still holds the last pose it was given, which makes it the source for repairing the
    // node.
    n.SetPositionAndRotation(world_.GetPosition(c.body_), world_.GetRotation(c.body_));
    if (world_.IsDynamic(c.body_)) {
      world_.SetVelocity(c.body_, Vec3(0));
      world_.SetAngularVelocity(c.body_, Vec3(0));
    }
    // A scale that is not finite stays what the body was built with.
    if (!Finite(n.lossyScale())) n.SetLocalScale(Vec3(1));
    c.syncedVersion_ = n.transformVersion();
  }
  if (version != c.syncedVersion_) {
    const Vec3 scale = n.lossyScale();
    // Scale is baked into the shape, so a new scale means a new shape, whereas a plain move costs
    // no more than SetPose.
    if (scale != c.appliedScale_) {
      c.appliedScale_ = scale;
      c.shapeChanged_ = true;
    }
    world_.SetPose(c.body_, n.position(), n.rotation());
    c.syncedVersion_ = version;
  }
  if (transformOnly && !c.shapeChanged_) return;
  // The shape is made again only when something it is made from moved.
  const ShapeFields fields = c.CurrentShapeFields();
  // Opaque fields give no reliable comparison, so the shape is made each time and SameShape
  // decides whether the body needs it. A raised shapeChanged_ flag skips that second test and
  // replaces the shape regardless.
  if (c.shapeChanged_ || fields.opaque || !(fields == c.appliedFields_)) {
    ShapeDesc shape = c.MakeShape(c.appliedScale_);
    ++shapeRebuilds_;
    if (c.shapeChanged_ || !SameShape(shape, c.appliedShape_)) {
      world_.SetShape(c.body_, shape);
      c.appliedShape_ = std::move(shape);
      c.shapeChanged_ = false;
    }
    c.appliedFields_ = fields;
  }
  if (transformOnly) return;
  if (c.isTrigger != c.appliedTrigger_) {
    world_.SetTrigger(c.body_, c.isTrigger);
    c.appliedTrigger_ = c.isTrigger;
  }
  if (n.layer != c.appliedLayer_) {
    // An out-of-range layer leaves the body on the layer it had. It is recorded all the same, so
    // the test does not fire again at each sync.
    if (n.layer >= 0 && n.layer < kPhysicsLayerCount) world_.SetLayer(c.body_, n.layer);
    c.appliedLayer_ = n.layer;
  }
  if (!(c.material == c.appliedMaterial_)) {
    world_.SetMaterial(c.body_, c.material);
    c.appliedMaterial_ = c.material;
  }
}

void PhysicsScene::SyncTransforms() {
  // On-demand colliders are left out of the loop below; their bodies may lag behind their nodes
  // until SyncPoseGroup runs.
  for (RigidBody* rb : rigidBodies_) rb->Sync();
  for (Collider* c : colliders_)
    if (!c->onDemand_) SyncCollider(*c, false);
}

// --- pose groups ---

namespace {

// A sphere round everything a shape can touch, in world space.
float BoundingRadius(const ShapeDesc& s) {
  // Measured from the shape's own centre: half extents (1, 2, 2) give 3. A capsule's height
  // includes its caps, so radius 0.5 and height 2 give 1, and one shorter than its diameter falls
  // back to the radius.
  switch (s.type) {
    case ShapeType::Box: return glm::length(s.halfExtents);
    case ShapeType::Sphere: return s.radius;
    case ShapeType::Capsule: return std::max(s.radius, s.height * 0.5f);
    default: return 1e30f;  // a mesh: treated as reaching everywhere
  }
}

// Clamping the projection gives the nearest point on the segment. From the origin along x with
// length 10, the point (12, 1, 0) projects to 12 and is clamped to 10; the squared distance is 5,
// so a reach of 3 is near and a reach of 2 is not. A zero direction reduces this to a test against
// the start point.
bool SegmentNearPoint(const Vec3& from, const Vec3& unit, float length, const Vec3& point, float reach) {
  const float t = std::clamp(glm::dot(point - from, unit), 0.0f, length);
  const Vec3 d = from + unit * t - point;
  return glm::dot(d, d) <= reach * reach;
}

}  // namespace

// The group is found through a sphere of the given radius, centred height units along the root's
// up axis. It should enclose the colliders, because queries that miss the sphere do not bring them
// up to date. Removing first keeps one group per root.
void PhysicsScene::AddPoseGroup(Node& root, float height, float radius, const std::vector<Collider*>& colliders) {
  RemovePoseGroup(root);
  PoseGroup g;
  g.root = Ref<Node>(&root);
  g.height = height;
  g.radius = radius;
  for (Collider* c : colliders) {
    c->onDemand_ = true;
    g.colliders.emplace_back(c);
  }
  poseGroups_.push_back(std::move(g));
  // The first sync also sets syncedCentre, provided the root is active.
  SyncPoseGroup(poseGroups_.back());
}

void PhysicsScene::RemovePoseGroup(const Node& root) {
  for (auto it = poseGroups_.begin(); it != poseGroups_.end(); ++it) {
    if (it->root.get() != &root) continue;
    for (const Ref<Collider>& ref : it->colliders)
      if (Collider* c = ref.get()) {
        // Back in the regular sync, the collider also catches up right away, so a query before the
        // next step sees its current pose.
        c->onDemand_ = false;
        if (!c->body_.isNull() && c->isActiveAndEnabled()) SyncCollider(*c, false);
      }
    poseGroups_.erase(it);
    // The erase invalidates the iterator, so the loop has to end here.
    return;
  }
}

// Falls back to the last synced centre once the root node is gone.
Vec3 PhysicsScene::PoseCentre(const PoseGroup& g) const {
  const Node* root = g.root.get();
  return root ? root->position() + root->up() * g.height : g.syncedCentre;
}

void PhysicsScene::SyncPoseGroup(PoseGroup& g) {
  const Node* root = g.root.get();
  if (!root || !root->activeInHierarchy()) return;
  for (const Ref<Collider>& ref : g.colliders)
    if (Collider* c = ref.get(); c && !c->body_.isNull() && c->isActiveAndEnabled()) SyncCollider(*c, false);
  // Records where the bodies now are, which can differ from where the nodes are as soon as the
  // root moves again.
  g.syncedCentre = PoseCentre(g);
  ++poseGroupSyncs_;
}

void PhysicsScene::CatchUpNear(const Vec3& from, const Vec3& direction, float length, float radius) const {
  if (poseGroups_.empty()) return;
  const float size = glm::length(direction);
  // The direction need not have unit length. One of nearly zero length becomes a zero vector,
  // which turns the sweep into a point test.
  const Vec3 unit = size > 1e-12f ? direction / size : Vec3(0);
  // Written as a negation so that NaN ends up as 0 together with negative lengths.
  if (!(length >= 0)) length = 0;
  // Bringing bodies to the pose their nodes already show changes nothing
  // a caller could tell, so a const query may do it.
  auto* self = const_cast<PhysicsScene*>(this);
  for (PoseGroup& g : self->poseGroups_) {
    const float reach = g.radius + radius;
    // Both places matter. If a group walked from x = 0 to x = 10 since its last sync, a ray at 10
    // would miss bodies that should be there, and a ray at 0 would hit bodies that have left.
    if (SegmentNearPoint(from, unit, length, PoseCentre(g), reach) ||
        SegmentNearPoint(from, unit, length, g.syncedCentre, reach))
      self->SyncPoseGroup(g);
  }
}

// Pose groups near a trigger or a dynamic body are synced before the step, so that contacts are
// computed from current poses. Groups away from both keep their old poses, which saves the work.
void PhysicsScene::CatchUpNearSensors() {
  std::erase_if(poseGroups_, [](const PoseGroup& g) { return !g.root.get(); });
  if (poseGroups_.empty()) return;
  sensors_.clear();
  for (Collider* c : colliders_) {
    if (c->onDemand_ || c->body_.isNull()) continue;
    // Static and kinematic colliders that are not triggers do not wake a group.
    if (!c->appliedTrigger_ && !world_.IsDynamic(c->body_)) continue;
    // The body's position is the node's, so the shape's centre offset is rotated and added to get
    // the true middle.
    const Vec3 centre = world_.GetPosition(c->body_) + world_.GetRotation(c->body_) * c->appliedShape_.center;
    sensors_.push_back({centre, BoundingRadius(c->appliedShape_)});
  }
  for (PoseGroup& g : poseGroups_) {
    const Vec3 now = PoseCentre(g);
    for (const Sensor& sensor : sensors_) {
      const float reach = g.radius + sensor.radius;
      // Compares plain distances, since squaring the huge radius used for meshes would overflow a
      // float.
      if (glm::distance(now, sensor.centre) <= reach || glm::distance(g.syncedCentre, sensor.centre) <= reach) {
        SyncPoseGroup(g);
        // One sensor in reach is enough; further ones would repeat the same sync.
        break;
      }
    }
  }
}

void PhysicsScene::PullDynamicPoses() {
  if (rigidBodyOrderDirty_) {
    // Parents first: writing a parent's pose moves its children's. An
    // insertion sort keeps the order stable without the temporary buffer a
    // library sort asks for, and a pooled body joining on a shot leaves the
    // list all but sorted.
    for (size_t i = 1; i < rigidBodies_.size(); ++i) {
      // Stopping at equal depth is what keeps the order stable. Depths 0, 2, 1 become 0, 1, 2 by
      // moving the 2 one place right.
      RigidBody* rb = rigidBodies_[i];
      const int depth = Depth(rb->node());
      size_t j = i;
      for (; j > 0 && Depth(rigidBodies_[j - 1]->node()) > depth; --j) rigidBodies_[j] = rigidBodies_[j - 1];
      rigidBodies_[j] = rb;
    }
    rigidBodyOrderDirty_ = false;
  }
  for (RigidBody* rb : rigidBodies_) {
    Collider* shape = rb->primary_;
    if (!shape || shape->body_.isNull()) continue;
    Node& n = rb->node();
    // Handled ahead of the dynamic test, so a requested move also reaches the node of a body that
    // is not dynamic.
    if (rb->pendingMove_) {
      rb->pendingMove_ = false;
      n.SetPositionAndRotation(world_.GetPosition(shape->body_), world_.GetRotation(shape->body_));
      // Marks the node's new version as known. Without this, the next sync would take our own
      // write for a move by game code and push the pose back into the body.
      shape->syncedVersion_ = n.transformVersion();
      continue;
    }
    // A sleeping body has not moved, and leaving its node alone avoids a needless version change.
    if (!world_.IsDynamic(shape->body_) || world_.IsSleeping(shape->body_)) continue;
    if (!Finite(world_.GetPosition(shape->body_)) || !Finite(world_.GetRotation(shape->body_))) {
      // The node still holds the pose of the step before.
      ReportNonFinite(n, "a pose");
      world_.SetPose(shape->body_, n.position(), n.rotation());
      world_.SetVelocity(shape->body_, Vec3(0));
      world_.SetAngularVelocity(shape->body_, Vec3(0));
      continue;
    }
    n.SetPositionAndRotation(world_.GetPosition(shape->body_), world_.GetRotation(shape->body_));
    shape->syncedVersion_ = n.transformVersion();
  }
}

// Runs just before the step, so a velocity that is not finite does not enter the simulation. Both
// velocities are zeroed even if one of them was fine.
void PhysicsScene::StopNonFiniteVelocities() {
  for (RigidBody* rb : rigidBodies_) {
    Collider* shape = rb->primary_;
    if (!shape || shape->body_.isNull() || !world_.IsDynamic(shape->body_)) continue;
    if (Finite(world_.GetVelocity(shape->body_)) && Finite(world_.GetAngularVelocity(shape->body_))) continue;
    ReportNonFinite(rb->node(), "a velocity");
    world_.SetVelocity(shape->body_, Vec3(0));
    world_.SetAngularVelocity(shape->body_, Vec3(0));
  }
}

// The order matters: game changes reach the world first, groups near sensors catch up, bad
// velocities are cleared, and only then does the world advance.
void PhysicsScene::FixedStep(float dt) {
  SyncTransforms();
  CatchUpNearSensors();
  StopNonFiniteVelocities();
  world_.Step(dt);
  PullDynamicPoses();
  // Parts riding on a body that just moved follow it at once.
  if (followerCount_ > 0)
    for (Collider* c : colliders_)
      if (!c->primary_ && c->rigidBody_) SyncCollider(*c, true);
  // Comes last, so handlers see nodes that already stand at the poses after the step.
  DeliverEvents();
}

// --- contacts ---

// Every enabled component on the collider's node, and on its rigid body's
// node when the collider sits on a child, receives the contact.
template <class Call>
void PhysicsScene::DeliverToReceivers(Collider& self, Call&& call) {
  if (!self.isActiveAndEnabled()) return;
  receivers_.clear();
  receivers_.push_back(&self.node());
  // A collider on the rigid body's own node adds no second receiver, which keeps its components
  // from being called twice.
  if (RigidBody* rb = self.attachedRigidbody(); rb && &rb->node() != &self.node()) receivers_.push_back(&rb->node());
  for (Node* n : receivers_) {
    // Index loop: a handler may add components.
    for (size_t i = 0; i < n->components().size(); ++i) {
      Component* comp = n->components()[i].get();
      // Checked per component because an earlier handler in this loop may have disabled it or
      // deactivated the node.
      if (!comp->enabled() || !n->activeInHierarchy()) continue;
      call(*comp);
    }
  }
}

// Each call is guarded separately, so a handler that throws does not keep the remaining components
// from hearing of the contact.
void PhysicsScene::DeliverTrigger(Collider& self, Collider& other, ContactPhase phase) {
  DeliverToReceivers(self, [&](Component& comp) {
    switch (phase) {
      case ContactPhase::Enter: Guarded(comp, "OnTriggerEnter", [&] { comp.OnTriggerEnter(other); }); break;
      case ContactPhase::Stay: Guarded(comp, "OnTriggerStay", [&] { comp.OnTriggerStay(other); }); break;
      case ContactPhase::Exit: Guarded(comp, "OnTriggerExit", [&] { comp.OnTriggerExit(other); }); break;
    }
  });
}

void PhysicsScene::DeliverCollision(Collider& self, Collider& other, const Collision& collision, ContactPhase phase) {
  DeliverToReceivers(self, [&](Component& comp) {
    switch (phase) {
      case ContactPhase::Enter: Guarded(comp, "OnCollisionEnter", [&] { comp.OnCollisionEnter(collision); }); break;
      case ContactPhase::Stay: Guarded(comp, "OnCollisionStay", [&] { comp.OnCollisionStay(collision); }); break;
      case ContactPhase::Exit: Guarded(comp, "OnCollisionExit", [&] { comp.OnCollisionExit(collision); }); break;
    }
  });
}

void PhysicsScene::DeliverEvents() {
  const std::vector<ContactEvent>& events = world_.Events();
  const std::vector<ContactPoint>& points = world_.ContactPoints();
  for (size_t i = 0; i < events.size(); ++i) {
    const ContactEvent& e = events[i];
    // CreateBody stores the Collider pointer as the owner, which is what makes this cast valid. If
    // either owner is null, neither side is told.
    auto* a = static_cast<Collider*>(world_.GetOwner(e.a));
    auto* b = static_cast<Collider*>(world_.GetOwner(e.b));
    if (!a || !b) continue;
    if (e.trigger) {
      DeliverTrigger(*a, *b, e.phase);
      DeliverTrigger(*b, *a, e.phase);
      continue;
    }
    for (int side = 0; side < 2; ++side) {
      Collider& self = side == 0 ? *a : *b;
      Collider& other = side == 0 ? *b : *a;
      // For a box a resting on a floor b the event normal is (0, 1, 0): the box receives it
      // unchanged and the floor receives (0, -1, 0). Relative velocity and impulse flip with it.
      const float sign = side == 0 ? 1.0f : -1.0f;  // event normals point toward a
      contacts_.clear();
      for (uint32_t k = 0; k < e.pointCount; ++k) {
        // An event's points are a slice of the shared array: firstPoint 6 with pointCount 2 means
        // entries 6 and 7.
        const ContactPoint& p = points[e.firstPoint + k];
        contacts_.push_back(CollisionContact{p.point, p.normal * sign, p.separation, &self, &other});
      }
      Collision collision;
      collision.collider = &other;
      collision.rigidbody = other.attachedRigidbody();
      collision.node = &other.node();
      collision.thisCollider = &self;
      collision.relativeVelocity = e.relativeVelocity * sign;
      collision.impulse = e.impulse * sign;
      // A view into contacts_, which is refilled for the next side or event; a handler that wants
      // to keep the points has to copy them.
      collision.contacts = contacts_;
      DeliverCollision(self, other, collision, e.phase);
    }
  }
}

// --- queries ---

RaycastHit PhysicsScene::ToHit(const PhysicsHit& h) const {
  RaycastHit r;
  r.collider = static_cast<Collider*>(h.owner);
  // A hit on a body without an owner still reports point, normal and distance, with its pointers
  // left null.
  if (r.collider) {
    r.rigidbody = r.collider->attachedRigidbody();
    r.node = &r.collider->node();
  }
  r.point = h.point;
  r.normal = h.normal;
  r.distance = h.distance;
  r.triangleIndex = h.triangleIndex;
  return r;
}

// As in the queries that follow, pose groups near the path catch up first; otherwise the world
// would be asked about stale poses.
bool PhysicsScene::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask, QueryTriggers triggers) const {
  CatchUpNear(origin, direction, maxDistance, 0);
  PhysicsHit h;
  if (!world_.Raycast(origin, direction, maxDistance, h, layerMask, triggers)) return false;
  hit = ToHit(h);
  return true;
}

int PhysicsScene::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                             std::vector<RaycastHit>& hits, uint32_t layerMask, QueryTriggers triggers) const {
  CatchUpNear(origin, direction, maxDistance, 0);
  world_.RaycastAll(origin, direction, maxDistance, hitScratch_, layerMask, triggers);
  // Results pass through hitScratch_, a buffer shared by the multi-hit queries, and the caller's
  // list is refilled from it in the world's order.
  hits.clear();
  for (const PhysicsHit& h : hitScratch_) hits.push_back(ToHit(h));
  return int(hits.size());
}

bool PhysicsScene::Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, uint32_t layerMask,
                            QueryTriggers triggers) const {
  // The undivided difference serves as direction because CatchUpNear normalises it; the true
  // length goes in separately.
  CatchUpNear(from, to - from, glm::length(to - from), 0);
  PhysicsHit h;
  if (!world_.Linecast(from, to, h, layerMask, triggers)) return false;
  hit = ToHit(h);
  return true;
}

bool PhysicsScene::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) const {
  // The sphere's radius widens the reach, so groups that the sweep merely grazes are synced too.
  CatchUpNear(origin, direction, maxDistance, radius);
  PhysicsHit h;
  if (!world_.SphereCast(origin, radius, direction, maxDistance, h, layerMask, triggers)) return false;
  hit = ToHit(h);
  return true;
}

int PhysicsScene::SphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                std::vector<RaycastHit>& hits, uint32_t layerMask, QueryTriggers triggers) const {
  CatchUpNear(origin, direction, maxDistance, radius);
  world_.SphereCastAll(origin, radius, direction, maxDistance, hitScratch_, layerMask, triggers);
  hits.clear();
  for (const PhysicsHit& h : hitScratch_) hits.push_back(ToHit(h));
  return int(hits.size());
}

bool PhysicsScene::CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                               float maxDistance, RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) const {
  // The capsule is enclosed in a sphere around its midpoint: end centres 1 apart with radius 0.5
  // give 0.5 + 0.5 = 1. This may sync a group the capsule misses, but not overlook one it meets.
  CatchUpNear((point1 + point2) * 0.5f, direction, maxDistance, radius + glm::distance(point1, point2) * 0.5f);
  PhysicsHit h;
  if (!world_.CapsuleCast(point1, point2, radius, direction, maxDistance, h, layerMask, triggers)) return false;
  hit = ToHit(h);
  return true;
}

int PhysicsScene::CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                 float maxDistance, std::vector<RaycastHit>& hits, uint32_t layerMask,
                                 QueryTriggers triggers) const {
  CatchUpNear((point1 + point2) * 0.5f, direction, maxDistance, radius + glm::distance(point1, point2) * 0.5f);
  world_.CapsuleCastAll(point1, point2, radius, direction, maxDistance, hitScratch_, layerMask, triggers);
  hits.clear();
  for (const PhysicsHit& h : hitScratch_) hits.push_back(ToHit(h));
  return int(hits.size());
}

int PhysicsScene::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& colliders,
                                uint32_t layerMask, QueryTriggers triggers) const {
  // Zero direction and length reduce the path to a point, so the test is simply distance from the
  // centre.
  CatchUpNear(center, Vec3(0), 0, radius);
  world_.OverlapSphere(center, radius, idScratch_, layerMask, triggers);
  colliders.clear();
  // Bodies without an owner are skipped, so the returned count is that of the list, not of the ids
  // found.
  for (BodyId id : idScratch_)
    if (auto* c = static_cast<Collider*>(world_.GetOwner(id))) colliders.push_back(c);
  return int(colliders.size());
}

bool PhysicsScene::CheckSphere(const Vec3& center, float radius, uint32_t layerMask, QueryTriggers triggers) const {
  CatchUpNear(center, Vec3(0), 0, radius);
  return world_.CheckSphere(center, radius, layerMask, triggers);
}

bool PhysicsScene::CheckCapsule(const Vec3& point1, const Vec3& point2, float radius, uint32_t layerMask,
                                QueryTriggers triggers) const {
  CatchUpNear((point1 + point2) * 0.5f, Vec3(0), 0, radius + glm::distance(point1, point2) * 0.5f);
  return world_.CheckCapsule(point1, point2, radius, layerMask, triggers);
}

// --- static geometry for navigation ---

void PhysicsScene::GatherStaticGeometry(std::vector<Vec3>& vertices, std::vector<int>& indices,
                                        uint32_t layerMask) const {
  // Two triangles per box face, indexing corners numbered by sign bits as in the corner loop
  // below; changing either one alone would scramble the faces.
  static const int boxTriangles[36] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                       2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
  // A collider scaled or placed absurdly far (a broken scene file) would
  // make the navigation build overflow: it is left out, and named.
  auto usable = [&](const Collider& c, size_t from) {
    for (size_t i = from; i < vertices.size(); ++i) {
      const Vec3& v = vertices[i];
      // Phrased as a negated "within the limit", so NaN, which fails any comparison, is rejected
      // along with infinite and oversized values.
      if (!(std::fabs(v.x) <= kMaxStaticGeometryCoordinate && std::fabs(v.y) <= kMaxStaticGeometryCoordinate &&
            std::fabs(v.z) <= kMaxStaticGeometryCoordinate)) {
        Log::Error("Physics: collider on " + c.node().Path() +
                   " has geometry that is not finite or lies beyond " +
                   std::to_string(int(kMaxStaticGeometryCoordinate)) +
                   " m (check its position and scale); it is left out of the navigation mesh");
        return false;
      }
    }
    return true;
  };
  for (const Collider* c : colliders_) {
    // Takes what stands still and blocks: no rigid body, no trigger, and a layer in the mask.
    // Layer 3 passes a mask of 8, since 8 >> 3 leaves bit 0 set.
    if (c->rigidBody_ || c->appliedTrigger_ || !((layerMask >> c->appliedLayer_) & 1u)) continue;
    const ShapeDesc& s = c->appliedShape_;
    const Vec3 origin = world_.GetPosition(c->body_);
    const Quat rot = world_.GetRotation(c->body_);
    const int base = int(vertices.size());
    if (s.type == ShapeType::Mesh) {
      if (!s.mesh) continue;
      // The shape's vertices already carry the node's scale, so rotation and position are all that
      // is applied.
      for (const Vec3& v : s.mesh->vertices) vertices.push_back(origin + rot * v);
      if (!usable(*c, size_t(base))) {
        // Vertices are added first and cut off again if unusable. Indices follow only after the
        // check, so none can refer to vertices that were removed.
        vertices.resize(size_t(base));
        continue;
      }
      // Mesh indices count from the mesh's own first vertex; with 24 vertices already gathered,
      // index 2 becomes 26.
      for (uint32_t i : s.mesh->indices) indices.push_back(base + int(i));
      continue;
    }
    Vec3 h = s.halfExtents;
    // Spheres and capsules enter as their bounding boxes. A capsule stands along y, so radius 0.5
    // and height 2 give half extents (0.5, 1, 0.5).
    if (s.type == ShapeType::Sphere) h = Vec3(s.radius);
    if (s.type == ShapeType::Capsule) h = Vec3(s.radius, s.height * 0.5f, s.radius);
    for (int i = 0; i < 8; ++i) {
      Vec3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
      vertices.push_back(origin + rot * (s.center + corner));
    }
    if (!usable(*c, size_t(base))) {
      vertices.resize(size_t(base));
      continue;
    }
    for (int i : boxTriangles) indices.push_back(base + i);
  }
}

}  // namespace engine
