#pragma once
// What the player reads of the sights (Ironsights, on the player object):
// the zoom input's tap/hold mode, whether a reload holds the sights down,
// and the camera bob and roll amounts the view applies. Ironsights derives
// from this, so the player reads them as typed fields.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class WeaponSights : public engine::Component {
 public:
  static const char* StaticTypeName() { return "WeaponSights"; }
  enum zoomType { hold = 0, toggle = 1, both = 2 };

  zoomType zoomMode = both;
  bool reloading = false;  // a reload is running
  float sprintStrafeRoll = 2, walkStrafeRoll = 1, lookRoll = 1, btLookRoll = 1, swimLookRoll = 1;
  float rollReturnSpeed = 4, rollReturnSpeedSwim = 2;
  float side = 0, raise = 0;  // the weapon's sway offsets
  // Current camera bob strength: position (right, up) and angles.
  engine::Vec2 camPositionBobAmt{0.03f, 0.05f};
  engine::Vec3 camAngleBobAmt{0.2f, 0.2f, 0.2f};
  float jumpAmt = 0;  // the landing dip, written by the view
};
