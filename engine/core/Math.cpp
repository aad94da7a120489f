/*
 * Converts between Euler degrees and quaternions, with both directions built on the same yaw *
 * pitch * roll order.
 */
#include "engine/core/Math.h"

#include <cmath>

namespace engine {

Quat EulerDegrees(const Vec3& e) {
  const Vec3 r = glm::radians(e);
  const Quat yaw = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat pitch = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat roll = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return yaw * pitch * roll;
}

Vec3 ToEulerDegrees(const Quat& qIn) {
  // Inverse of yaw * pitch * roll (Y, X, Z intrinsic).
  const Quat q = glm::normalize(qIn);
  const glm::mat3 m = glm::mat3_cast(q);
  // m = Ry * Rx * Rz; m[col][row]
  float sinPitch = -m[2][1];
  // Rounding can push the value just past 1, where asin gives NaN.
  sinPitch = std::fmax(-1.0f, std::fmin(1.0f, sinPitch));
  float pitch = std::asin(sinPitch);
  float yaw, roll;
  if (std::fabs(sinPitch) < 0.9999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near straight up or down, yaw and roll turn about the same axis, so yaw takes the whole
    // turn.
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0;
  }
  Vec3 deg = glm::degrees(Vec3(pitch, yaw, roll));
  // -90 becomes 270.
  for (int i = 0; i < 3; ++i)
    if (deg[i] < 0) deg[i] += 360.0f;
  return deg;
}

}  // namespace engine
