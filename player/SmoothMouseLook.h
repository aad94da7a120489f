#pragma once
// The player's view control. For now only its base rotation, which the
// mission controller sets from the level's start point; the look itself
// comes with the player module.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class SmoothMouseLook : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(SmoothMouseLook)
 public:
  // The view turns from here; the start point's orientation at mission start.
  engine::Quat originalRotation{1, 0, 0, 0};

  void Reflect(engine::FieldVisitor& v) override;
};
