#pragma once
// The head bob: four animated vectors on the camera rig that the view and
// the weapon read. Content animation clips would drive them; until the
// engine plays clips on this rig they are driven here from the walker's
// stride, so the view bobs the way the clips did: a figure-eight of the eye
// while walking, faster and wider while running, still when standing. Each
// footfall of the stride sends "FootstepSfx" to the rig, as the clips'
// events did.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class FPSRigidBodyWalker;

class CamAndWeapAnims : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(CamAndWeapAnims)
 public:
  engine::Vec3 camPosAnim{0};
  engine::Vec3 camAngleAnim{0};
  engine::Vec3 weapPosAnim{0};
  engine::Vec3 weapAngleAnim{0};
  engine::Ref<FPSRigidBodyWalker> walker;
  float walkBobRate = 1.8f;   // strides per second at walking speed
  float sprintBobRate = 2.6f;

  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;

 private:
  float phase_ = 0;
  float weight_ = 0;
};
