#pragma once
// The older controller's body turning: the body yaws with the horizontal
// look input, except on a ladder, where it faces the rungs.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class playerrotate : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(playerrotate)
 public:
  float sensitivity = 4;  // degrees per unit of "Mouse X"
  bool climbing = false;  // written by playercontroller
  engine::Vec3 ladderforward{0, 0, 1};

  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;

 private:
  float yaw_ = 0;
  bool started_ = false;
};
