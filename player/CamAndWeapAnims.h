#pragma once
// The head bob: four animated vectors on the camera rig that the view and
// the weapon read, played by the rig's bob clips (content/anim/CameraBob.*,
// from tools/gen_weapon_anims.py). The rig's Animator moves two empty
// children, "Cam Bob" (the eye's offset and tilt) and "Weapon Bob" (the
// weapon's), and its flags pick the state: Idle (still), Walking (a
// figure-eight of the eye), Sprinting (faster and wider) or Stepping (a
// ladder or a wade: steps without the bob). The clips call FootstepSfx on
// the rig at each footfall.
#include "engine/anim/AnimatorLink.h"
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
  engine::Ref<engine::Node> camBobObj, weapBobObj;

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // Exactly one of the flags is set.
  void PlayIdleAnim() { SetFlag("Idle"); }
  void PlayWalkingAnim() { SetFlag("Walking"); }
  void PlaySprintingAnim() { SetFlag("Sprinting"); }
  void PlaySteppingAnim() { SetFlag("Stepping"); }
  const std::string& state() const { return anim_.state(); }

 private:
  void SetFlag(const char* flag);

  engine::AnimatorLink anim_;
  const char* flag_ = "";
};
