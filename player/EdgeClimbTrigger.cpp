/*
 * Hauls the player's walker up while its collider overlaps this trigger, rewriting the walker's
 * climbing flags on each stay call; exit clears two of them and disables this node's box.
 */
#include "player/EdgeClimbTrigger.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "player/ClimbVolumeSupport.h"

LONGSHOT_COMPONENT(EdgeClimbTrigger);

void EdgeClimbTrigger::Reflect(engine::FieldVisitor& v) {
  v.Field("upwardPullForce", upwardPullForce);
  v.Field("playerObj", playerObj);
}

void EdgeClimbTrigger::Start() {
  if (!playerObj) playerObj = climbvolume::FindPlayer(scene());
}

// Entry counts as a first stay, so the pull starts with the entering call.
void EdgeClimbTrigger::OnTriggerEnter(engine::Collider& other) { OnTriggerStay(other); }

void EdgeClimbTrigger::OnTriggerStay(engine::Collider& other) {
  FPSRigidBodyWalker* w = climbvolume::WalkerOf(other, playerObj.get());
  if (!w) return;
  w->PullUp(upwardPullForce);
  w->climbing = true;
  w->noClimbingSfx = true;
  w->inputY = 1;
  // TestGround in the walker also reports ground while climbing is set.
  w->grounded = true;
  w->jumpBtn = false;
}

void EdgeClimbTrigger::OnTriggerExit(engine::Collider& other) {
  FPSRigidBodyWalker* w = climbvolume::WalkerOf(other, playerObj.get());
  if (!w) return;
  w->climbing = false;
  w->noClimbingSfx = false;
  if (auto* box = node().GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
}
