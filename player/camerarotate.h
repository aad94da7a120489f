#pragma once
// The older controller's view pitch: up and down with the vertical look
// input, within limits. "dorecoil" with a value kicks the view up by frame
// time x value x 20 degrees (hits and hazards send it).
#include "engine/core/Component.h"

class camerarotate : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(camerarotate)
 public:
  float sensitivity = 4;  // degrees per unit of "Mouse Y"
  float minimumY = -80, maximumY = 80;
  float pitch = 0;        // degrees, up positive

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
};
