#pragma once
// What the player's movement asks of the weapon in hand directly, with an
// answer: whether it starts a reload now (a run gives way to it). The weapon
// implements it; the player finds it on the component its inventory names.
class HeldWeapon {
 public:
  // Starts a reload when one is possible; returns whether it did.
  virtual bool CheckForReload() = 0;

 protected:
  ~HeldWeapon() = default;
};
