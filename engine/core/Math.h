#pragma once
// The engine's math vocabulary. Rotations are quaternions; Euler angles are in
// degrees, applied Z then X then Y (roll, pitch, yaw), the convention the
// scene files and the view control use.
#define GLM_FORCE_DEPTH_ZERO_TO_ONE_OFF
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// Euler angles in degrees (x pitch, y yaw, z roll) to a rotation: yaw about
// world up, then pitch, then roll.
Quat EulerDegrees(const Vec3& euler);
Vec3 ToEulerDegrees(const Quat& q);

inline Vec3 Forward(const Quat& q) { return q * Vec3(0, 0, 1); }
inline Vec3 Right(const Quat& q) { return q * Vec3(1, 0, 0); }
inline Vec3 Up(const Quat& q) { return q * Vec3(0, 1, 0); }

}  // namespace engine
