#pragma once
// A soldier's weapon. Each shot sequence of the behaviour pulls the trigger
// once; the burst then goes on frame by frame, one instant-hit shot every
// fireRate seconds at the aim point the behaviour keeps up to date, with a
// random spread and damage roll, and a damage call chosen by the layer of
// whatever the shot meets first.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"

namespace engine {
class AudioSource;
class Node;
}  // namespace engine
class AI;

class NPCAttack : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(NPCAttack)
 public:
  float inaccuracy = 0.5f;  // metres: largest random offset per axis of the aim point
  float fireRate = 0.097f;
  int burstShots = 0;
  int randomShots = 0;      // upper bound (exclusive) of the extra shots per burst
  float force = 20;
  float damage = 10;        // each hit deals [damage, 2 * damage]
  bool isMeleeAttack = false;
  engine::Ref<engine::Node> muzzleFlash;  // shown briefly after each shot
  std::string firesnd = "Sounds/Shot_NPC";
  float fireFxRandPitch = 0.86f;

  // --- run-time state ---
  float damageAmt = 0;
  bool doneShooting = true;
  int shotsFired = 0, randShotsAmt = 0;
  bool randBurstState = false;
  bool shooting = false;
  float shootStartTime = 0;
  engine::Vec3 targetPos{0}, rayOrigin{0}, targetDir{0, 0, 1};
  bool hitObject = false;
  bool mFlashState = false;
  int shotsTotal = 0;        // every shot since activation, for tests and the console
  std::vector<engine::RaycastHit> hits;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void LateUpdate() override;

  void Fire();
  void HideMuzzleFlash();

 private:
  void FireOneShot();
  engine::Vec3 AimPoint(AI& ai);
  void DamageStruck(const engine::RaycastHit& struck);
  void PlayShotSound();

  engine::Ref<AI> ai_;
  engine::Ref<engine::AudioSource> aSource_;
};
