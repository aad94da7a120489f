/*
 * Shuttles the node along travel in fixed physics steps, keeping its place as a fraction of the
 * path.
 */
#include "player/MovingPlatform.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/RigidBody.h"

LONGSHOT_COMPONENT(MovingPlatform);

void MovingPlatform::Reflect(engine::FieldVisitor& v) {
  v.Field("travel", travel);
  v.Field("speed", speed);
  v.Field("pause", pause);
}

void MovingPlatform::Start() { start_ = node().position(); }

void MovingPlatform::FixedUpdate() {
  const float step = engine::Time().fixedDeltaTime;
  const float length = glm::length(travel);
  if (length <= 0 || speed <= 0 || engine::Time().timeScale <= 0) return;
  if (waitLeft_ > 0) {
    waitLeft_ -= step;
    return;
  }
  // Dividing by length turns metres into a fraction: at 1.5 m/s over 6 m, a 0.02 s step adds
  // 0.005.
  along_ += direction_ * speed * step / length;
  if (along_ >= 1 || along_ <= 0) {
    // Clamping lands the platform exactly on the end before it turns round and waits.
    along_ = std::clamp(along_, 0.0f, 1.0f);
    direction_ = -direction_;
    waitLeft_ = pause;
  }
  const engine::Vec3 target = start_ + travel * along_;
  if (auto* rb = node().GetComponent<engine::RigidBody>()) rb->MovePosition(target);
  else node().SetPosition(target);
}
