#include "weapons/PlayerWeapons.h"

#include "engine/core/ComponentRegistry.h"

LONGSHOT_COMPONENT(PlayerWeapons);

void PlayerWeapons::Reflect(engine::FieldVisitor& v) {
  v.Field("CurrentWeaponBehaviorComponent", CurrentWeaponBehaviorComponent);
}
