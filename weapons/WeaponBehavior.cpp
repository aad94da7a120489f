/*
 * Readies a weapon when it is selected and holds the state that its firing, reloading and
 * presentation code share. The links to the player rig come from the PlayerWeapons above this
 * object: FindRig stores them and may run from OnEnable, Start or InitializeWeapon, whichever
 * comes first. InitializeWeapon then drops any pull in progress and picks the next state, and
 * SetState records the change and its time. The rig, the view and the sound channels may each be
 * null, so the helpers test for them before use. OnDisable ends what a weapon put away must not
 * carry on.
 */
#include "weapons/WeaponBehavior.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/SmoothMouseLook.h"
#include "weapons/Ironsights.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponEffects.h"

LONGSHOT_COMPONENT(WeaponBehavior);

namespace {
const std::vector<const char*> kStateNames = {"holstered", "raising", "ready", "firing", "reloading", "lowering"};
}

// Each field goes under its member's own name, including members inherited from the base classes
// such as bulletsLeft and fireRate. Renaming a string here breaks the match with data stored under
// the old name. Runtime values are listed beside the tunables, but the doubles nextFireTime,
// lastFireTime and oldTime are not.
void WeaponBehavior::Reflect(engine::FieldVisitor& v) {
  v.Field("haveWeapon", haveWeapon);
  v.Field("cycleSelect", cycleSelect);
  v.Field("droppable", droppable);
  v.Field("addsToTotalWeaps", addsToTotalWeaps);
  v.Field("weaponNumber", weaponNumber);
  v.Field("dropWillDupe", dropWillDupe);
  v.Field("verticalWeapon", verticalWeapon);
  v.Field("unarmed", unarmed);
  v.Field("isOffhandThrow", isOffhandThrow);
  v.Field("readyTime", readyTime);
  v.Field("offhandThrowReadyMod", offhandThrowReadyMod);
  v.Field("readyTimeAmt", readyTimeAmt);
  v.Field("startTime", startTime);
  v.Field("readySnd", readySnd);
  v.Field("damage", damage);
  v.Field("damageAmt", damageAmt);
  v.Field("force", force);
  v.Field("range", range);
  v.Field("rangeAmt", rangeAmt);
  v.Field("fireRate", fireRate);
  v.Field("projectileCount", projectileCount);
  v.Field("hitCount", hitCount);
  v.Field("projectilePoolIndex", projectilePoolIndex);
  v.Field("projSpawnForward", projSpawnForward);
  v.Field("projectileForce", projectileForce);
  v.Field("pullProjectileForce", pullProjectileForce);
  v.Field("minimumProjForce", minimumProjForce);
  v.Field("projectileForceAmt", projectileForceAmt);
  v.Field("projRotUp", projRotUp);
  v.Field("projRotSide", projRotSide);
  v.Field("fireOnRelease", fireOnRelease);
  v.Field("fireOnReleaseState", fireOnReleaseState);
  v.Field("doReleaseFire", doReleaseFire);
  v.Field("useWeaponKick", useWeaponKick);
  v.Field("pullTime", pullTime);
  v.Field("pullTimer", pullTimer);
  v.Field("releaseTime", releaseTime);
  v.Field("releaseTimer", releaseTimer);
  v.Field("maxHoldTime", maxHoldTime);
  v.Field("fireHoldTimer", fireHoldTimer);
  v.Field("fireHoldMult", fireHoldMult);
  v.Field("pullBackAmt", pullBackAmt);
  v.Field("pullAnimState", pullAnimState);
  v.Field("releaseAnimState", releaseAnimState);
  v.Field("fuseTime", fuseTime);
  v.Field("fireModeSelectable", fireModeSelectable);
  v.Field("fireModeState", fireModeState);
  v.Field("semiAuto", semiAuto);
  v.Field("semiState", semiState);
  v.Field("burstFire", burstFire);
  v.Field("burstAndAuto", burstAndAuto);
  v.Field("burstShots", burstShots);
  v.Field("burstState", burstState);
  v.Field("burstShotsFired", burstShotsFired);
  v.Field("burstHold", burstHold);
  v.Field("silentShots", silentShots);
  v.Field("initialSilentShots", initialSilentShots);
  v.Field("fireableUnderwater", fireableUnderwater);
  v.Field("waterFireState", waterFireState);
  v.Field("cantFireState", cantFireState);
  v.Field("shootStartTime", shootStartTime);
  v.Field("meleeSwingDelay", meleeSwingDelay);
  v.Field("tpMeleeSwingDelay", tpMeleeSwingDelay);
  v.Field("offhandMeleeAttack", offhandMeleeAttack);
  v.Field("meleeAttackTime", meleeAttackTime);
  v.Field("offhandMeleeDelay", offhandMeleeDelay);
  v.Field("offhandMeleeRange", offhandMeleeRange);
  v.Field("offhandMeleeDamage", offhandMeleeDamage);
  v.Field("meleeIfNoAmmo", meleeIfNoAmmo);
  v.Field("lastMeleeTime", lastMeleeTime);
  v.Field("meleeActive", meleeActive);
  v.Field("swingSide", swingSide);
  v.Field("bulletMask", bulletMask);
  v.Field("liquidMask", liquidMask);
  v.Field("gunAnglesTarget", gunAnglesTarget);
  v.Field("gunAngles", gunAngles);
  v.Field("gunAngleVel", gunAngleVel);
  v.Field("canShoot", canShoot);
  v.Field("shooting", shooting);
  v.Field("sprintAnimState", sprintAnimState);
  v.Field("sprintState", sprintState);
  v.Field("recoveryTime", recoveryTime);
  v.Field("recoveryTimeAmt", recoveryTimeAmt);
  v.Field("PistolSprintAnim", PistolSprintAnim);
  v.Field("direction", direction);
  v.Field("weaponLookDirection", weaponLookDirection);
  v.Field("origin", origin);
  v.Field("disableFiring", disableFiring);
  v.Field("bulletsJustFired", bulletsJustFired);
  v.Field("useTracers", useTracers);
  v.Field("shotSpread", shotSpread);
  v.Field("shotSpreadAmt", shotSpreadAmt);
  v.Field("kickUp", kickUp);
  v.Field("kickSide", kickSide);
  v.Field("kickRoll", kickRoll);
  v.Field("kickUpAmt", kickUpAmt);
  v.Field("kickSideAmt", kickSideAmt);
  v.Field("kickRollAmt", kickRollAmt);
  v.Field("kickBackAmtUnzoom", kickBackAmtUnzoom);
  v.Field("kickBackAmtZoom", kickBackAmtZoom);
  v.Field("useViewClimb", useViewClimb);
  v.Field("viewClimbUp", viewClimbUp);
  v.Field("viewClimbSide", viewClimbSide);
  v.Field("viewClimbRight", viewClimbRight);
  v.Field("useRecoilIncrease", useRecoilIncrease);
  v.Field("shotsBeforeRecoil", shotsBeforeRecoil);
  v.Field("viewKickIncrease", viewKickIncrease);
  v.Field("aimDirRecoilIncrease", aimDirRecoilIncrease);
  v.Field("randZkick", randZkick);
  v.Field("spawnShell", spawnShell);
  v.Field("fireSnd", fireSnd);
  v.Field("meleeSnd", meleeSnd);
  v.Field("noammoSnd", noammoSnd);
  v.Field("pullSnd", pullSnd);
  v.Field("fireVol", fireVol);
  v.Field("schedulingTime", schedulingTime);
  v.Field("firingPauseMinimumTime", firingPauseMinimumTime);
  v.Field("curAutofireAsource", curAutofireAsource);
  v.Field("firePitch", firePitch);
  v.Field("audioDisabled", audioDisabled);
  v.Field("ammo", ammo);
  v.Field("bulletsLeft", bulletsLeft);
  v.Field("bulletsPerClip", bulletsPerClip);
  v.Field("bulletsToReload", bulletsToReload);
  v.Field("maxAmmo", maxAmmo);
  v.Field("doReload", doReload);
  v.Field("nonReloadWeapon", nonReloadWeapon);
  v.Field("bulletsNeeded", bulletsNeeded);
  v.Field("bulletsReloaded", bulletsReloaded);
  v.Field("reloadTime", reloadTime);
  v.Field("reloadStartTime", reloadStartTime);
  v.Field("sprintReloadState", sprintReloadState);
  v.Field("reloadEndTime", reloadEndTime);
  v.Field("reloadLastTime", reloadLastTime);
  v.Field("reloadLastStartTime", reloadLastStartTime);
  v.Field("lastReload", lastReload);
  v.Field("reloadSnd", reloadSnd);
  v.Field("reloadLastSnd", reloadLastSnd);
  v.Field("canZoom", canZoom);
  v.Field("zoomIsBlock", zoomIsBlock);
  v.Field("shootFromBlock", shootFromBlock);
  v.Field("hitCancelsBlock", hitCancelsBlock);
  v.Field("blockDefenseAmt", blockDefenseAmt);
  v.Field("blockCoverage", blockCoverage);
  v.Field("onlyBlockMelee", onlyBlockMelee);
  v.Field("blockSound", blockSound);
  v.Field("zoomFOV", zoomFOV);
  v.Field("zoomFOVTp", zoomFOVTp);
  v.Field("zoomFOVDz", zoomFOVDz);
  v.Field("zoomSensitivity", zoomSensitivity);
  v.Field("showZoomedCrosshair", showZoomedCrosshair);
  v.Field("showAimingCrosshair", showAimingCrosshair);
  v.Field("canJumpZoom", canJumpZoom);
  v.Field("fpZoomForTp", fpZoomForTp);
  v.Field("scopeOverlay", scopeOverlay);
  v.Field("unzoomXPosition", unzoomXPosition);
  v.Field("unzoomYPosition", unzoomYPosition);
  v.Field("unzoomZPosition", unzoomZPosition);
  v.Field("zoomXPosition", zoomXPosition);
  v.Field("zoomYPosition", zoomYPosition);
  v.Field("zoomZPosition", zoomZPosition);
  v.Field("crouchWalkYPosition", crouchWalkYPosition);
  v.Field("crouchYPosition", crouchYPosition);
  v.Field("crouchXPosition", crouchXPosition);
  v.Field("walkYPosition", walkYPosition);
  v.Field("sprintXPosition", sprintXPosition);
  v.Field("sprintYPosition", sprintYPosition);
  v.Field("sprintZPosition", sprintZPosition);
  v.Field("swayAmountUnzoomed", swayAmountUnzoomed);
  v.Field("swayAmountZoomed", swayAmountZoomed);
  v.Field("idleSwayAmt", idleSwayAmt);
  v.Field("zoomIdleSwayAmt", zoomIdleSwayAmt);
  v.Field("strafeSideUnzoom", strafeSideUnzoom);
  v.Field("strafeSideZoom", strafeSideZoom);
  v.Field("strafeSideSprint", strafeSideSprint);
  v.Field("verticalDZUpper", verticalDZUpper);
  v.Field("verticalDZLower", verticalDZLower);
  v.Field("horizontalDZ", horizontalDZ);
  v.Field("muzzleFlash", muzzleFlash);
  v.Field("muzzleLightObj", muzzleLightObj);
  v.Field("muzzleLightDelay", muzzleLightDelay);
  v.Field("muzzleLightReduction", muzzleLightReduction);
  v.Field("muzzleFlashReduction", muzzleFlashReduction);
  v.Field("muzzleFlashColor", muzzleFlashColor);
  v.Field("muzzleSmokeParticles", muzzleSmokeParticles);
  v.Field("useMuzzleSmoke", useMuzzleSmoke);
  v.Field("muzzleSmokeOffset", muzzleSmokeOffset);
  v.Field("smokeForward", smokeForward);
  v.Field("tracerOffset", tracerOffset);
  v.Field("tracerDist", tracerDist);
  v.Field("tracerSwimDist", tracerSwimDist);
  v.Field("shellRBPoolIndex", shellRBPoolIndex);
  v.Field("shellEjectPosition", shellEjectPosition);
  v.Field("shellForce", shellForce);
  v.Field("shellUp", shellUp);
  v.Field("shellSide", shellSide);
  v.Field("shellForward", shellForward);
  v.Field("shellDuration", shellDuration);
  v.Field("modelMesh", modelMesh);
  v.Field("fireModeSwitchTime", fireModeSwitchTime);
  // The one private member that is exposed, shown under the plain name "state".
  v.Enum("state", state_, kStateNames);
}
// Narrows the engine's time to float, the type of the timestamps it is stored in, such as
// startTime and stateTime_.
float WeaponBehavior::Now() const { return float(engine::Time().time); }

// With an inventory its level clock counts; without one the time runs from this weapon's own
// Awake.
float WeaponBehavior::LevelTime() const { return weapons_ ? weapons_->LevelTime() : Now() - levelStart_; }

void WeaponBehavior::SetState(weapons::WeaponState s) {
  // Setting the current state again changes nothing, so stateTime_ keeps the moment the state was
  // first entered.
  if (s == state_) return;
  // Every shot goes ready -> firing -> ready: logging those would fill the
  // log and allocate on each shot; switches and reloads are what a reader
  // of the log follows.
  const bool shot = (state_ == weapons::WeaponState::Ready && s == weapons::WeaponState::Firing) ||
                    (state_ == weapons::WeaponState::Firing && s == weapons::WeaponState::Ready);
  if (!shot)
    engine::Log::Info("WeaponBehavior: " + node().name() + " " + weapons::WeaponStateName(state_) + " -> " +
                      weapons::WeaponStateName(s) + " at " + std::to_string(engine::Time().time));
  // Overwritten only now, because the log line above still needs the old state for its "from ->
  // to" text.
  state_ = s;
  stateTime_ = Now();
}

void WeaponBehavior::Awake() {
  levelStart_ = Now();
  // A cancel that arrives as a message also asks for the Neutral animation, unlike the one
  // InitializeWeapon makes.
  OnMessage("CancelWeaponPull", [this](const engine::MessageArg&) { CancelWeaponPull(true); });
  OnMessage("CheckForReload", [this](const engine::MessageArg&) { CheckForReload(); });
  // The renderer and light are looked up once and kept. Swapping muzzleFlash or muzzleLightObj
  // later does not update these two references.
  if (muzzleFlash) flashRenderer_ = muzzleFlash->GetComponent<engine::MeshRenderer>();
  if (muzzleLightObj) muzzleLight_ = muzzleLightObj->GetComponent<engine::Light>();
}

// Scene values are clamped once; a melee weapon starts with its "magazine"
// full so the fire rules never refuse it for ammunition.
void WeaponBehavior::Start() {
  // OnEnable or InitializeWeapon may already have found the rig, so the search runs here only if
  // they have not.
  if (!rigFound_) FindRig();
  // std::clamp needs its lower bound not to exceed the upper, so maxAmmo and bulletsPerClip must
  // not be negative. With bulletsPerClip 30, a stored bulletsLeft of 45 becomes 30 and one of -2
  // becomes 0.
  ammo = std::clamp(ammo, 0, maxAmmo);
  bulletsToReload = std::clamp(bulletsToReload, 0, bulletsPerClip);
  bulletsLeft = meleeSwingDelay != 0 ? bulletsPerClip : std::clamp(bulletsLeft, 0, bulletsPerClip);
  initialSilentShots = silentShots;
  shootStartTime = -1;
  recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.4f;
  // Replaces whatever value the object's data gave. Pellets are tested first, so a semi-automatic
  // weapon with 8 pellets gets 2, not 3.5; a single-projectile automatic gets 6.5.
  muzzleFlashReduction = projectileCount > 1 ? 2.0f : (semiAuto ? 3.5f : 6.5f);
  CheckContent();
  // Called for its side effect: it binds the Animator now if nothing has used it yet.
  animation();
  HideFlash();
}

engine::AnimatorLink& WeaponBehavior::animation() {
  // Bound on first use: the inventory fires the raise before this weapon's
  // first Start. Empty hands have nothing to animate and say nothing.
  if (!animBound_) {
    // Set before the unarmed test and whatever Bind finds, so binding is tried once in the
    // weapon's life. Empty hands get back an unbound link, not a null, and callers can use the
    // reference without a test.
    animBound_ = true;
    if (!unarmed) anim_.Bind(&node(), "WeaponBehavior", "Animator");
  }
  return anim_;
}

// Returns a pointer into the view control's own component. The caller does not own it and must
// expect null when the inventory or its view control is absent.
engine::AnimatorLink* WeaponBehavior::cameraAnimation() const {
  CameraControl* view = weapons_ ? weapons_->CameraControlComponent.get() : nullptr;
  return view ? &view->CameraAnimatorComponent : nullptr;
}

// Missing presentation parts are content faults, not play faults: one line
// naming the object and the field, and the weapon still fires without them.
void WeaponBehavior::CheckContent() {
  if (unarmed) return;
  const std::string where = "<color=red>WeaponBehavior:</color> " + node().Path();
  auto report = [&](const char* field, const std::string& what) {
    engine::Log::Warning(where + ": " + field + " " + what + "; the weapon works without it");
  };
  // The name in modelMesh is not compared with anything: one mesh renderer found by the search is
  // enough to pass.
  if (!modelMesh.empty() && !node().GetComponentInChildren<engine::MeshRenderer>(true))
    report("modelMesh", "names a model the object does not carry");
  // A thrown weapon has no muzzle to flash.
  if (isGun() && projectilePoolIndex == 0 && !muzzleFlash) report("muzzleFlash", "is not set");
  // One of the two sounds is enough, so a melee weapon that sets only meleeSnd raises no warning.
  if (fireSnd.empty() && meleeSnd.empty()) report("fireSnd", "is empty");
  // Finds out whether a clip name resolves by lending it to the fire channel and asking for the
  // asset. That channel sits on the weapon root and is not this weapon's own, so the old clip is
  // put back afterwards; otherwise it would be left holding the last name checked. An empty name
  // counts as a deliberate silence, and without a channel the check is skipped.
  auto checkClip = [&](const char* field, const std::string& clip) {
    if (clip.empty()) return;
    engine::AudioSource* ch = fireChannel();
    if (!ch) return;
    const std::string saved = ch->clip;
    ch->clip = clip;
    if (!ch->clipAsset()) report(field, "names no sound \"" + clip + "\"");
    ch->clip = saved;
  };
  checkClip("fireSnd", fireSnd);
  checkClip("reloadSnd", reloadSnd);
  checkClip("noammoSnd", noammoSnd);
  checkClip("readySnd", readySnd);
}

// Copies the inventory's links into this weapon. If no PlayerWeapons is found above, rigFound_
// stays false and the next caller tries again. Once one is found, the flag is set even if some of
// its links are still null, so those stay null here until InitializeWeapon runs the search afresh.
void WeaponBehavior::FindRig() {
  weapons_ = node().GetComponentInParent<PlayerWeapons>();
  if (!weapons_) return;
  player_ = weapons_->FPSPlayerComponent.get();
  walker_ = weapons_->FPSWalkerComponent.get();
  input_ = weapons_->InputComponent.get();
  sights_ = weapons_->IronsightsComponent.get();
  // The mouse look is reached through the sights, so a rig without Ironsights has no mouse look
  // either.
  if (sights_) mouseLook_ = sights_->SmoothMouseLookComponent.get();
  effects_ = weapons_->node().GetComponent<WeaponEffects>();
  // A smoke emitter set on the weapon itself wins; the shared one from WeaponEffects only fills
  // the gap.
  if (!muzzleSmokeParticles && effects_) muzzleSmokeParticles = effects_->muzzleSmoke.get();
  std::vector<engine::AudioSource*> sources;
  // The channels are told apart only by the order of the AudioSources on the weapon root, so
  // reordering them there swaps the sounds' channels.
  weapons_->node().GetComponents(sources);
  // Missing channels fall back to the first. With two sources, fire_ is 0, other_ is 1 and fire2_
  // shares 0; with one, all three share it; with none, all are null and PlayOther stays silent.
  fire_ = sources.size() > 0 ? sources[0] : nullptr;
  other_ = sources.size() > 1 ? sources[1] : fire_.get();
  fire2_ = sources.size() > 2 ? sources[2] : fire_.get();
  rigFound_ = true;
}

engine::Node* WeaponBehavior::cameraNode() const { return weapons_ ? weapons_->cameraObj.get() : nullptr; }

void WeaponBehavior::PlayOther(const std::string& clip, float volume, float pitch) {
  if (clip.empty()) return;
  if (engine::AudioSource* ch = otherChannel()) {
    // Scaling by timeScale makes the sound follow slow motion: at timeScale 0.5 a pitch of 1 plays
    // at 0.5. The pitch belongs to the channel, not the clip, so it is set before each one-shot
    // and stays until the next.
    ch->pitch = pitch * engine::Time().timeScale;
    ch->PlayOneShot(clip, volume);
  }
}

// The player's zoomed flag alone is not enough, because a melee weapon or empty hands can be in
// hand while it is set.
bool WeaponBehavior::aimingGun() const { return player_ && player_->zoomed && isGun(); }

void WeaponBehavior::OnEnable() {
  if (!rigFound_) FindRig();
}

// The flags are cleared here because a disabled weapon gets no further Update to clear them, and
// other code reads them: WeaponEffects, for one, picks the impact volume by meleeActive. The flash
// is hidden so that it is not still showing when the weapon comes back.
void WeaponBehavior::OnDisable() {
  StopReload();
  meleeActive = false;
  shooting = false;
  HideFlash();
}

// Chooses between a timed raise and being ready at once. The raise needs a usable weapon, a level
// more than 2 seconds old and an inventory in the middle of a switch; in all other cases the
// weapon skips the ready sound and animation and goes straight to its resting state.
void WeaponBehavior::InitializeWeapon() {
  // Runs even if the rig was found before, which picks up links the inventory has gained or
  // changed since.
  FindRig();
  // Overrides the field's stored value, so the minimum pause follows each weapon's own fireRate.
  firingPauseMinimumTime = fireRate;
  // Passes false because the inventory has just asked for the raise, and a Neutral trigger would
  // compete with it.
  CancelWeaponPull(false);
  // A weapon that does not reload, is not marked nonReloadWeapon and has no ammo has nothing to
  // show in the hand. The flag is only set here and not cleared for the other weapons.
  if (!doReload && !nonReloadWeapon && ammo < 1 && walker_) walker_->hideWeapon = true;
  // The reserve may be empty if the weapon reloads, since its magazine can still hold rounds, or
  // if it is a melee weapon. A weapon with ammo 0, doReload false and meleeSwingDelay 0 gets no
  // raise.
  const bool usable = !unarmed && (ammo > 0 || doReload || meleeSwingDelay != 0);
  if (usable && LevelTime() > 2.0f && weapons_ && weapons_->switching) {
    StopReload();
    if (sights_) sights_->reloading = false;
    // startTime and readyTimeAmt together describe the raise: when it began and how long it lasts.
    startTime = Now();
    // Takes the target tilt at once, so the raise does not begin from an angle left over from the
    // weapon's last use.
    gunAngles = gunAnglesTarget;
    // The flag holds for a single raise and is used up here. The throw shortens the wait and skips
    // the ready sound and animation: with the default values 0.6 * 0.4 gives 0.24 seconds instead
    // of 0.6.
    if (isOffhandThrow) {
      isOffhandThrow = false;
      readyTimeAmt = readyTime * offhandThrowReadyMod;
    } else {
      readyTimeAmt = readyTime;
      PlayOther(readySnd, 1);
      // After the raise the inventory has just asked for, not instead of it.
      if (!(weapons_ && weapons_->offhandThrowActive)) animation().Add("Ready");
    }
    SetState(weapons::WeaponState::Raising);
  } else {
    // Reached by empty hands, but also by a usable weapon outside a switch or early in the level,
    // and by one without ammo. Ready therefore does not promise that there is anything to fire.
    SetState(unarmed ? weapons::WeaponState::Holstered : weapons::WeaponState::Ready);
  }
}

// Drops a shot that is being held back: the pull and release flags go, and the hold timer and its
// multiplier return to zero, so the next pull starts from nothing. The weapon with number 0 gets
// no Neutral trigger even when the caller asks for one.
void WeaponBehavior::CancelWeaponPull(bool neutralAnim) {
  pullAnimState = releaseAnimState = fireOnReleaseState = false;
  fireHoldTimer = fireHoldMult = 0;
  if (neutralAnim && weaponNumber != 0) animation().Fire("Neutral");
}
