#pragma once
// The player's weapon inventory. For now only the weapon in hand, which the
// HUD reads its ammunition from; switching comes with the weapons module.
#include "contracts/WeaponInventory.h"
#include "engine/core/Ref.h"
#include "weapons/WeaponBehavior.h"

class PlayerWeapons : public WeaponInventory {
  LONGSHOT_COMPONENT_TYPE(PlayerWeapons)
 public:
  engine::Ref<WeaponBehavior> CurrentWeaponBehaviorComponent;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Component* WeaponInHand() const override { return CurrentWeaponBehaviorComponent.get(); }
};
