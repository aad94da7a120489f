#pragma once
// What the player asks of its weapon inventory, so that the player's folder
// needs none of the weapons' classes (the weapons read the player, not the
// other way round): which weapon component is in hand. The player reads the
// rest of a weapon's state through the fields it binds by name.
#include "engine/core/Component.h"

class WeaponInventory : public engine::Component {
 public:
  static const char* StaticTypeName() { return "WeaponInventory"; }
  // The weapon in hand, or nullptr with none.
  virtual engine::Component* WeaponInHand() const = 0;
};
