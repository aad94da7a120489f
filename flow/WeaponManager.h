#pragma once
// The mission's loadout: before the player's components start, every weapon
// the player owns (saved "Weapon" + id reads "Unlocked") is marked carried
// and the equipped one ("WeaponId") becomes the inventory's first weapon.
// Sits on the weapon root beside PlayerWeapons; weapons[id - 1] is the
// weapon object of shop id id, the same object as weaponOrder[id].
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class WeaponManager : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(WeaponManager)
 public:
  std::vector<engine::Ref<engine::Node>> weapons;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;

  void EnableSelectedWeapon(int _weaponId);
};
