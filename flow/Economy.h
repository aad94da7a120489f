#pragma once
// Every change of the saved cash. Rewards add (saturating at the int
// maximum, so a long career never wraps into debt); a purchase spends and
// unlocks in one write of the store, so a stop at any moment leaves either
// the cash unspent and the weapon locked, or both done.
#include <string>

namespace Economy {

// Adds a reward to "Cash"; a negative amount is ignored.
void AddCash(int amount);

// The cash left after paying `price` from `cash`, or -1 when the cash does
// not cover it (a price equal to the cash leaves 0).
int CashAfter(int cash, int price);

// Writes "Cash" = cashAfter and "Weapon" + id = "Unlocked" together.
void PayForWeapon(int cashAfter, int weaponId);

}  // namespace Economy
