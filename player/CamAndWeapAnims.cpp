/*
 * Picks one animator state from the walker's movement and then copies the local pose of the two
 * bob nodes into the public vectors. The clips move the nodes, and readers take the vectors. A
 * missing walker means idle, and a missing bob node gives zero vectors.
 */
#include "player/CamAndWeapAnims.h"

#include <cmath>
#include <cstring>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "player/FPSRigidBodyWalker.h"

LONGSHOT_COMPONENT(CamAndWeapAnims);

void CamAndWeapAnims::Reflect(engine::FieldVisitor& v) {
  v.Field("camPosAnim", camPosAnim);
  v.Field("camAngleAnim", camAngleAnim);
  v.Field("weapPosAnim", weapPosAnim);
  v.Field("weapAngleAnim", weapAngleAnim);
  v.Field("walker", walker);
  v.Field("camBobObj", camBobObj);
  v.Field("weapBobObj", weapBobObj);
}

namespace {

// Maps an angle into -180 up to but not including 180, so a small backward tilt read as 350
// becomes -10 (530 mod 360 is 170, less 180).
float Signed(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  return a < 0 ? a + 180.0f : a - 180.0f;
}

engine::Vec3 Angles(const engine::Node* n) {
  if (!n) return engine::Vec3(0);
  const engine::Vec3 e = n->localEulerAngles();
  return {Signed(e.x), Signed(e.y), Signed(e.z)};
}

}  // namespace

void CamAndWeapAnims::Start() {
  anim_.Bind(&node(), "CamAndWeapAnims", "Animator");
  PlayIdleAnim();
}

void CamAndWeapAnims::SetFlag(const char* flag) {
  // The animator is touched on a change of state only. The pointer is kept, not the text, so flags
  // must be string literals or live as long.
  if (std::strcmp(flag, flag_) == 0) return;
  flag_ = flag;
  engine::Animator* a = anim_.get();
  if (!a) return;
  for (const char* f : {"Idle", "Walking", "Sprinting", "Stepping"}) a->SetBool(f, std::strcmp(f, flag) == 0);
}

void CamAndWeapAnims::Update() {
  // While the clock stands still, the state and the last pose are kept.
  if (engine::Time().deltaTime <= 0) return;
  const FPSRigidBodyWalker* w = walker.get();
  const bool striding = w && w->grounded && w->moving && !w->swimming;
  // Climbing and wading are strides too (their own step sounds), though
  // they do not bob.
  const bool stepping = w && w->moving && (w->grounded || w->climbing || w->inWater);
  if (striding) w->canRun ? PlaySprintingAnim() : PlayWalkingAnim();
  else if (stepping) PlaySteppingAnim();
  else PlayIdleAnim();
  // The clips' pose of the last frame, as the view and the weapon read it.
  const engine::Node* cam = camBobObj.get();
  const engine::Node* weap = weapBobObj.get();
  camPosAnim = cam ? cam->localPosition() : engine::Vec3(0);
  camAngleAnim = Angles(cam);
  weapPosAnim = weap ? weap->localPosition() : engine::Vec3(0);
  weapAngleAnim = Angles(weap);
}
