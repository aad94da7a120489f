#pragma once
// One weapon of the player. For now only the ammunition counts the HUD
// shows; firing and reloading come with the weapons module.
#include "engine/core/Component.h"

class WeaponBehavior : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(WeaponBehavior)
 public:
  int bulletsLeft = 0;  // rounds in the magazine
  int ammo = 0;         // spare rounds carried

  void Reflect(engine::FieldVisitor& v) override;
};
