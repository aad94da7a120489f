#include "flow/WeaponManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "contracts/PrefKeys.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"

LONGSHOT_COMPONENT(WeaponManager);

void WeaponManager::Reflect(engine::FieldVisitor& v) { v.Field("weapons", weapons); }

// Awake runs for every object of the scene before any Start, so the
// inventory starts with the loadout already in place.
void WeaponManager::Awake() { EnableSelectedWeapon(PrefKeys::WeaponId.Get()); }

void WeaponManager::EnableSelectedWeapon(int _weaponId) {
  for (int id = 1; id <= int(weapons.size()); ++id) {
    // The first weapon is owned from the first start of the main menu on; a
    // mission reached without it (a test, a direct start) still gets it.
    if (!PrefKeys::WeaponUnlocked(id) && id != 1) continue;
    engine::Node* obj = weapons[id - 1].get();
    WeaponBehavior* w = obj ? obj->GetComponent<WeaponBehavior>() : nullptr;
    if (!w) {
      engine::Log::Error("<color=red>WeaponManager:</color> " + node().Path() + ": weapons." +
                         std::to_string(id - 1) + " names no weapon object");
      continue;
    }
    w->haveWeapon = true;
  }
  if (auto* inventory = node().GetComponent<PlayerWeapons>()) inventory->firstWeapon = _weaponId;
}
