/*
 * Aims typed pointers at the members of the weapon, sights and pivot components, so that readers
 * get live values without knowing the component classes. Each Rebind asks Changed whether the
 * component is a new one, casts it to its contract once, and then points every field at a member
 * or at null. Null selects the field's fallback. The pointers lead into the component itself, so a
 * switch has to be followed by Rebind before the fields are read.
 */
#include "player/WeaponView.h"

#include "contracts/WeaponReadout.h"
#include "contracts/WeaponAim.h"
#include "contracts/WeaponSights.h"

namespace {

// True when `current` differs from what `bound` points at (a destroyed
// target counts as a change to nothing).
bool Changed(engine::Ref<engine::Component>& bound, bool& everBound, engine::Component* current) {
  // The everBound flag lets the first call through even for a null component, which an empty
  // reference would otherwise match.
  if (everBound && bound.get() == current) return false;
  bound.Reset(current);
  everBound = true;
  return true;
}

// T is deduced from both arguments, so a contract member whose type differs from the field's stops
// the build.
template <class T>
void Point(BoundField<T>& field, T* member) {
  field.ptr = member;
}

}  // namespace

// The weapon's fields are its contract's members: a renamed field fails to
// compile here instead of reading a fallback.
void CurrentWeaponView::Rebind(engine::Component* weapon) {
  if (!Changed(bound_, everBound_, weapon)) return;
  // The cast gives null for no weapon and also for a component without this contract; either way
  // the fields below fall back.
  WeaponReadout* w = dynamic_cast<WeaponReadout*>(weapon);
  // These are addresses, not copies: a change the weapon makes later shows up without another
  // Rebind.
  Point(canZoom, w ? &w->canZoom : nullptr);
  Point(zoomIsBlock, w ? &w->zoomIsBlock : nullptr);
  Point(blockDefenseAmt, w ? &w->blockDefenseAmt : nullptr);
  Point(onlyBlockMelee, w ? &w->onlyBlockMelee : nullptr);
  Point(shootStartTime, w ? &w->shootStartTime : nullptr);
  Point(fireRate, w ? &w->fireRate : nullptr);
  Point(blockCoverage, w ? &w->blockCoverage : nullptr);
  Point(blockSound, w ? &w->blockSound : nullptr);
  Point(hitCancelsBlock, w ? &w->hitCancelsBlock : nullptr);
  Point(meleeSwingDelay, w ? &w->meleeSwingDelay : nullptr);
  Point(meleeActive, w ? &w->meleeActive : nullptr);
  Point(showZoomedCrosshair, w ? &w->showZoomedCrosshair : nullptr);
  Point(showAimingCrosshair, w ? &w->showAimingCrosshair : nullptr);
  Point(unarmed, w ? &w->unarmed : nullptr);
  Point(bulletsPerClip, w ? &w->bulletsPerClip : nullptr);
  Point(bulletsToReload, w ? &w->bulletsToReload : nullptr);
  Point(reloadLastStartTime, w ? &w->reloadLastStartTime : nullptr);
  Point(reloadLastTime, w ? &w->reloadLastTime : nullptr);
  Point(lastReload, w ? &w->lastReload : nullptr);
  Point(canJumpZoom, w ? &w->canJumpZoom : nullptr);
  Point(shooting, w ? &w->shooting : nullptr);
  Point(weaponLookDirection, w ? &w->weaponLookDirection : nullptr);
  Point(origin, w ? &w->origin : nullptr);
  Point(readyTimeAmt, w ? &w->readyTimeAmt : nullptr);
  Point(fpZoomForTp, w ? &w->fpZoomForTp : nullptr);
  Point(releaseTimer, w ? &w->releaseTimer : nullptr);
}

void IronsightsView::Rebind(engine::Component* ironsights) {
  if (!Changed(bound_, everBound_, ironsights)) return;
  WeaponSights* s = dynamic_cast<WeaponSights*>(ironsights);
  // zoomMode is viewed as a plain int below, which needs a type as wide as an int; a change in
  // zoomType's size stops the build here.
  static_assert(sizeof(WeaponSights::zoomType) == sizeof(int));
  Point(zoomMode, s ? reinterpret_cast<int*>(&s->zoomMode) : nullptr);
  Point(reloading, s ? &s->reloading : nullptr);
  Point(rollReturnSpeed, s ? &s->rollReturnSpeed : nullptr);
  Point(rollReturnSpeedSwim, s ? &s->rollReturnSpeedSwim : nullptr);
  Point(walkStrafeRoll, s ? &s->walkStrafeRoll : nullptr);
  Point(sprintStrafeRoll, s ? &s->sprintStrafeRoll : nullptr);
  Point(lookRoll, s ? &s->lookRoll : nullptr);
  Point(swimLookRoll, s ? &s->swimLookRoll : nullptr);
  Point(btLookRoll, s ? &s->btLookRoll : nullptr);
  Point(side, s ? &s->side : nullptr);
  Point(camPositionBobAmt, s ? &s->camPositionBobAmt : nullptr);
  Point(camAngleBobAmt, s ? &s->camAngleBobAmt : nullptr);
  Point(jumpAmt, s ? &s->jumpAmt : nullptr);
}

void WeaponPivotView::Rebind(engine::Component* pivot) {
  if (!Changed(bound_, everBound_, pivot)) return;
  // A pivot without the WeaponAim contract is treated like no pivot: all three flags read their
  // fallbacks.
  WeaponAim* a = dynamic_cast<WeaponAim*>(pivot);
  Point(deadzoneZooming, a ? &a->deadzoneZooming : nullptr);
  Point(deadzoneLooking, a ? &a->deadzoneLooking : nullptr);
  Point(swayLeadingMode, a ? &a->swayLeadingMode : nullptr);
}
