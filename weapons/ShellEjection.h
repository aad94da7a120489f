#pragma once
// An ejected shell: flies off with the impulse the weapon gave it, rattles
// on the ground under physics and goes back to the pool after its time.
#include "engine/core/Component.h"

class ShellEjection : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(ShellEjection)
 public:
  float shellDuration = 5;
  int poolIndex = 0;

  void Reflect(engine::FieldVisitor& v) override;
  void InitializeShell(int pool, float duration);
  void Update() override;

 private:
  double endTime_ = 0;
};
