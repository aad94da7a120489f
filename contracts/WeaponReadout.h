#pragma once
// What the player reads of the weapon in its hands: whether and how it aims
// or blocks, its melee and reload timing, whether it is shooting and where
// it aims. WeaponBehavior derives from this (and answers HeldWeapon), so the player reads these as
// typed fields (a renamed field does not compile) without the weapons'
// folder. The weapon writes them; the player only reads them.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class WeaponReadout : public engine::Component {
 public:
  static const char* StaticTypeName() { return "WeaponReadout"; }

  bool unarmed = false;  // the empty-hands entry
  bool canZoom = true;
  bool zoomIsBlock = false;  // the aim button raises a guard instead of the sights
  bool hitCancelsBlock = true;
  bool onlyBlockMelee = false;
  float blockDefenseAmt = 0.5f;
  float blockCoverage = 0.45f;
  std::string blockSound;
  bool canJumpZoom = false;
  bool fpZoomForTp = false;  // scoped: aims through the scope even from third person
  bool showZoomedCrosshair = false;
  bool showAimingCrosshair = true;
  float fireRate = 0.097f;
  float shootStartTime = -1;  // game time of the last shot
  bool shooting = false;      // a shot within the last 0.2 s
  float meleeSwingDelay = 0;  // not 0: a melee weapon
  bool meleeActive = false;   // an off-hand melee is running
  float readyTimeAmt = 0.6f;  // after a switch, time until it may fire
  float releaseTimer = -10;
  int bulletsLeft = 0;
  int ammo = 150;
  int bulletsPerClip = 30;
  int bulletsToReload = 50;
  float reloadLastTime = 1.2f;
  float reloadLastStartTime = -16;
  bool lastReload = false;
  engine::Vec3 weaponLookDirection{0, 0, 1};
  engine::Vec3 origin{0};  // where the aim ray starts (the camera)
};
