#pragma once
// The bot's choice of weapon, as a player who knows the shop would make it:
// the weapons bought (the saved game's ownership), the one in hand and its
// read-outs (rounds in the magazine, spare ammunition), and which weapon
// suits a distance: the scoped rifle far off, an automatic close in.
#include <string_view>

class WeaponReadout;

struct BotWeaponInfo {
  int id;                 // shop id, also the weapon key ("Select Weapon N")
  std::string_view name;  // the weapon object's name
  float bestFrom, bestTo;  // metres it suits
  bool killsWithAnyHit;    // one hit anywhere on the body is enough
};

class BotArsenal {
 public:
  // The weapon in hand (null when the hands are empty or a switch is under way).
  void Observe(const WeaponReadout* held, bool switching);
  // The owned weapon to hold for a target at `distance` (0: none in view,
  // a long-range one for what comes), or 0 for none better than the current.
  int Choose(float distance) const;
  // A weapon found with no rounds left is passed over from then on.
  int heldId() const { return heldId_; }
  bool HeldIsEmpty() const;
  bool HeldNeedsReload(float share) const;
  bool HeldCanReload() const;
  bool HeldCanZoom() const;
  float HeldFireInterval() const;
  bool switching() const { return switching_; }
  const WeaponReadout* held() const { return held_; }

  static const BotWeaponInfo* Info(int id);
  static const BotWeaponInfo* InfoByName(std::string_view name);

 private:
  bool Usable(int id) const;

  const WeaponReadout* held_ = nullptr;
  int heldId_ = 0;
  bool switching_ = false;
  bool spent_[7] = {};
};
