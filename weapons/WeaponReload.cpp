// WeaponBehavior: the magazine and the reserve. A magazine weapon reloads in
// one go after reloadTime; a step weapon (bulletsToReload below
// bulletsPerClip) inserts that many bullets per step, the first at once,
// each further one reloadTime later, as a chain of "Reload" sequences.
#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "weapons/Ironsights.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"

using weapons::WeaponState;

namespace {
void SetReloading(Ironsights* sights, bool on) {
  if (sights) sights->reloading = on;
}
}  // namespace

bool WeaponBehavior::reloading() const { return sights_ ? sights_->reloading : bool(reloadSeq_); }

void WeaponBehavior::StopReload() {
  if (reloadSeq_) StopSequence(reloadSeq_);
  reloadSeq_ = {};
  SetReloading(sights_.get(), false);
}

void WeaponBehavior::StartReload() {
  if (reloadSeq_) StopSequence(reloadSeq_);
  reloadSeq_ = StartSequence(Reload());
}

void WeaponBehavior::FillMagazine() {
  bulletsNeeded = bulletsPerClip - bulletsLeft;
  if (ammo < bulletsNeeded) {
    bulletsLeft += ammo;
    ammo = 0;
  } else {
    ammo -= bulletsNeeded;
    bulletsLeft = bulletsPerClip;
  }
}

bool WeaponBehavior::CheckForReload() {
  const bool fireHold = input_ && input_->fireHold;
  if (reloading() || ammo <= 0 || !doReload || bulletsLeft >= bulletsPerClip) return false;
  if (Now() <= shootStartTime + fireRate || fireHold) return false;
  sprintReloadState = true;
  StartReload();
  return true;
}

void WeaponBehavior::UpdateReload(float now) {
  if (!doReload || meleeActive || unarmed || meleeSwingDelay != 0) return;
  FPSRigidBodyWalker* walker = walker_.get();
  const bool fireHold = input_ && input_->fireHold;
  if (reloading()) InterruptReload(now);
  if (walker && !walker->sprintActive) sprintReloadState = false;
  if (input_ && input_->reloadPress && !reloading() && ammo > 0 && bulletsLeft < bulletsPerClip &&
      now > shootStartTime + fireRate && !fireHold) {
    sprintReloadState = true;
    StartReload();
    return;
  }
  const bool hidden = walker && walker->hideWeapon;
  const bool switching = weapons_ && weapons_->switching;
  const bool sprintReload = walker && walker->sprintReload;
  if (bulletsLeft < 1 && now > shootStartTime + fireRate && (canShoot || sprintReload) && ammo > 0 && !reloading() &&
      !switching && !hidden && now > startTime + readyTimeAmt) {
    StartReload();
  }
}

void WeaponBehavior::InterruptReload(float now) {
  FPSRigidBodyWalker* walker = walker_.get();
  const bool fireHold = input_ && input_->fireHold;
  const bool stepReload = bulletsToReload != bulletsPerClip;
  bool cancel = false;
  if (walker && walker->sprintActive && walker->moving && !walker->cancelSprint && !fireHold && !walker->sprintReload)
    cancel = true;
  if (walker && walker->hideWeapon) cancel = true;
  // At or past the moment the next shell would go in: this check runs
  // before the sequences of the frame, so a held trigger wins the tie.
  if (stepReload && fireHold && bulletsReloaded >= 2 * bulletsToReload && now >= reloadEndTime + reloadTime)
    cancel = true;
  if (!cancel) return;
  const float ranFor = now - reloadStartTime;
  CancelReload();
  if (engine::AnimatorLink* camera = cameraAnimation()) camera->Fire("CamIdle", 1);
  // The weapon leaves the reload pose: a magazine seated far enough in
  // stays (its clip plays out), anything else goes back to rest.
  const bool seated = bulletsToReload == bulletsPerClip && ranFor > reloadTime / 2 && !sprintReloadState;
  if (!seated) animation().Fire("Neutral");
  if (!stepReload && ranFor > reloadTime / 2 && !sprintReloadState) {
    // Far enough in: the magazine was already seated.
    FillMagazine();
    sprintReloadState = true;
  } else if (engine::AudioSource* other = otherChannel()) {
    other->Stop();
  }
}

void WeaponBehavior::CancelReload() {
  StopReload();
  if (bulletsToReload != bulletsPerClip) {
    reloadStartTime = reloadEndTime = reloadLastStartTime = -16;
    bulletsReloaded = 0;
  }
}

engine::Sequence WeaponBehavior::Reload() {
  FPSRigidBodyWalker* walker = walker_.get();
  const bool hidden = walker && walker->hideWeapon;
  const bool runningAway = walker && walker->sprintActive && !walker->cancelSprint && !walker->sprintReload &&
                           input_ && (std::fabs(input_->moveX) > 0.75f || std::fabs(input_->moveY) > 0.75f);
  if (meleeActive || hidden || LevelTime() <= 2.0f || runningAway || ammo < 1) co_return;
  if (player_) player_->zoomed = false;
  const bool magazine = bulletsToReload == bulletsPerClip;
  if (magazine) {
    PlayOther(reloadSnd, 1);
    if (engine::AnimatorLink* camera = cameraAnimation()) {
      const bool longGun = weaponNumber >= 5 && weaponNumber <= 7;
      camera->Fire(PistolSprintAnim ? "CamReloadPistol" : longGun ? "CamReloadAK47" : "CamReloadMP5", 1);
    }
    animation().Fire("Reload");
  }
  SetReloading(sights_.get(), true);
  reloadStartTime = Now();
  burstState = false;
  burstShotsFired = 0;
  SetState(WeaponState::Reloading);
  if (magazine || bulletsReloaded > 0) co_await engine::Wait(reloadTime);
  bulletsNeeded = bulletsPerClip - bulletsLeft;
  if (magazine) {
    SetReloading(sights_.get(), false);
    FillMagazine();
    co_return;
  }
  const int n = bulletsToReload;
  const int insert = std::min(n, bulletsNeeded);
  const bool reserveShort = ammo < insert;
  if (reserveShort) {
    bulletsLeft += ammo;
    ammo = 0;
  } else if (insert > 0) {
    ammo -= insert;
    bulletsLeft += insert;
    bulletsReloaded += n;
  }
  if (bulletsNeeded < 1) {
    SetReloading(sights_.get(), false);
    bulletsReloaded = 0;
    co_return;
  }
  // The follower starts before the closing test: it waits reloadTime and
  // finds the magazine full, which ends the chain.
  reloadSeq_ = StartSequence(Reload());
  animation().Fire("Reload");
  if (engine::AnimatorLink* camera = cameraAnimation()) camera->Fire("CamReloadSingle");
  const float pitch = engine::WorldRandom().Range(0.95f, 1.0f);
  if (bulletsNeeded <= n || ammo == 0) {
    // The last shell still goes in on screen before the weapon comes back.
    animation().Add("Neutral");
    PlayOther(reloadLastSnd, 1, pitch);
    reloadLastStartTime = Now();
    SetReloading(sights_.get(), false);
  } else {
    PlayOther(reloadSnd, 1, pitch);
  }
  reloadEndTime = Now();
}
