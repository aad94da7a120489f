// WeaponBehavior: the per-frame fire handling, the shot clock and the shot.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "contracts/PlayerPresence.h"

#include "engine/audio/AudioServices.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "player/Damping.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/SmoothMouseLook.h"
#include "weapons/Grenade.h"
#include "weapons/Ironsights.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"
#include "weapons/WeaponPivot.h"
#include "weapons/ZelObjectPool.h"

using weapons::WeaponState;

// Runs the weapon's frame in a fixed order. The aim ray and canShoot are worked out first because
// the fire code below reads them, UpdateReleaseWeapon runs before UpdateFireInput so a finished
// release throws in the same frame, and the state is picked last from what the frame did.
void WeaponBehavior::Update() {
  const engine::Clock& clock = engine::Time();
  if (!rigFound_) FindRig();
  const float now = Now();
  const bool alive = !player_ || player_->hitPoints >= 1;
  if (clock.timeScale > 0 && clock.deltaTime > 0) {
    UpdateAimRay();
    if (!unarmed && alive) {
      // A weapon without a magazine hides itself once its ammo is gone. This must come before
      // UpdateSprintPose, which reads hideWeapon and clears canShoot in the same frame.
      if (!doReload && !nonReloadWeapon && ammo < 1 && walker_) walker_->hideWeapon = true;
      UpdateSprintPose(now);
      UpdateDryClick();
      UpdateFireMode();
      // Recoil growth ends after a pause in fire: with a fireRate of 0.1, the count returns to
      // zero once 0.3 seconds have passed since the last shot.
      if (now > shootStartTime + fireRate + 0.2f) bulletsJustFired = 0;
    }
  }
  if (clock.timeScale > 0 && !unarmed) {
    UpdateMuzzleFlash(now);
    if (player_ && player_->hitPoints <= 0) {
      if (doReleaseFire && weapons_) weapons_->offhandThrowActive = false;
    } else {
      UpdateReload(now);
      UpdateReleaseWeapon(now);
      // Cleared before UpdateFireInput, which ignores a held trigger while meleeActive is set, so
      // ordinary fire can resume in the frame the melee ends.
      if (meleeActive && now > lastMeleeTime + meleeAttackTime) meleeActive = false;
      UpdateFireInput(now);
      // Automatic fire with less than 0.2 seconds between shots keeps shooting set throughout, so
      // the state stays Firing instead of flickering back to Ready.
      if (now > shootStartTime + 0.2f) shooting = false;
    }
  }
  if (state_ == WeaponState::Lowering || state_ == WeaponState::Holstered) {
    // set by the inventory's switch; the next readying ends them
  } else if (reloading()) SetState(WeaponState::Reloading);
  else if (shooting) SetState(WeaponState::Firing);
  else if (now >= startTime + readyTimeAmt) SetState(WeaponState::Ready);

  // The weapon's tilt follows its target plus the pivot's dip.
  if (clock.timeScale > 0 && clock.smoothDeltaTime > 0 && !unarmed) {
    const WeaponPivot* pivot = sights_ ? sights_->WeaponPivotComponent.get() : nullptr;
    const engine::Vec3 dip = pivot ? pivot->animOffsetTarg : engine::Vec3(0);
    // The dip is added to the target and not to the finished angles, so it passes through the same
    // damping as the tilt itself.
    const engine::Vec3 target = gunAnglesTarget + engine::Vec3(dip.x, dip.y, dip.z);
    gunAngles = damping::SmoothDamp(gunAngles, target, gunAngleVel, 0.14f, clock.smoothDeltaTime);
    node().SetLocalEulerAngles(gunAngles);
  }
}

void WeaponBehavior::UpdateAimRay() {
  engine::Node* cam = cameraNode();
  if (!cam) return;
  // Refreshed every running frame, so a melee hit that lands some time after its swing began
  // starts from where the camera is by then.
  origin = cam->position();
  // The weapon's parent carries the free-aim turn; without free aim it
  // looks where the camera looks.
  const engine::Node* aimNode = node().parent() ? node().parent() : cam;
  weaponLookDirection = glm::normalize(aimNode->forward());
  if (walker_) {
    // Puts back the normal reach each frame. MeleeSwing therefore sets its own rangeAmt directly
    // before the sweep, after its waits.
    rangeAmt = range;
  }
}

// Decides whether the weapon is held in the sprint or crawl pose, and with that whether it may
// shoot. sprintState is false while the pose lasts and turns true when it ends; that change stamps
// recoveryTime once, and RefuseShot holds fire until recoveryTimeAmt has passed since then.
void WeaponBehavior::UpdateSprintPose(float now) {
  FPSRigidBodyWalker* walker = walker_.get();
  if (!walker) return;
  if (walker->hideWeapon) {
    CancelWeaponPull(false);
    // A hidden weapon must not go on with an off-hand throw, so all three throw flags are dropped
    // together with the pull.
    if (weapons_) weapons_->pullGrenadeState = weapons_->offhandThrowActive = weapons_->grenadeThrownState = false;
    canShoot = false;
    // On a ladder the weapon drops out of the way of the rungs; a blade is
    // held lower still so its tip stays out of view.
    if (sights_ && walker->climbing && walker->lowerGunForClimb) {
      sights_->climbMove = meleeSwingDelay > 0 ? -1.4f : -0.4f;
      // Left false so that the first frame after the climb counts as leaving the pose and starts
      // the recovery delay.
      sprintState = false;
    }
    return;
  }
  if (sights_) sights_->climbMove = 0;
  const bool fireHold = input_ && input_->fireHold;
  // Each condition can end the pose alone. A held trigger ends a sprint but not a crawl, a fall of
  // more than 0.75 ends both, and a reload ends it unless the walker allows reloading while
  // sprinting.
  const bool pose = (walker->sprintActive || walker->prone) && !(reloading() && !walker->sprintReload) &&
                    !walker->crouched && !aimingGun() && !walker->cancelSprint &&
                    !(walker->jumping && !walker->grounded) && walker->fallingDistance <= 0.75f &&
                    !(fireHold && !walker->prone) && walker->moving;
  if (pose) {
    sprintState = false;
    canShoot = aimingGun();
  } else {
    canShoot = true;
    if (!sprintState) {
      sprintState = true;
      recoveryTime = now;
    }
  }
  const bool showSprint = !canShoot && !walker->crouched && !reloading() && !walker->cancelSprint && walker->moving;
  // The animation fires only when the wanted pose changes; firing it each frame would keep
  // restarting it.
  if (showSprint != sprintAnimState) {
    sprintAnimState = showSprint;
    animation().Fire(showSprint ? "Sprinting" : "SprintingReverse");
    if (weapons_) weapons_->sprintSwitchTime = now;
  }
}

void WeaponBehavior::UpdateDryClick() {
  if (!input_) return;
  if (!input_->fireHold) {
    waterFireState = false;
    // Despite its name, true here means the empty click may sound. It goes false after one click,
    // so holding the trigger on an empty weapon clicks once per press.
    cantFireState = true;
    return;
  }
  // The click waits for the last shot's kick to have mostly played.
  if (canShoot && cantFireState && bulletsLeft <= 0 && doReload && ammo <= 0 && !meleeIfNoAmmo &&
      animation().stateFraction() > 0.65f) {
    PlayOther(noammoSnd, 1);
    cantFireState = false;
    shooting = false;
  }
}

void WeaponBehavior::UpdateFireMode() {
  if (!input_) return;
  const bool press = input_->fireModePress || input_->xboxDpadUpHold;
  if (!press) {
    // Set while the button is up and cleared by a switch, so one press changes the mode once
    // however long it is held.
    fireModeState = true;
    return;
  }
  if (!fireModeState || !canShoot || reloading() || animation().stateFraction() <= 0.65f) return;
  // A burst under way is dropped first, since its remaining shots would otherwise carry on under
  // the new mode.
  burstState = false;
  burstShotsFired = 0;
  doReleaseFire = false;
  if (fireModeSelectable) {
    const bool pellets = projectileCount > 1;
    // With burstAndAuto the presses cycle automatic, semi-automatic, burst and back to automatic:
    // from semi-automatic both flags change to give burst, and the next press clears only
    // burstFire. Without it, semiAuto simply toggles and burstFire is left as it was.
    if (!semiAuto) {
      if (burstAndAuto && burstFire) burstFire = false;
      else semiAuto = true;
      muzzleFlashReduction = pellets ? 2 : 3.5f;
    } else {
      semiAuto = false;
      muzzleFlashReduction = pellets ? 2 : 6.5f;
      if (burstAndAuto) burstFire = true;
    }
  }
  PlayOther(noammoSnd, 1);
  fireModeSwitchTime = Now();
  fireModeState = false;
}

// Grenades and other release weapons: the press pulls, the release throws
// once the pull is complete, and the throw itself follows releaseTime later.
void WeaponBehavior::UpdateReleaseWeapon(float now) {
  if (!fireOnRelease || !input_) return;
  if (ammo <= 0 || meleeActive || (walker_ && walker_->hideWeapon)) return;
  // An off-hand throw pulls once by itself (a tap of the throw button is
  // a whole throw) and then only while the button is held: treating the
  // whole throw as held would start a new pull the moment the release time
  // is over, and the grenade would never leave the hand.
  const bool offhand = weapons_ && weapons_->offhandThrowActive;
  const bool hold = input_->fireHold || (offhand && (input_->grenadeHold || !releaseAnimState));
  if (hold && now > shootStartTime + fireRate && now > releaseTimer + releaseTime) {
    // The hold time stops growing at maxHoldTime, which keeps fireHoldMult between 0 and 1.
    // maxHoldTime must be above zero because it divides here. Holding 0.5 seconds of a maximum of
    // 2 gives 0.25, which LaunchProjectile uses for both force and fuse.
    fireHoldTimer = std::min(maxHoldTime, fireHoldTimer + engine::Time().deltaTime);
    fireHoldMult = fireHoldTimer / maxHoldTime;
    if (!fireOnReleaseState) {
      animation().Fire("Pull");
      PlayOther(pullSnd, 1);
      // releaseAnimState marks a throw in progress until the projectile is due. For an off-hand
      // tap it also ends the automatic hold above, so the pull happens once.
      pullAnimState = releaseAnimState = true;
      pullTimer = now;
      fireOnReleaseState = true;
    }
  }
  // Letting go of the throw button ends the pull; the grenade leaves once
  // the pull is complete.
  if (offhand && !input_->grenadeHold) weapons_->pullGrenadeState = false;
  const bool released = !input_->fireHold && !(offhand && input_->grenadeHold);
  // A release before the pull is complete is not lost: fireOnReleaseState stays set and this test
  // is repeated each frame. With a pullTime of 0.5 and a releaseTime of 0.3, a tap at 10.0 plays
  // the release just after 10.5 and throws just after 10.8.
  if (released && fireOnReleaseState && now > pullTimer + pullTime && now > startTime + readyTimeAmt) {
    releaseTimer = now;
    if (!reloading()) animation().Fire("Fire");
    fireOnReleaseState = false;
  }
  if (releaseAnimState && !fireOnReleaseState && now > releaseTimer + releaseTime) {
    releaseAnimState = false;
    doReleaseFire = true;
    if (weapons_ && weapons_->offhandThrowActive) weapons_->grenadeThrownState = true;
  }
}

void WeaponBehavior::UpdateFireInput(float now) {
  if (!input_) return;
  // A release weapon fires on doReleaseFire, not on the trigger, and keeps asking each frame until
  // TakeShot clears the flag. Other weapons ask for as long as the trigger is held.
  const bool callFire = fireOnRelease ? doReleaseFire && !waterFireState : input_->fireHold && !meleeActive;
  if (callFire) {
    if (fireOnRelease) {
      Fire();
    } else if (!semiAuto && burstFire) {
      // burstHold allows one burst per press. The burst itself runs on burstState below, so it
      // finishes even if the trigger is let go early.
      if (!burstHold) {
        burstState = true;
        burstHold = true;
        burstShotsFired = 0;
      }
    } else {
      Fire();  // semi-automatic refuses a second shot per press itself
    }
  } else {
    // Letting go of the trigger is what readies the next semi-automatic shot or burst.
    semiState = false;
    burstHold = false;
  }
  if (!burstState) return;
  const bool interrupted = !canShoot || reloading() || (weapons_ && weapons_->switching) ||
                           now < startTime + readyTimeAmt;
  // burstShotsFired rises in FireOneShot, so calls refused while waiting for the shot clock do not
  // use up the burst.
  if (interrupted || burstShotsFired >= burstShots) {
    burstState = false;
    burstShotsFired = 0;
    return;
  }
  Fire();
}

// May be called every frame. Nothing is spent until both gates pass: RefuseShot checks whether the
// weapon can fire at all, ShotClockDue whether the next shot is due.
void WeaponBehavior::Fire() {
  const float now = Now();
  if (RefuseShot(now)) return;
  double clock = 0;
  if (!ShotClockDue(now, clock)) return;
  TakeShot(now);
}

// Returns true when no shot may be taken. An active melee skips the ammo, water, reload, pose and
// recovery checks and waits only for the weapon to be ready. The water check also has effects of
// its own: it clicks and sets latches.
bool WeaponBehavior::RefuseShot(float now) {
  const bool melee = meleeActive;
  if (!melee) {
    if (doReload && bulletsLeft < 1) return true;
    if (!doReload && ammo < 1) return true;
    if (semiAuto && semiState) return true;
  }
  if (walker_ && walker_->holdingBreath && !melee && !fireableUnderwater) {
    // waterFireState lasts until the trigger is released, so the click sounds once per press.
    // Clearing cantFireState keeps UpdateDryClick from adding a second one.
    if (!waterFireState) PlayOther(noammoSnd, 1);
    waterFireState = true;
    cantFireState = false;
    return true;
  }
  if ((doReload || ammo <= 0) && !melee && meleeSwingDelay == 0) {
    // A reload that fills the whole clip blocks fire until it ends. One that loads in portions can
    // be cut short once two portions are in and reloadTime has passed since reloadEndTime; loading
    // one at a time, that means at least two rounds.
    if (bulletsToReload == bulletsPerClip) {
      if (reloading()) return true;
    } else {
      if (bulletsLeft < 1) return true;
      if (reloading() && !(bulletsLeft >= 2 * bulletsToReload && now >= reloadEndTime + reloadTime)) return true;
    }
  }
  // A throw already released goes through even if the pose, a weapon switch or the recovery delay
  // would now stop a new shot.
  const bool pendingRelease = fireOnRelease && doReleaseFire;
  const bool switching = weapons_ && weapons_->switching;
  if (!(canShoot && !switching) && !pendingRelease && !melee) return true;
  if (now < recoveryTime + recoveryTimeAmt && !pendingRelease && !melee) return true;
  if (now < startTime + readyTimeAmt) return true;
  return false;
}

double WeaponBehavior::AudioClock() const { return engine::TheAudioDevice().audioTime(); }

// Automatic fire keeps its rhythm on the audio clock, which advances by the
// sound mixed, not by frames; slow weapons and a stalled device use the game
// clock.
bool WeaponBehavior::ShotClockDue(float now, double& clock) {
  const double audio = AudioClock();
  const bool gameClock = fireRate >= 0.3f || audio <= oldTime;
  // The two clocks have unrelated readings, so times kept on one mean nothing on the other. Both
  // are zeroed whenever the clock in use changes.
  if (gameClock != audioDisabled) {
    audioDisabled = gameClock;
    lastFireTime = nextFireTime = 0;
  }
  clock = gameClock ? double(now) : audio;
  // Keeps shots at least 80 percent of fireRate apart, even when scheduling ahead. With a fireRate
  // of 0.1, a last shot at 5.00 and a schedulingTime of 0.05, the next is planned for 5.10 and
  // would be due from 5.05, but this line holds it until 5.08.
  if (clock < lastFireTime + 0.8 * fireRate) return false;
  // After a pause the rhythm restarts from now; otherwise the old nextFireTime would lie far
  // behind and shots would come early to catch up.
  if (clock > lastFireTime + firingPauseMinimumTime) nextFireTime = clock;
  // The audio clock does not slow down with the game, so in slow motion a full fireRate of game
  // time must pass as well.
  const bool slowTime = engine::Time().timeScale < 1;
  return (!slowTime || now - shootStartTime >= fireRate) && nextFireTime - schedulingTime < clock;
}

void WeaponBehavior::TakeShot(float now) {
  engine::Random& rng = engine::WorldRandom();
  firePitch = rng.Range(0.96f, 1.0f);
  engine::AudioSource* fire = fireChannel();
  if (!meleeActive) {
    if (fire && !fireSnd.empty()) {
      fire->pitch = firePitch * engine::Time().timeScale;
      // Only a shot timed on the audio clock at normal speed has a nextFireTime the audio device
      // can schedule. Otherwise the report plays at once.
      if (engine::Time().timeScale == 1 && !audioDisabled) {
        // Two channels take turns so a scheduled report never cuts the last.
        engine::AudioSource* ch = curAutofireAsource ? secondFireChannel() : fire;
        ch->clip = fireSnd;
        ch->volume = fireVol;
        ch->pitch = fire->pitch;
        ch->PlayScheduled(nextFireTime);
        curAutofireAsource = !curAutofireAsource;
      } else {
        fire->PlayOneShot(fireSnd, fireVol);
      }
    }
    silentShots = initialSilentShots;
  } else {
    if (fire && !meleeSnd.empty()) fire->PlayOneShot(meleeSnd, fireVol);
    silentShots = true;
  }
  // The planned time is stored, not the frame's time, so frame delays do not add up and the rhythm
  // stays even.
  lastFireTime = nextFireTime;
  nextFireTime += fireRate;
  // Firing abandons a reload done in portions, so its times and count are reset before it is
  // stopped.
  if (bulletsToReload != bulletsPerClip) {
    reloadStartTime = reloadEndTime = reloadLastStartTime = -16;
    bulletsReloaded = 0;
  }
  StopReload();
  if (isGun()) {
    // Counted before FireOneShot, so the spread and kick of this shot already include it.
    ++bulletsJustFired;
    MuzzFlash();
    if (spawnShell) SpawnShell();
  }
  shootStartTime = now;
  // Soldiers within earshot hear every shot that is not silenced.
  if (FPSPlayer* p = player_.get())
    if (auto* presence = p->node().GetComponent<contracts::PlayerPresence>()) presence->ReportShot(now, silentShots);
  shooting = true;
  doReleaseFire = false;
  if (semiAuto) semiState = true;
  ++shotsFired_;
  SetState(WeaponState::Firing);
  FireOneShot();
}

// Spends one round and sends out its pellets, or starts a melee swing, which spends none and
// strikes later from its own sequence.
void WeaponBehavior::FireOneShot() {
  if (meleeSwingDelay != 0 || meleeActive) {
    // A melee hit lands after the swing; the next swing cuts a long delay.
    if (meleeSeq_) StopSequence(meleeSeq_);
    meleeSeq_ = StartSequence(MeleeSwing());
    return;
  }
  // HitObject shows at most three flesh impacts per count, so a shotgun blast that lands many
  // pellets on a body stays limited.
  hitCount = 0;
  if (useWeaponKick) {
    WeaponKick();
    animation().Fire("Fire");
  }
  if (doReload) bulletsLeft = std::max(0, bulletsLeft - 1);
  else ammo = std::max(0, ammo - 1);
  if (burstState) ++burstShotsFired;
  for (int p = 0; p < projectileCount; ++p) {
    // Each pellet draws its own spread, while the round was already paid for once above.
    direction = SprayDirection();
    if (projectilePoolIndex == 0) CastPellet();
    else LaunchProjectile();
  }
}

engine::Sequence WeaponBehavior::MeleeSwing() {
  // Read before the first wait, because Update may clear meleeActive while the swing is still
  // waiting.
  const bool offhand = meleeActive && meleeSwingDelay == 0;
  if (offhand && walker_ && walker_->sprintActive) co_await engine::Wait(0.15f);
  // Swings alternate sides; a back-stab always comes from the right.
  engine::AnimatorLink* camera = cameraAnimation();
  const bool right = !offhand && (swingSide || (player_ && player_->canBackstab));
  if (right) {
    if (camera) camera->Fire("CamMeleeSwingRight", 1.7f);
    animation().Fire("MeleeSwingRight");
    swingSide = false;
  } else {
    if (camera) camera->Fire("CamMeleeSwingLeft", 1.6f);
    animation().Fire(offhand ? "Melee" : "MeleeSwingLeft");
    if (!offhand) swingSide = true;
  }
  const float delay = offhand ? offhandMeleeDelay : meleeSwingDelay;
  if (delay > 0) co_await engine::Wait(delay);
  hitCount = 0;
  rangeAmt = offhand ? offhandMeleeRange : range;
  // Aimed after the delay, so the blow lands where the player is looking by then and not where the
  // swing began.
  direction = SprayDirection();
  // Tells HitObject to use the off-hand damage. No wait lies between setting and clearing it, so
  // no other shot can see it.
  offhandMelee_ = offhand;
  Sweep();
  offhandMelee_ = false;
}

void WeaponBehavior::CastPellet() {
  const bool dz = mouseLook_ && mouseLook_->dzAiming;
  // direction already points forward with the spread added. While dzAiming, adding the look
  // direction doubles the forward part and so halves the spread: a sideways offset of 0.04 to 1
  // becomes 0.04 to 2.
  const engine::Vec3 along = glm::normalize(dz ? weaponLookDirection + direction : direction);
  engine::RaycastHit hit;
  ++pelletsCast_;
  if (engine::Physics::Raycast(origin, along, range, hit, bulletMask.bits, engine::QueryTriggers::Ignore)) {
    HitObject(hit, weaponLookDirection + direction, false);
    if (hit.node && hit.node->tag == "Water") {
      engine::RaycastHit behind;
      // Water does not stop the pellet. A second ray starts just past the surface, so it does not
      // meet it again, and the true passed on lets its hit push and damage without impact effects.
      if (engine::Physics::Raycast(hit.point + along * 0.01f, along, range, behind, liquidMask.bits,
                                   engine::QueryTriggers::Ignore))
        HitObject(behind, weaponLookDirection + direction, true);
    }
  }
  if (useTracers) EmitTracer(direction);
}

// Tries a thick sweep first, which forgives a slightly missed aim, and falls back to a thin ray.
// With a capsule radius of 0.5 the sphere measures 0.15; a reach of 2 with a playerHeightMod of
// 0.5 becomes 2.5.
void WeaponBehavior::Sweep() {
  const float capsuleRadius = walker_ ? walker_->capsuleRadius() : 0.5f;
  const float heightMod = walker_ ? walker_->playerHeightMod : 0;
  const engine::Vec3 along = glm::normalize(weaponLookDirection + direction);
  const float length = rangeAmt * (1 + 0.5f * heightMod);
  engine::RaycastHit hit;
  bool found = engine::Physics::SphereCast(origin, 0.3f * capsuleRadius, along, length, hit, bulletMask.bits,
                                           engine::QueryTriggers::Ignore);
  if (!found)
    found = engine::Physics::Raycast(origin, along, length, hit, bulletMask.bits, engine::QueryTriggers::Ignore);
  if (found) HitObject(hit, direction, false);
}

void WeaponBehavior::LaunchProjectile() {
  engine::Node* cam = cameraNode();
  if (!cam || !ZelObjectPool::instance) return;
  const bool dz = mouseLook_ && mouseLook_->dzAiming;
  const float ahead = dz ? 0.5f : projSpawnForward;
  engine::Node* obj = ZelObjectPool::instance->SpawnPooledObj(projectilePoolIndex, cam->position() + cam->forward() * ahead,
                                                              cam->rotation());
  if (!obj) return;
  auto* body = obj->GetComponent<engine::RigidBody>();
  if (walker_ && walker_->capsule())
    if (auto* col = obj->GetComponent<engine::Collider>()) engine::Physics::IgnoreCollision(*col, *walker_->capsule());
  // With pullProjectileForce the throw grows with the hold: a minimum of 5 and a projectileForce
  // of 20 at half hold give 15.
  projectileForceAmt = pullProjectileForce ? minimumProjForce + projectileForce * fireHoldMult : projectileForce;
  if (body) {
    // Pooled objects are reused, so motion left from an earlier flight is cleared before the new
    // push is added.
    body->SetVelocity(engine::Vec3(0));
    body->SetAngularVelocity(engine::Vec3(0));
    body->AddForce(glm::normalize(direction) * projectileForceAmt, engine::ForceMode::VelocityChange);
    engine::Random& rng = engine::WorldRandom();
    if (projRotUp > 0 || projRotSide > 0) {
      body->maxAngularVelocity = 10;
      const float spinSide = rng.Range(projRotSide, 1.5f * projRotSide);
      const float spinUp = rng.Range(projRotUp, 1.5f * projRotUp);
      body->AddTorque(engine::Vec3(0, 1, 0) * spinSide, engine::ForceMode::VelocityChange);
      body->AddTorque(engine::Vec3(1, 0, 0) * spinUp, engine::ForceMode::VelocityChange);
    }
  }
  if (auto* grenade = obj->GetComponent<Grenade>()) {
    grenade->poolIndex = projectilePoolIndex;
    // Holding the pull uses up the fuse: a fuseTime of 4 at half hold leaves 2.2 seconds, and a
    // full hold leaves 0.2. The hold values are reset only after this.
    grenade->Arm(fuseTime * (1 - fireHoldMult) + 0.2f, player_ ? &player_->node() : nullptr);
  }
  fireHoldTimer = fireHoldMult = 0;
}

// Returns a world direction slightly longer than 1, which callers normalize. Spread shrinks with
// crouching, aiming and selectable semi-automatic fire: a shotSpread of 0.06 becomes 0.009 with
// all three.
engine::Vec3 WeaponBehavior::SprayDirection() {
  const float stance = walker_ && walker_->crouched ? 0.75f : 1.0f;
  const bool semiSelectable = fireModeSelectable && semiAuto;
  float spread;
  if (aimingGun()) spread = semiSelectable ? shotSpread / 5 : shotSpread / 3;
  else spread = semiSelectable ? shotSpread * 0.5f : shotSpread;
  shotSpreadAmt = stance * spread;
  float factor = 1;
  // The factor is 1.2 until the burst passes shotsBeforeRecoil, then climbs with each shot. With a
  // limit of 4 and an aimDirRecoilIncrease of 2, the fifth shot gives 2 to the power 0.6, about
  // 1.5, and the sixth about 1.9.
  if (useRecoilIncrease)
    factor = bulletsJustFired > shotsBeforeRecoil
                 ? std::pow(float(bulletsJustFired + 1 - shotsBeforeRecoil), 1.2f / aimDirRecoilIncrease)
                 : 1.2f;
  engine::Random& rng = engine::WorldRandom();
  const float r1 = rng.Value();
  const float r2 = rng.Value();
  const engine::Vec3 local(factor * shotSpreadAmt * (1 - 2 * r1), factor * shotSpreadAmt * (1 - 2 * r2), 1);
  const engine::Node* aimNode = node().parent() ? node().parent() : &node();
  return aimNode->rotation() * local;
}

void WeaponBehavior::WeaponKick() {
  engine::Node* cam = cameraNode();
  if (!cam) return;
  const bool crouchMoving = walker_ && walker_->crouched && walker_->moving;
  // Aiming or lying prone takes the plain kick. From the hip the view is thrown 1.75 times as far,
  // or 2.75 times when moving crouched, but rolls half as much.
  if (aimingGun() || (walker_ && walker_->prone)) {
    kickUpAmt = kickUp;
    kickSideAmt = kickSide;
    kickRollAmt = kickRoll;
  } else {
    kickRollAmt = kickRoll * 0.5f;
    const float m = crouchMoving ? 2.75f : 1.75f;
    kickUpAmt = kickUp * m;
    kickSideAmt = kickSide * m;
  }
  engine::Random& rng = engine::WorldRandom();
  const float side = rng.Range(-2 * kickSideAmt, 2 * kickSideAmt);
  const float up = rng.Range(1.5f * kickUpAmt, 2 * kickUpAmt);
  const bool dz = mouseLook_ && mouseLook_->dzAiming;
  if (!dz) {
    const bool positive = rng.Value() > 0.5f;
    const float roll = positive ? rng.Range(0.5f, 1.0f) * kickRollAmt : rng.Range(-1.0f, -0.5f) * kickRollAmt;
    // The roll is at least half of kickRollAmt either way, so after scaling and clamping it lies
    // between 75 and 100 percent of it and is never close to zero.
    randZkick = std::clamp(1.5f * roll, -kickRollAmt, kickRollAmt);
  }
  const engine::Vec3 e = cam->localEulerAngles();
  const engine::Quat kickRotation = engine::EulerDegrees({e.x - up, e.y - side, e.z});
  // Only a tenth of the way to the kicked rotation is applied, so an upward kick of 10 degrees
  // moves the camera about 1 degree per shot.
  cam->SetLocalRotation(glm::slerp(cam->localRotation(), kickRotation, 0.1f));
  if (useViewClimb && !dz && mouseLook_) {
    float m = 1;
    if (useRecoilIncrease) {
      m = walker_ && walker_->prone ? 0.5f : 1.2f;
      if (bulletsJustFired > shotsBeforeRecoil)
        m = std::pow(float(bulletsJustFired + 1 - shotsBeforeRecoil), 1.2f / viewKickIncrease);
    }
    const float yScale = useRecoilIncrease ? m / 6 : 1;
    const float xScale = useRecoilIncrease ? m * 0.5f : 1;
    // Unlike the camera kick above, this adds to the mouse look's own recoil, so the climb builds
    // up from shot to shot.
    if (viewClimbUp > 0) mouseLook_->recoilY += up * 0.125f * viewClimbUp * yScale;
    if (viewClimbRight > 0 || viewClimbSide > 0)
      mouseLook_->recoilX += (viewClimbRight + side * 0.25f * viewClimbSide) * xScale;
  }
}
