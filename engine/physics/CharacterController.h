#pragma once
// A kinematic capsule that walks: Move(motion) sweeps it through the static
// world and slides it along what it meets (collide and slide), climbs steps
// up to `stepOffset`, and says whether it stands on ground no steeper than
// `slopeLimit`. Nothing pushes it and gravity is the caller's business.
//
// The node stands at the capsule's foot; the capsule is `height` tall around
// `center`. A CapsuleCollider on the same node (on a kinematic RigidBody) is
// kept to the same size, so shots, sight lines and trigger volumes see the
// body where the controller has put it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace engine {

class CharacterController : public Component {
  LONGSHOT_COMPONENT_TYPE(CharacterController)
 public:
  enum Flags : int { kNone = 0, kSides = 1, kAbove = 2, kBelow = 4 };

  float height = 2;
  float radius = 0.5f;
  Vec3 center{0, 1, 0};
  float stepOffset = 0.3f;
  float slopeLimit = 45;    // degrees; steeper ground is a wall to slide down
  float skinWidth = 0.02f;  // kept between the capsule and what it touches
  LayerMask collisionMask{1u << 0 | 1u << 1};

  void Reflect(FieldVisitor& v) override;
  void Start() override;

  // Moves by `motion` (metres, world axes); returns what was hit (Flags).
  int Move(const Vec3& motion);
  bool isGrounded() const { return grounded_; }
  // Of the last Move, per second of game time.
  Vec3 velocity() const { return velocity_; }
  int collisionFlags() const { return flags_; }

 private:
  struct Capsule {
    Vec3 p1, p2;  // end sphere centres
  };
  struct Hit {
    float distance = 0;
    Vec3 point{0}, normal{0, 1, 0};
  };
  Capsule At(const Vec3& foot) const;
  bool Sweep(const Vec3& foot, const Vec3& dir, float distance, Hit* hit) const;
  bool Walkable(const Hit& hit, const Vec3& foot, float* groundY) const;
  Vec3 Slide(Vec3 foot, Vec3 delta, bool level, int* flags) const;
  Vec3 Descend(Vec3 foot, float distance, int* flags, bool* landed, float* groundY) const;
  Vec3 TryMove(const Vec3& from, const Vec3& motion, float step, int* flags, bool* landed, float* groundY) const;
  void SyncCollider();

  bool grounded_ = false;
  Vec3 velocity_{0};
  int flags_ = kNone;
};

}  // namespace engine
