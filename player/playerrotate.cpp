/*
 * Keeps the body's heading as one yaw angle, seeded from the node on the first update and written
 * back each frame as a rotation with no pitch or roll.
 */
#include "player/playerrotate.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"

LONGSHOT_COMPONENT(playerrotate);

void playerrotate::Reflect(engine::FieldVisitor& v) {
  v.Field("sensitivity", sensitivity);
  v.Field("climbing", climbing);
  v.Field("ladderforward", ladderforward);
}

void playerrotate::Update() {
  if (!started_) {
    yaw_ = node().eulerAngles().y;
    started_ = true;
  }
  if (climbing) {
    const engine::Vec3 f(ladderforward.x, 0, ladderforward.z);
    // Yaw is measured from +Z, so a ladder forward of (1, 0, 0) gives 90 degrees; a vertical one
    // keeps the last yaw.
    if (glm::length(f) > 1e-4f) yaw_ = glm::degrees(std::atan2(f.x, f.z));
  } else {
    const auto* in = engine::Engine::Current()->Service<engine::InputSystem>();
    if (in) yaw_ += in->GetAxis("Mouse X") * sensitivity;
  }
  node().SetRotation(engine::EulerDegrees({0, yaw_, 0}));
}
