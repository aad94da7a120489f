#include "player/WeaponView.h"

namespace {

// True when `current` differs from what `bound` points at (a destroyed
// target counts as a change to nothing).
bool Changed(engine::Ref<engine::Component>& bound, bool& everBound, engine::Component* current) {
  if (everBound && bound.get() == current) return false;
  bound.Reset(current);
  everBound = true;
  return true;
}

}  // namespace

void CurrentWeaponView::Rebind(engine::Component* weapon) {
  if (!Changed(bound_, everBound_, weapon)) return;
  BindFields(weapon, {{"canZoom", &canZoom},
                      {"zoomIsBlock", &zoomIsBlock},
                      {"blockDefenseAmt", &blockDefenseAmt},
                      {"onlyBlockMelee", &onlyBlockMelee},
                      {"shootStartTime", &shootStartTime},
                      {"fireRate", &fireRate},
                      {"blockCoverage", &blockCoverage},
                      {"blockSound", &blockSound},
                      {"hitCancelsBlock", &hitCancelsBlock},
                      {"meleeSwingDelay", &meleeSwingDelay},
                      {"meleeActive", &meleeActive},
                      {"showZoomedCrosshair", &showZoomedCrosshair},
                      {"showAimingCrosshair", &showAimingCrosshair},
                      {"unarmed", &unarmed},
                      {"bulletsPerClip", &bulletsPerClip},
                      {"bulletsToReload", &bulletsToReload},
                      {"reloadLastStartTime", &reloadLastStartTime},
                      {"reloadLastTime", &reloadLastTime},
                      {"lastReload", &lastReload},
                      {"canJumpZoom", &canJumpZoom},
                      {"shooting", &shooting},
                      {"weaponLookDirection", &weaponLookDirection},
                      {"origin", &origin}});
}

void IronsightsView::Rebind(engine::Component* ironsights) {
  if (!Changed(bound_, everBound_, ironsights)) return;
  BindFields(ironsights, {{"zoomMode", &zoomMode},
                          {"reloading", &reloading},
                          {"rollReturnSpeed", &rollReturnSpeed},
                          {"rollReturnSpeedSwim", &rollReturnSpeedSwim},
                          {"walkStrafeRoll", &walkStrafeRoll},
                          {"sprintStrafeRoll", &sprintStrafeRoll},
                          {"lookRoll", &lookRoll},
                          {"swimLookRoll", &swimLookRoll},
                          {"btLookRoll", &btLookRoll},
                          {"side", &side},
                          {"camPositionBobAmt", &camPositionBobAmt},
                          {"camAngleBobAmt", &camAngleBobAmt},
                          {"jumpAmt", &jumpAmt}});
}

void WeaponPivotView::Rebind(engine::Component* pivot) {
  if (!Changed(bound_, everBound_, pivot)) return;
  BindFields(pivot, {{"deadzoneZooming", &deadzoneZooming},
                     {"deadzoneLooking", &deadzoneLooking},
                     {"swayLeadingMode", &swayLeadingMode}});
}
