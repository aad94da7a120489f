/*
 * Holds the shop's fixed weapon table and finds entries by id or name; results point into constant
 * static data, so they stay valid for the whole run.
 */
#include "flow/ShopCatalogue.h"

namespace {

// Keep ids equal to position plus one: ById indexes with id - 1 and does not compare the stored
// id.
constexpr std::array<ShopWeapon, ShopCatalogue::kCount> kWeapons = {{
    {1, "SCRifle", "10000", {60, 50, 70, 40}},
    {2, "AMRifle", "20000", {80, 40, 60, 30}},
    {3, "CQ16", "30000", {70, 60, 80, 70}},
    {4, "SMG", "40000", {80, 70, 80, 80}},
    {5, "SMG3", "50000", {80, 80, 70, 90}},
    {6, "Slugger", "60000", {90, 70, 80, 70}},
}};

}  // namespace

const std::array<ShopWeapon, ShopCatalogue::kCount>& ShopCatalogue::All() { return kWeapons; }

const ShopWeapon* ShopCatalogue::ById(int id) {
  return id >= 1 && id <= kCount ? &kWeapons[size_t(id - 1)] : nullptr;
}

const ShopWeapon* ShopCatalogue::ByName(std::string_view name) {
  for (const auto& w : kWeapons)
    if (w.name == name) return &w;
  return nullptr;
}
