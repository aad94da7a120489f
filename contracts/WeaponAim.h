#pragma once
// What the player reads of the weapon pivot's free aiming: whether the look
// input turns the weapon instead of the view, and in which mode. WeaponPivot
// derives from this.
#include "engine/core/Component.h"

class WeaponAim : public engine::Component {
 public:
  static const char* StaticTypeName() { return "WeaponAim"; }

  bool deadzoneLooking = false;  // dead-zone looking is active now
  bool deadzoneZooming = false;  // dead-zone looking only while aiming
  bool swayLeadingMode = false;  // outside it, the weapon leads the look input
};
