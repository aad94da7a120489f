#pragma once
// What the player asks of its weapon inventory, so that the player's folder
// needs none of the weapons' classes (the weapons read the player, not the
// other way round): which weapon component is in hand (a WeaponReadout) and
// whether a switch is under way.
#include "engine/core/Component.h"

class WeaponInventory : public engine::Component {
 public:
  static const char* StaticTypeName() { return "WeaponInventory"; }
  // The weapon in hand, or nullptr with none.
  virtual engine::Component* WeaponInHand() const = 0;

  bool switching = false;        // true for the switch window after switchTime
  float switchTime = -10;        // game time the last switch started
  // The off-hand grenade throw: under way, being pulled, just thrown.
  bool offhandThrowActive = false, pullGrenadeState = false, grenadeThrownState = false;
};
