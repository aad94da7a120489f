#pragma once
// A kinematic platform shuttling between where it starts and start +
// `travel`, pausing at each end. The walker parents the player to it while
// the player stands on it, so the player rides along.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class MovingPlatform : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(MovingPlatform)
 public:
  engine::Vec3 travel{0, 0, 6};
  float speed = 1.5f;  // m/s
  float pause = 1;     // seconds at each end

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void FixedUpdate() override;

 private:
  engine::Vec3 start_{0};
  float along_ = 0;  // 0 at the start, 1 at the far end
  float direction_ = 1;
  float waitLeft_ = 0;
};
