#pragma once
// The player as the soldiers perceive it (their hits go to the body through
// the damage call, contracts/DamageHit.h). Soldiers may not reach
// into the player's or the weapons' classes, so the player's node carries a
// component implementing this, and the player's weapons report every shot
// here (ReportShot) so soldiers can hear gunfire.
//
// Find it with PlayerPresence::Find(scene): the node tagged "Player".
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace contracts {
class ShotEffects;
}

namespace contracts {

class PlayerPresence : public engine::Component {
 public:
  // The body the soldiers aim at and whose position is "the player's".
  virtual engine::Node* body() const = 0;
  // The object carrying the lean collider (layer 20), or null.
  virtual engine::Node* leanObject() const = 0;
  virtual bool bodyReady() const = 0;  // the body capsule exists
  virtual float capsuleHeight() const = 0;
  virtual bool crouched() const = 0;
  virtual bool prone() const = 0;
  virtual bool sprinting() const = 0;
  virtual float leanAmount() const = 0;
  // Game time the player last dropped onto the ground from a fall or jump.
  virtual float dropTime() const = 0;
  virtual bool dead() const = 0;
  // The weapon in hand is a knife-like melee weapon, or it is swinging one now.
  virtual bool meleeStrike() const = 0;

  virtual void ActivateBulletTime(float duration) = 0;
  // The capsule the soldiers' colliders should stop colliding with, or null.
  virtual engine::Component* bodyCollider() const = 0;
  // The weapons' shared tracer and impact effects, or null.
  virtual ShotEffects* shotEffects() const = 0;

  // Called by the player's weapon when a shot starts.
  void ReportShot(float now, bool silenced) {
    lastShotTime = now;
    lastShotSilenced = silenced;
  }
  float lastShotTime = -100;  // game time of the last shot's start
  bool lastShotSilenced = false;

  static PlayerPresence* Find(const engine::Scene& scene) {
    engine::Node* player = scene.FindWithTag("Player");
    return player ? player->GetComponent<PlayerPresence>() : nullptr;
  }
};

}  // namespace contracts
