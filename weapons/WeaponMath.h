#pragma once
// Small geometry helpers the weapons share.
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Math.h"

namespace weapons {

// The rotation whose forward (+Z) is `forward` and whose up leans toward `up`.
inline engine::Quat LookRotation(engine::Vec3 forward, engine::Vec3 up = {0, 1, 0}) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return engine::Quat(1, 0, 0, 0);
  const engine::Vec3 z = forward / len;
  if (std::fabs(glm::dot(z, glm::normalize(up))) > 0.999f) up = std::fabs(z.y) > 0.9f ? engine::Vec3(0, 0, 1) : engine::Vec3(0, 1, 0);
  const engine::Vec3 x = glm::normalize(glm::cross(up, z));
  const engine::Vec3 y = glm::cross(z, x);
  return glm::quat_cast(glm::mat3(x, y, z));
}

}  // namespace weapons
