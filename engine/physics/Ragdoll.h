#pragma once
// Turns an animated body into jointed rigid bodies when it dies. The parts
// are bone nodes below this node that carry a RigidBody and its collider
// (kinematic while alive, so they follow the animation and serve as hit
// zones); `parts` names them with the joint to their nearest part above:
// cone-twist for waist, neck, shoulders and hips, hinges for elbows and
// knees. Limits are measured from the pose the parts had at Start (the
// model's bind pose), so any animated pose a death starts from lies inside.
//
// Activate takes the parts off the animation (the Animator below this node
// is disabled), joins them and pushes the part nearest the hit. A ragdoll
// settles and sleeps; the impulse is capped so a hit cannot throw it away.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsJoint.h"

namespace engine {

class RigidBody;

struct RagdollPart {
  std::string bone;
  JointKind joint = JointKind::ConeTwist;
  float swing = 30, twist = 20;  // cone-twist limits, degrees
  float low = 0, high = 130;     // hinge limits, degrees, about the bone's X axis
  void Reflect(FieldVisitor& v);
};

class Ragdoll : public Component {
  LONGSHOT_COMPONENT_TYPE(Ragdoll)
 public:
  Ragdoll();
  std::vector<RagdollPart> parts;  // the first is the root part (no joint)
  float maxImpulse = 30;           // newton-seconds

  void Reflect(FieldVisitor& v) override;
  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Starts the ragdoll from the current pose, pushing with `impulse` at the
  // world point `point` (a zero impulse: it just collapses). False when it
  // is already active or has no parts (logged).
  bool Activate(const Vec3& impulse, const Vec3& point);
  bool active() const { return active_; }
  // Every part body is asleep.
  bool IsSettled() const;
  // The largest excursion of any joint outside its limits, in degrees.
  float MaxLimitExcess() const;
  // The parts found below (bound at Start, or now when asked earlier).
  int partCount();
  RigidBody* partBody(int i);

  // The humanoid parts of the generated soldier's skeleton.
  static std::vector<RagdollPart> HumanoidParts();

 private:
  struct Bound {
    Ref<Node> node;
    Ref<RigidBody> body;
    int parent = -1;  // index of the part it hangs from
    Quat restRotation{1, 0, 0, 0};  // relative to this node, at Start
    Vec3 axis{0, -1, 0};            // the bone's direction in its own space
  };
  bool Bind();
  void Join(size_t i);
  void DestroyJoints();

  // Bullet lets a heap of limbs tremble on its limits long after it has
  // stopped going anywhere; a ragdoll whose parts have all stayed put for
  // a moment is put to sleep.
  void SleepWhenStill();
  struct Anchor {
    Vec3 position;
    Quat rotation;
  };
  std::vector<Anchor> anchors_;
  float stillFor_ = 0;

  std::vector<Bound> bodies_;
  std::vector<JointId> joints_;
  bool bound_ = false;
  bool active_ = false;
};

}  // namespace engine
