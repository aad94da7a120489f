#pragma once
// The player's side of the soldiers' view of it (contracts/PlayerPresence.h):
// posture, lean, fall and weapon state read from the walker, the hub and the
// weapon in hand.
// Sits on the player's body node beside FPSPlayer.
#include "contracts/PlayerPresence.h"
#include "engine/core/Ref.h"
#include "player/WeaponView.h"

class FPSPlayer;
class FPSRigidBodyWalker;

class PlayerPresenceLink : public contracts::PlayerPresence {
  LONGSHOT_COMPONENT_TYPE(PlayerPresenceLink)
 public:
  void Awake() override;

  engine::Node* body() const override;
  engine::Node* leanObject() const override;
  bool bodyReady() const override;
  float capsuleHeight() const override;
  bool crouched() const override;
  bool prone() const override;
  bool sprinting() const override;
  float leanAmount() const override;
  float dropTime() const override;
  bool dead() const override;
  bool meleeStrike() const override;
  void ActivateBulletTime(float duration) override;
  engine::Component* bodyCollider() const override;
  contracts::ShotEffects* shotEffects() const override;

 private:
  engine::Ref<FPSPlayer> player_;
  engine::Ref<FPSRigidBodyWalker> walker_;
  mutable CurrentWeaponView weapon_;
};
