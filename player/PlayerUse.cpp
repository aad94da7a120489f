/*
 * Turns the use button and the node under the aim into pickups, soldier orders or move orders.
 * UpdateUseButton records when a press began and what it was aimed at; UpdateUseTarget casts again
 * and acts on both. A soldier that takes orders comes first, then a usable object, then a spot in
 * the world.
 */
#include "player/PlayerUse.h"

#include "contracts/PhysicsLayers.h"
#include "contracts/UsableSoldier.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/PlayerPhysics.h"
#include "player/PlayerSupport.h"

using namespace playersupport;

void PlayerUse::UpdateUseButton() {
  InputControl* input = p_.InputComponent.get();
  if (!input) return;
  if (input->useHold) {
    // useState lets this run only on the first frame of a hold, so the time and target belong to
    // the start of the press.
    if (!p_.useState) {
      p_.usePressTime = Now();
      PlayerHit hit;
      p_.objToPickup =
          PlayerPhysics::Raycast(p_.scene(), p_.AimOrigin(), p_.AimDirection(), p_.reachDistance, p_.rayMask, &hit)
              ? hit.node
              : nullptr;
      p_.useState = true;
    }
  } else if (p_.useState) {
    p_.useReleaseTime = Now();
    p_.useState = false;
    p_.pressButtonUpState = false;
  }
}

void PlayerUse::UpdateUseTarget() {
  FPSRigidBodyWalker* walker = p_.FPSWalkerComponent.get();
  InputControl* input = p_.InputComponent.get();
  const float now = Now();
  if (p_.weaponsSwitching.Get()) return;
  // No use while carrying an object, running forward, or within 0.4 s of a sprint's end.
  if (walker && (walker->holdingObject || (walker->canRun && walker->inputY > 0) ||
                 now < walker->sprintStopTime + 0.4f))
    return;

  const float reach = p_.reachDistance + (walker ? walker->playerHeightMod : 0);
  PlayerHit hit;
  const bool found = PlayerPhysics::Raycast(p_.scene(), p_.AimOrigin(), p_.AimDirection(), reach, p_.rayMask, &hit);
  engine::Node* target = found ? hit.node : nullptr;
  const bool usePress = input && input->usePress;

  if (target && target->layer == PhysicsLayers::kSoldiers && UseSoldier(*target, usePress)) return;
  if (target && target->tag == "Usable") {
    // Normally a tap: pressed at 10.0 and released at 10.2, the difference is -0.2 and the pickup
    // may happen until 10.4. While the button stays down, the last release is usually too old to
    // pass. The aim must still be on the node where the press began.
    if (p_.pickUpBtnState && p_.usePressTime - p_.useReleaseTime < 0.4f && now < p_.usePressTime + 0.4f &&
        p_.objToPickup.get() == target) {
      target->SendMessageUpwards("PickUpItem", &p_.node());
      target->SendMessageUpwards("ActivateObject");
      if (walker) walker->cancelSprint = true;
      p_.pickUpBtnState = false;
      p_.objToPickup = nullptr;
      // Moves the press far into the past, so the same tap can't act twice.
      p_.usePressTime = -8;
    }
    p_.view().UpdateReticle(false);
    return;
  }
  if (p_.crosshairTextureState) p_.view().UpdateReticle(true);
  if (usePress && now > p_.moveCommandedTime + 0.5f && p_.NPCMgrObj) {
    PlayerHit far;
    // Only the world layer is tested, so bodies in the way don't stop the order. Another order
    // needs more than 0.5 s to pass.
    if (PlayerPhysics::Raycast(p_.scene(), p_.AimOrigin(), p_.AimDirection(), 500,
                               PhysicsLayers::Mask({PhysicsLayers::kWorld}), &far)) {
      p_.NPCMgrObj->SendMessage("MoveFolowingNpcs", far.point);
      p_.moveCommandedTime = now;
    }
  }
}

bool PlayerUse::UseSoldier(engine::Node& target, bool usePress) {
  // The body part hit belongs to the soldier whose behaviour is on it or
  // above it.
  UsableSoldier* soldier = nullptr;
  for (engine::Node* n = &target; n && !soldier; n = n->parent()) soldier = n->GetComponent<UsableSoldier>();
  // The cast gives access to the node and the enabled flag. It yields null for a null soldier too,
  // so one test covers both cases.
  auto* behaviour = dynamic_cast<engine::Component*>(soldier);
  if (!behaviour) return false;
  p_.AIComponent = behaviour;
  // Set before the follow test, so it also applies to soldiers that take no orders. For those the
  // false result sends the caller on to its other checks.
  p_.canBackstab = p_.weapon.meleeSwingDelay.Get() > 0 && soldier->PlayerIsBehind() && soldier->Alive();
  if (!soldier->FollowsOnUse() || !behaviour->enabled()) return false;
  p_.view().UpdateReticle(false);
  if (usePress) {
    behaviour->node().SendMessage("CommandNPC");
    if (FPSRigidBodyWalker* walker = p_.FPSWalkerComponent.get()) walker->cancelSprint = true;
  }
  // True even without a press: the soldier still owns the reticle this frame.
  return true;
}
