/*
 * Answers questions about the player by reading the walker, the FPSPlayer and the current weapon
 * at the moment of the call. Awake finds the two components on this node, and the getters build on
 * those references. When the walker is missing, its getters fall back to false, zero, null or a
 * default height.
 */
#include "player/PlayerPresenceLink.h"

#include "contracts/ShotEffects.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/physics/CapsuleCollider.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"

LONGSHOT_COMPONENT(PlayerPresenceLink);

void PlayerPresenceLink::Awake() {
  player_ = node().GetComponent<FPSPlayer>();
  walker_ = node().GetComponent<FPSRigidBodyWalker>();
}

engine::Node* PlayerPresenceLink::body() const { return &node(); }

engine::Node* PlayerPresenceLink::leanObject() const {
  FPSRigidBodyWalker* w = walker_.get();
  return w ? w->leanObj.get() : nullptr;
}

// A walker alone isn't enough: it must also have its capsule. Until then capsuleHeight answers 2.
bool PlayerPresenceLink::bodyReady() const {
  FPSRigidBodyWalker* w = walker_.get();
  return w && w->capsule();
}

float PlayerPresenceLink::capsuleHeight() const {
  FPSRigidBodyWalker* w = walker_.get();
  return w && w->capsule() ? w->capsuleHeight() : 2.0f;
}

bool PlayerPresenceLink::crouched() const { return walker_ && walker_->crouched; }
bool PlayerPresenceLink::prone() const { return walker_ && walker_->prone; }
bool PlayerPresenceLink::sprinting() const { return walker_ && walker_->sprintActive; }
float PlayerPresenceLink::leanAmount() const { return walker_ ? walker_->leanAmt : 0.0f; }
float PlayerPresenceLink::dropTime() const { return walker_ ? walker_->dropTime : 0.0f; }
bool PlayerPresenceLink::dead() const { return player_ && player_->dead(); }

bool PlayerPresenceLink::meleeStrike() const {
  FPSPlayer* p = player_.get();
  // The weapon in hand can change between calls, so the view is bound afresh before it is read.
  // This is why weapon_ is mutable.
  weapon_.Rebind(p ? p->WeaponBehaviorComponent.get() : nullptr);
  return weapon_.meleeSwingDelay.Get() > 0 || weapon_.meleeActive.Get();
}

void PlayerPresenceLink::ActivateBulletTime(float duration) {
  // The sequence is started on the FPSPlayer, so it runs as that component's and not as this
  // link's.
  if (FPSPlayer* p = player_.get()) p->StartSequence(p->ActivateBulletTime(duration));
}

engine::Component* PlayerPresenceLink::bodyCollider() const {
  FPSRigidBodyWalker* w = walker_.get();
  return w ? w->capsule() : nullptr;
}

contracts::ShotEffects* PlayerPresenceLink::shotEffects() const {
  FPSPlayer* p = player_.get();
  // Null also when the effects component doesn't implement the interface.
  return p ? dynamic_cast<contracts::ShotEffects*>(p->WeaponEffectsComponent.get()) : nullptr;
}
