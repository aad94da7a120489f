/*
 * Works out new amounts of the saved cash and writes them to the preferences; PayForWeapon stores
 * cashAfter unchecked, so a -1 from CashAfter must stop the purchase first.
 */
#include "flow/Economy.h"

#include <algorithm>
#include <climits>

#include "engine/core/Engine.h"
#include "contracts/PrefKeys.h"

namespace Economy {

void AddCash(int amount) {
  if (amount <= 0) return;
  // A negative saved value counts as 0, and long long lets the sum pass INT_MAX before it is
  // clamped.
  const long long sum = (long long)std::max(0, PrefKeys::Cash.Get()) + amount;
  PrefKeys::Cash.Set(int(std::min<long long>(sum, INT_MAX)));
}

int CashAfter(int cash, int price) {
  if (price < 0 || price > cash) return -1;
  return cash - price;
}

void PayForWeapon(int cashAfter, int weaponId) {
  engine::Prefs().SetMany({
      {std::string(PrefKeys::Cash.name), cashAfter},
      {PrefKeys::WeaponKey(weaponId), std::string(PrefKeys::kUnlocked)},
  });
}

}  // namespace Economy
