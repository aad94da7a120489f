#pragma once
// The shop's six weapons: id, name (also the shop button's name), price and
// the four display ratings out of 100. Ids are the saved-game numbers
// ("Weapon" + id, "WeaponId") and the inventory's weapon numbers: id k is
// PlayerWeapons.weaponOrder[k]. The ratings are shown, not played: how each
// weapon really fires is set on its weapon object.
#include <array>
#include <string_view>

namespace weapons {

struct CatalogueEntry {
  int id;
  std::string_view name;
  int price;
  std::array<int, 4> ratings;
};

inline constexpr std::array<CatalogueEntry, 6> kCatalogue = {{
    {1, "SCRifle", 10000, {60, 50, 70, 40}},
    {2, "AMRifle", 20000, {80, 40, 60, 30}},
    {3, "CQ16", 30000, {70, 60, 80, 70}},
    {4, "SMG", 40000, {80, 70, 80, 80}},
    {5, "SMG3", 50000, {80, 80, 70, 90}},
    {6, "Slugger", 60000, {90, 70, 80, 70}},
}};

// nullptr for a name or id that is none of the six.
const CatalogueEntry* FindWeapon(std::string_view name);
const CatalogueEntry* FindWeapon(int id);

}  // namespace weapons
