#include "flow/Turntable.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

LONGSHOT_COMPONENT(Turntable);

void Turntable::Reflect(engine::FieldVisitor& v) { v.Field("degreesPerSecond", degreesPerSecond); }

// The angle is kept here rather than read back from the rotation, whose
// Euler form may come back with x and z flipped past 90 degrees.
void Turntable::Start() { start_ = node().localEulerAngles(); }

void Turntable::Update() {
  angle_ += degreesPerSecond * engine::Time().unscaledDeltaTime;
  if (angle_ >= 360) angle_ -= 360;
  node().SetLocalEulerAngles({start_.x, start_.y + angle_, start_.z});
}
