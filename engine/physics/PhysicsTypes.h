#pragma once
// Vocabulary of the physics world: body handles, shapes, materials, force
// modes, contact events and query results. No library types appear here, so
// game code and the scene bridge can include it freely.
//
// Conventions: metres, seconds, kilograms; rotations are quaternions; a
// capsule's height is its full length including both caps, along local Y.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

constexpr int kPhysicsLayerCount = 32;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Volumes that shots and sight lines must pass through (sound zones, nav
// blockers) go on this layer; the default query mask skips it.
constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

// A body of a PhysicsWorld. The generation detects a handle kept after its
// body was destroyed and the slot reused.
struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: no body
  bool isNull() const { return generation == 0; }
  bool operator==(const BodyId&) const = default;
};

enum class ForceMode {
  Force,           // newtons, integrated over the next step
  Acceleration,    // m/s^2 over the next step, whatever the mass
  Impulse,         // N*s, applied at once
  VelocityChange,  // m/s, applied at once, whatever the mass
};

// When two surfaces disagree, the mode later in this list wins.
enum class FrictionCombine { Average, Minimum, Multiply, Maximum };

enum class QueryTriggers {
  UseGlobal,  // the world's queriesHitTriggers setting
  Ignore,
  Collide,
};

struct SurfaceMaterial {
  float friction = 0.6f;
  float bounciness = 0;
  FrictionCombine frictionCombine = FrictionCombine::Average;
  FrictionCombine bounceCombine = FrictionCombine::Average;
  bool operator==(const SurfaceMaterial&) const = default;
};

// Static collision geometry: triangles as index triples into vertices.
struct TriangleMesh {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
};

enum class ShapeType { Box, Sphere, Capsule, Mesh };

struct ShapeDesc {
  ShapeType type = ShapeType::Box;
  Vec3 halfExtents{0.5f};  // box
  float radius = 0.5f;     // sphere, capsule
  float height = 2;        // capsule, caps included
  std::shared_ptr<const TriangleMesh> mesh;  // mesh; only on static bodies
  Vec3 center{0};          // offset of the shape from the body origin, in body space

  static ShapeDesc Box(const Vec3& halfExtents, const Vec3& center = Vec3(0)) {
    ShapeDesc s;
    s.type = ShapeType::Box;
    s.halfExtents = halfExtents;
    s.center = center;
    return s;
  }
  static ShapeDesc Sphere(float radius, const Vec3& center = Vec3(0)) {
    ShapeDesc s;
    s.type = ShapeType::Sphere;
    s.radius = radius;
    s.center = center;
    return s;
  }
  static ShapeDesc Capsule(float radius, float height, const Vec3& center = Vec3(0)) {
    ShapeDesc s;
    s.type = ShapeType::Capsule;
    s.radius = radius;
    s.height = height;
    s.center = center;
    return s;
  }
  static ShapeDesc Mesh(std::shared_ptr<const TriangleMesh> mesh) {
    ShapeDesc s;
    s.type = ShapeType::Mesh;
    s.mesh = std::move(mesh);
    return s;
  }
};

struct BodyDesc {
  ShapeDesc shape;
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  float mass = 0;           // 0: static, unless kinematic
  bool kinematic = false;   // moved by the game, pushes dynamic bodies, never pushed
  bool trigger = false;     // no collision response; reports overlaps
  int layer = 0;            // 0..31
  bool useGravity = true;
  bool freezeRotation = false;
  bool continuous = false;  // swept collision for fast small bodies (projectiles)
  SurfaceMaterial material;
  // Velocity loss per second: each step v /= 1 + drag * dt.
  float drag = 0;
  float angularDrag = 0.05f;
  bool enabled = true;      // a disabled body is kept but not in the simulation
  void* owner = nullptr;    // for the bridge to map a body back to its component
  uint64_t userData = 0;
};

struct ContactPoint {
  Vec3 point{0};
  Vec3 normal{0};      // from body b toward body a
  float separation = 0;  // negative when penetrating
  float impulse = 0;     // normal impulse of the last step
};

enum class ContactPhase { Enter, Stay, Exit };

// One body pair's change after a step. a is the body with the lower index.
struct ContactEvent {
  BodyId a, b;
  ContactPhase phase = ContactPhase::Enter;
  bool trigger = false;      // at least one side is a trigger: no points
  Vec3 relativeVelocity{0};  // a's velocity minus b's, taken before the step
  Vec3 impulse{0};           // total impulse on a during the step
  uint32_t firstPoint = 0;   // into PhysicsWorld::ContactPoints()
  uint32_t pointCount = 0;
};

struct PhysicsHit {
  BodyId body;
  void* owner = nullptr;
  uint64_t userData = 0;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  int triangleIndex = -1;  // mesh bodies: the triangle hit
};

}  // namespace engine
