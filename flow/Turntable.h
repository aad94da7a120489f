#pragma once
// Turns its node slowly about the world's up axis: the menu's view of the
// map circles around it, and a weapon on show spins on its stand. Real
// time, so it keeps turning while the clock is stopped.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Turntable : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(Turntable)
 public:
  float degreesPerSecond = 6;

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

 private:
  engine::Vec3 start_{0};
  float angle_ = 0;
};
