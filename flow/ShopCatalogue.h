#pragma once
// The six weapons of the shop: id, name (also the name of the weapon's
// button in the shop), price text and the four display ratings out of 100.
// Ratings are display values only; a weapon's behaviour is set on its weapon
// object. Weapon id k is entry k of the inventory's weapon order.
#include <array>
#include <optional>
#include <string_view>

struct ShopWeapon {
  int id;
  std::string_view name;
  std::string_view price;  // the price text the buy step parses
  std::array<int, 4> ratings;
};

class ShopCatalogue {
 public:
  static constexpr int kCount = 6;

  static const std::array<ShopWeapon, kCount>& All();
  // Null for an id outside 1..6 or a name that is none of the six.
  static const ShopWeapon* ById(int id);
  static const ShopWeapon* ByName(std::string_view name);
};
