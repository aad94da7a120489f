#pragma once
// What a shot leaves in the world, by the surface it hits (the hit object's
// tag): a burst from that surface's impact object, a positional impact
// sound, a bullet mark from the pool that fades and goes back, tracers and
// explosions. The player's weapons and the soldiers' shots call the same
// operations. Impact objects are single shared objects whose child emitters
// are moved and re-emitted, never pooled.
#include <string>
#include <vector>

#include "contracts/ShotEffects.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class ParticleEmitter;
struct RaycastHit;
}  // namespace engine
class PlayerWeapons;
class WeaponBehavior;

class WeaponEffects : public engine::Component, public contracts::ShotEffects {
  LONGSHOT_COMPONENT_TYPE(WeaponEffects)
 public:
  engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
  engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
  engine::Ref<engine::Node> dirtImpact, metalImpact, woodImpact, waterImpact, glassImpact, fleshImpact, stoneImpact;
  engine::Ref<engine::Node> explosion;
  engine::Ref<engine::Node> muzzleSmoke;  // the shared smoke puff emitter the weapons move
  engine::Ref<engine::Node> impactObj;  // chosen last
  engine::Ref<engine::ParticleEmitter> npcTracerParticles, playerTracerParticles, bubbleParticles;
  std::vector<int> dirtMarksID, metalMarksID, woodMarksID, glassMarksID, stoneMarksID;
  std::vector<int> dirtMarksMeleeID, metalMarksMeleeID, woodMarksMeleeID;
  int markObjID = 0;
  std::vector<std::string> defaultImpactSounds, metalImpactSounds, woodImpactSounds, stoneImpactSounds,
      glassImpactSounds, fleshImpactSounds, waterImpactSounds;
  std::vector<std::string> defaultImpactSoundsMelee, metalImpactSoundsMelee, woodImpactSoundsMelee,
      stoneImpactSoundsMelee, fleshImpactSoundsMelee;
  std::string hitSound;
  float hitVolumeAmt = 1;
  bool rotateParticle = false;

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;

  void ImpactEffects(engine::Collider* hitcol, const engine::Vec3& hitPoint, bool NpcAttack, bool meleeAttack,
                     const engine::Vec3& rayNormal) override;
  void BulletMarks(const engine::RaycastHit& hit, bool meleeAttack);
  void BulletTracers(const engine::Vec3& direction, const engine::Vec3& position, float tracerDist,
                     float tracerDistSwim, bool isPlayer) override;
  void ExplosionEffect(const engine::Vec3& position);

  // Marks placed since start (also those that took over a copy in use).
  int marksPlaced() const { return marksPlaced_; }
  int impactsShown() const { return impactsShown_; }
  const std::string& lastSurface() const { return lastSurface_; }

 private:
  struct Surface {
    engine::Node* impact;
    bool aimed;
    const std::vector<std::string>* sounds;
    const std::vector<std::string>* soundsMelee;
    const std::vector<int>* marks;
    const std::vector<int>* marksMelee;
  };
  Surface SurfaceFor(const std::string& tag) const;
  void EmitAll(engine::Node* impact, bool aimed, const engine::Vec3& normal);
  bool headUnderWater() const;

  int marksPlaced_ = 0;
  int impactsShown_ = 0;
  std::string lastSurface_;
};
