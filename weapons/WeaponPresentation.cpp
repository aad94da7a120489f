// WeaponBehavior: what the player sees of a shot besides the hit: the
// muzzle flash and its short-lived light, the smoke puff, the tracer and the
// ejected shell. Every piece is moved or taken from the pool, never made.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/ShellEjection.h"
#include "weapons/WeaponBehavior.h"
#include "weapons/WeaponEffects.h"
#include "weapons/ZelObjectPool.h"

namespace {
constexpr float kMuzzleLightIntensity = 8;
}

// Ends the flash at once instead of letting it fade. The zero alpha also makes UpdateMuzzleFlash
// skip the flash until the next shot.
void WeaponBehavior::HideFlash() {
  flashAlpha_ = 0;
  if (flashRenderer_) flashRenderer_->SetEnabled(false);
  if (muzzleLight_) muzzleLight_->SetEnabled(false);
}

// A light that is switched off keeps its last intensity value, so the enabled state has to be
// asked before the number means anything.
float WeaponBehavior::muzzleLightIntensity() const {
  return muzzleLight_ && muzzleLight_->enabled() ? muzzleLight_->intensity : 0;
}

// Sets the starting values that UpdateMuzzleFlash then runs down. With the player's holdingBreath
// set, the light and the smoke are left out and the flash takes the water colour.
void WeaponBehavior::MuzzFlash() {
  if (!muzzleFlash) return;
  const bool underWater = walker_ && walker_->holdingBreath;
  engine::Random& rng = engine::WorldRandom();
  if (!underWater) {
    if (muzzleLight_) {
      muzzleLight_->intensity = kMuzzleLightIntensity;
      muzzleLight_->SetEnabled(true);
    }
    if (useMuzzleSmoke) EmitMuzzleSmoke();
  }
  engine::Color tint = underWater && weapons_ ? weapons_->waterMuzzleFlashColor : engine::Color(1, 1, 1, 1);
  // The random strength replaces whatever alpha the tint came with, and the random roll below
  // keeps successive shots from showing the same flash.
  flashAlpha_ = rng.Range(0.4f, 0.5f);
  tint.a = flashAlpha_;
  muzzleFlashColor = tint;
  if (flashRenderer_) {
    flashRenderer_->color = tint;
    flashRenderer_->SetEnabled(true);
  }
  const float spin = rng.Range(0.0f, 360.0f);
  const engine::Vec3 e = muzzleFlash->localEulerAngles();
  muzzleFlash->SetLocalEulerAngles({e.x, e.y, spin});
}

// The flash fades at muzzleFlashReduction per second; the light holds for
// muzzleLightDelay and then drops at muzzleLightReduction per second.
void WeaponBehavior::UpdateMuzzleFlash(float now) {
  const float dt = engine::Time().deltaTime;
  if (flashAlpha_ > 0) {
    flashAlpha_ = std::max(0.0f, flashAlpha_ - muzzleFlashReduction * dt);
    if (flashRenderer_) {
      flashRenderer_->color.a = flashAlpha_;
      if (flashAlpha_ <= 0) flashRenderer_->SetEnabled(false);
    }
  }
  // The delay counts from shootStartTime, not from the call that lit the light. Starting at 8, a
  // reduction of 100 per second puts it out after 0.08 seconds.
  if (muzzleLight_ && muzzleLight_->enabled() && now > shootStartTime + muzzleLightDelay) {
    muzzleLight_->intensity -= muzzleLightReduction * dt;
    if (muzzleLight_->intensity <= 0) muzzleLight_->SetEnabled(false);
  }
}

void WeaponBehavior::EmitMuzzleSmoke() {
  engine::Node* cam = cameraNode();
  if (!muzzleSmokeParticles || !cam) return;
  auto* smoke = muzzleSmokeParticles->GetComponent<engine::ParticleEmitter>();
  if (!smoke) return;
  engine::Vec3 at = cam->position() + cam->forward() * smokeForward + weaponLookDirection * muzzleSmokeOffset.z;
  // When aiming, the sideways and upward offsets are dropped, so the puff starts in line with the
  // view instead of beside it.
  if (!aimingGun()) at += cam->right() * muzzleSmokeOffset.x + cam->up() * muzzleSmokeOffset.y;
  muzzleSmokeParticles->SetPosition(at);
  // The emitter's rate serves as the number of particles per shot, rounded to the nearest: 7.6
  // gives 8.
  smoke->Emit(int(std::lround(smoke->emissionRate)));
}

void WeaponBehavior::EmitTracer(const engine::Vec3& tracerDirection) {
  engine::Node* cam = cameraNode();
  if (!effects_ || !cam) return;
  const engine::Vec3 from = cam->position() + cam->right() * tracerOffset.x + cam->up() * tracerOffset.y +
                            cam->forward() * smokeForward + weaponLookDirection * tracerOffset.z;
  // tracerDirection is a deviation added to the weapon's look direction, not a direction of its
  // own.
  effects_->BulletTracers(weaponLookDirection + tracerDirection, from, tracerDist, tracerSwimDist, true);
}

void WeaponBehavior::SpawnShell() {
  // Index 0 counts as no shell; the pool's PlayClipAt takes its sound emitters from that entry.
  if (!ZelObjectPool::instance || shellRBPoolIndex <= 0) return;
  engine::Node* at = shellEjectPosition ? shellEjectPosition.get() : &node();
  engine::Node* shell = ZelObjectPool::instance->SpawnPooledObj(shellRBPoolIndex, at->position(), at->rotation());
  if (!shell) return;
  engine::Random& rng = engine::WorldRandom();
  // Drawn in separate statements because C++ leaves the order of constructor arguments open; this
  // way each axis gets the same draw on every compiler.
  const float r1 = rng.Value();
  const float r2 = rng.Value();
  const float r3 = rng.Value();
  const engine::Vec3 local(shellSide * (0.7f + 0.4f * r1), shellUp * (0.6f + 0.5f * r2),
                           shellForward * (0.4f + 0.2f * r3));
  const engine::Vec3 carried = walker_ && walker_->body() ? walker_->body()->velocity() : engine::Vec3(0);
  if (auto* body = shell->GetComponent<engine::RigidBody>()) {
    // A pooled shell may still carry the speed of its last use. Setting the velocity first
    // replaces that with the player's own, so the throw added below is relative to a running
    // player. VelocityChange leaves the shell's mass out of it.
    body->SetVelocity(carried);
    body->AddForce(node().rotation() * local * shellForce * 10.0f, engine::ForceMode::VelocityChange);
    body->AddTorque({rng.Range(-20.0f, 20.0f), rng.Range(-20.0f, 20.0f), 0}, engine::ForceMode::VelocityChange);
  }
  if (auto* eject = shell->GetComponent<ShellEjection>()) eject->InitializeShell(shellRBPoolIndex, shellDuration);
}
