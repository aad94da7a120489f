#pragma once
// The player HUD's "Health : N" read-out (and its shadow copy). It redraws
// only when the value changed.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class HealthText : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(HealthText)
 public:
  float healthGui = 0;       // value to show
  float oldHealthGui = -512;  // so the first frame always draws
  engine::Color textColor{1, 1, 1, 1};
  bool showNegativeHP = true;

  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;
};
