/*
 * Finds shop entries by exact name or by id, scanning the constant table and returning pointers
 * into it.
 */
#include "weapons/WeaponCatalogue.h"

namespace weapons {

const CatalogueEntry* FindWeapon(std::string_view name) {
  for (const CatalogueEntry& e : kCatalogue)
    if (e.name == name) return &e;
  return nullptr;
}

const CatalogueEntry* FindWeapon(int id) {
  for (const CatalogueEntry& e : kCatalogue)
    if (e.id == id) return &e;
  return nullptr;
}

}  // namespace weapons
