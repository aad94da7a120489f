#include "player/CamAndWeapAnims.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "player/Damping.h"
#include "player/FPSRigidBodyWalker.h"

LONGSHOT_COMPONENT(CamAndWeapAnims);

void CamAndWeapAnims::Reflect(engine::FieldVisitor& v) {
  v.Field("camPosAnim", camPosAnim);
  v.Field("camAngleAnim", camAngleAnim);
  v.Field("weapPosAnim", weapPosAnim);
  v.Field("weapAngleAnim", weapAngleAnim);
  v.Field("walker", walker);
  v.Field("walkBobRate", walkBobRate);
  v.Field("sprintBobRate", sprintBobRate);
}

namespace {

constexpr float kPi = 3.14159265f;

// Whether the stride phase went through a footfall (a quarter or three
// quarters of the way round) between two frames; `to` may have wrapped.
bool PassedFootfall(float from, float to) {
  auto crossed = [](float a, float b, float at) { return a < at && b >= at; };
  if (to < from) return crossed(from, 2 * kPi, kPi * 1.5f) || crossed(-1, to, kPi * 0.5f);
  return crossed(from, to, kPi * 0.5f) || crossed(from, to, kPi * 1.5f);
}

}  // namespace

void CamAndWeapAnims::Update() {
  const float dt = engine::Time().deltaTime;
  if (dt <= 0) return;
  const FPSRigidBodyWalker* w = walker.get();
  const bool striding = w && w->grounded && w->moving && !w->swimming;
  const float rate = w && w->canRun ? sprintBobRate : walkBobRate;
  // Ease in and out of the stride so stopping does not snap the eye.
  weight_ = damping::MoveTowards(weight_, striding ? (w->canRun ? 1.6f : 1.0f) : 0.0f, dt * 4);
  const float before = phase_;
  phase_ = std::fmod(phase_ + dt * rate * 6.2831853f, 6.2831853f);
  // A foot comes down where the eye is lowest, twice a stride. Climbing and
  // wading are strides too (their own step sounds), though they do not bob.
  const bool stepping = w && w->moving && (w->grounded || w->climbing || w->inWater);
  if (stepping && PassedFootfall(before, phase_)) node().SendMessage("FootstepSfx");
  const float s = std::sin(phase_), c = std::cos(phase_ * 2);
  camPosAnim = engine::Vec3(s * 0.5f, c * 0.5f, 0) * weight_;
  camAngleAnim = engine::Vec3(s * 0.3f, c * 0.3f, s * 0.2f) * weight_;
  weapPosAnim = engine::Vec3(s, -std::fabs(c), 0) * (0.5f * weight_);
  weapAngleAnim = camAngleAnim;
}
