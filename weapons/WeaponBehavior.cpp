#include "weapons/WeaponBehavior.h"

#include "engine/core/ComponentRegistry.h"

LONGSHOT_COMPONENT(WeaponBehavior);

void WeaponBehavior::Reflect(engine::FieldVisitor& v) {
  v.Field("bulletsLeft", bulletsLeft);
  v.Field("ammo", ammo);
}
