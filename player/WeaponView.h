#pragma once
// What the player module reads of the weapons: the current weapon's
// tunables (contracts/WeaponReadout.h), the sights' state (WeaponSights.h) and
// the pivot's aiming flags (WeaponAim.h), as typed pointers onto the
// contracts' members; with no component bound each reads its fallback.
// Rebind() is cheap to call every frame: it re-points only on a change.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "player/ComponentFields.h"

struct CurrentWeaponView {
  BoundField<bool> canZoom{nullptr, true};
  BoundField<bool> zoomIsBlock;
  BoundField<float> blockDefenseAmt;
  BoundField<bool> onlyBlockMelee;
  BoundField<float> shootStartTime{nullptr, -10};
  BoundField<float> fireRate;
  BoundField<float> blockCoverage;
  BoundField<std::string> blockSound;
  BoundField<bool> hitCancelsBlock;
  BoundField<float> meleeSwingDelay;
  BoundField<bool> meleeActive;
  BoundField<bool> showZoomedCrosshair;
  BoundField<bool> showAimingCrosshair{nullptr, true};
  BoundField<bool> unarmed;
  BoundField<int> bulletsPerClip;
  BoundField<int> bulletsToReload;
  BoundField<float> reloadLastStartTime{nullptr, -10};
  BoundField<float> reloadLastTime;
  BoundField<bool> lastReload;
  BoundField<bool> canJumpZoom;
  BoundField<bool> shooting;
  BoundField<engine::Vec3> weaponLookDirection;
  BoundField<engine::Vec3> origin;
  BoundField<float> readyTimeAmt;
  BoundField<bool> fpZoomForTp;
  BoundField<float> releaseTimer;

  // Re-points the view when the weapon in hand changed.
  void Rebind(engine::Component* weapon);
  engine::Component* target() const { return bound_.get(); }
  // A weapon whose aim button raises a guard instead of the sights.
  bool isBlockingWeapon() const { return bound_ && zoomIsBlock.Get(); }

 private:
  engine::Ref<engine::Component> bound_;
  bool everBound_ = false;
};

// Ironsights on the player object (zoom mode, reload state, view bob and
// roll amounts the camera applies).
struct IronsightsView {
  enum ZoomMode { Hold = 0, Toggle = 1, Both = 2 };
  BoundField<int> zoomMode{nullptr, Both};
  BoundField<bool> reloading;
  BoundField<float> rollReturnSpeed{nullptr, 4};
  BoundField<float> rollReturnSpeedSwim{nullptr, 2};
  BoundField<float> walkStrafeRoll{nullptr, 1};
  BoundField<float> sprintStrafeRoll{nullptr, 2};
  BoundField<float> lookRoll{nullptr, 0.01f};
  BoundField<float> swimLookRoll{nullptr, 0.02f};
  BoundField<float> btLookRoll{nullptr, 0.01f};
  BoundField<float> side;
  // A player without sights still bobs a little when walking.
  BoundField<engine::Vec2> camPositionBobAmt{nullptr, {0.03f, 0.05f}};
  BoundField<engine::Vec3> camAngleBobAmt{nullptr, {0.2f, 0.2f, 0.2f}};
  BoundField<float> jumpAmt;

  void Rebind(engine::Component* ironsights);
  engine::Component* target() const { return bound_.get(); }

 private:
  engine::Ref<engine::Component> bound_;
  bool everBound_ = false;
};

// The weapon sway pivot's aiming flags (crosshair alpha).
struct WeaponPivotView {
  BoundField<bool> deadzoneZooming;
  BoundField<bool> deadzoneLooking;
  BoundField<bool> swayLeadingMode;

  void Rebind(engine::Component* pivot);

 private:
  engine::Ref<engine::Component> bound_;
  bool everBound_ = false;
};
