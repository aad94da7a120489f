#pragma once
// Joints between two bodies of a PhysicsWorld, for ragdolls. Each joint has
// one frame per body (a pivot and axes in that body's space, the space of
// its node: the shape's centre offset is accounted for by the world).
//   ConeTwist: the frames' X axes are the twist axis; the other body may
//     swing its X away from the first's by up to `swing` and turn about it
//     by up to `twist` either way (shoulders, hips, neck, waist).
//   Hinge: the frames' Z axes are the hinge; the angle between the frames'
//     X axes about it stays within [low, high] (knees, elbows).
// Angles are in radians.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

enum class JointKind { ConeTwist, Hinge };

struct JointDesc {
  JointKind kind = JointKind::ConeTwist;
  BodyId a, b;
  Vec3 pivotA{0}, pivotB{0};
  Quat frameA{1, 0, 0, 0}, frameB{1, 0, 0, 0};
  float swing = 0.5f, twist = 0.3f;  // cone-twist
  float low = 0, high = 2;           // hinge
};

struct JointId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: no joint
  bool isNull() const { return generation == 0; }
  bool operator==(const JointId&) const = default;
};

}  // namespace engine
