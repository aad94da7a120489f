#include "player/Ladder.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "player/ClimbVolumeSupport.h"
#include "player/PlayerSupport.h"

LONGSHOT_COMPONENT(Ladder);

void Ladder::Reflect(engine::FieldVisitor& v) {
  v.Field("playerObj", playerObj);
  v.Field("playClimbingAudio", playClimbingAudio);
  v.Field("InputComponent", InputComponent);
}

void Ladder::Start() {
  if (!playerObj) playerObj = climbvolume::FindPlayer(scene());
  if (playerObj && !InputComponent) InputComponent = playerObj->GetComponent<InputControl>();
}

void Ladder::OnTriggerEnter(engine::Collider& other) { OnTriggerStay(other); }

void Ladder::OnTriggerStay(engine::Collider& other) {
  FPSRigidBodyWalker* w = climbvolume::WalkerOf(other, playerObj.get());
  if (!w) return;
  climber_ = w;
  w->climbing = true;
  if (!playClimbingAudio) w->noClimbingSfx = true;
  // A crouch held on the ladder is the way down; it must not count as a
  // crouch press the moment the player steps off at the foot.
  if (std::fabs(w->inputY) < 0.1f && InputComponent && InputComponent->crouchHold) w->crouchState = false;
}

void Ladder::OnTriggerExit(engine::Collider& other) {
  if (FPSRigidBodyWalker* w = climbvolume::WalkerOf(other, playerObj.get())) Release(*w);
}

void Ladder::OnDisable() {
  if (FPSRigidBodyWalker* w = climber_.get()) Release(*w);
}

void Ladder::Release(FPSRigidBodyWalker& w) {
  w.climbing = false;
  w.jumpBtn = false;
  // The jump comes back only a while after stepping off, so the jump button
  // that carried the player up does not also throw him off the top.
  w.landStartTime = playersupport::Now() + 0.25f;
  w.noClimbingSfx = false;
  climber_ = nullptr;
}
