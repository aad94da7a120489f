/*
 * Shows what shots and explosions do to the world: particle bursts, impact sounds, marks, tracers
 * and bubbles. A hit's collider tag goes through SurfaceFor, which picks the burst, sounds and
 * marks that ImpactEffects and BulletMarks then use. Bursts come from a few shared scene nodes
 * that are moved to the spot and told to emit, while marks and sounds come from ZelObjectPool and
 * are skipped without it. The inventory link made in Start supplies the weapon in hand, for the
 * volume, and the walker, for the underwater test.
 */
#include "weapons/WeaponEffects.h"

#include <cmath>

#include "contracts/Vibration.h"
#include "engine/audio/AudioServices.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Decal.h"
#include "engine/render/ParticleEmitter.h"
#include "player/FPSRigidBodyWalker.h"
#include "weapons/FadeOutDecals.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponMath.h"
#include "weapons/ZelObjectPool.h"

LONGSHOT_COMPONENT(WeaponEffects);

void WeaponEffects::Reflect(engine::FieldVisitor& v) {
  v.Field("PlayerWeaponsComponent", PlayerWeaponsComponent);
  v.Field("dirtImpact", dirtImpact);
  v.Field("metalImpact", metalImpact);
  v.Field("woodImpact", woodImpact);
  v.Field("waterImpact", waterImpact);
  v.Field("glassImpact", glassImpact);
  v.Field("fleshImpact", fleshImpact);
  v.Field("stoneImpact", stoneImpact);
  v.Field("explosion", explosion);
  v.Field("muzzleSmoke", muzzleSmoke);
  v.Field("npcTracerParticles", npcTracerParticles);
  v.Field("playerTracerParticles", playerTracerParticles);
  v.Field("bubbleParticles", bubbleParticles);
  v.Field("dirtMarksID", dirtMarksID);
  v.Field("metalMarksID", metalMarksID);
  v.Field("woodMarksID", woodMarksID);
  v.Field("glassMarksID", glassMarksID);
  v.Field("stoneMarksID", stoneMarksID);
  v.Field("dirtMarksMeleeID", dirtMarksMeleeID);
  v.Field("metalMarksMeleeID", metalMarksMeleeID);
  v.Field("woodMarksMeleeID", woodMarksMeleeID);
  v.Field("markObjID", markObjID);
  v.Field("defaultImpactSounds", defaultImpactSounds);
  v.Field("metalImpactSounds", metalImpactSounds);
  v.Field("woodImpactSounds", woodImpactSounds);
  v.Field("stoneImpactSounds", stoneImpactSounds);
  v.Field("glassImpactSounds", glassImpactSounds);
  v.Field("fleshImpactSounds", fleshImpactSounds);
  v.Field("waterImpactSounds", waterImpactSounds);
  v.Field("defaultImpactSoundsMelee", defaultImpactSoundsMelee);
  v.Field("metalImpactSoundsMelee", metalImpactSoundsMelee);
  v.Field("woodImpactSoundsMelee", woodImpactSoundsMelee);
  v.Field("stoneImpactSoundsMelee", stoneImpactSoundsMelee);
  v.Field("fleshImpactSoundsMelee", fleshImpactSoundsMelee);
  v.Field("hitSound", hitSound);
  v.Field("hitVolumeAmt", hitVolumeAmt);
}

void WeaponEffects::Start() {
  // A link set in the scene is kept. Otherwise the search goes up the hierarchy first and then
  // down, so this component may sit on either side of the inventory.
  if (!PlayerWeaponsComponent) PlayerWeaponsComponent = node().GetComponentInParent<PlayerWeapons>();
  if (!PlayerWeaponsComponent) PlayerWeaponsComponent = node().GetComponentInChildren<PlayerWeapons>(true);
  // The impact sounds are made or read now, not on the first hit of each
  // in the middle of a firefight.
  engine::ClipLibrary& clips = engine::TheClipLibrary();
  for (const auto* list : {&defaultImpactSounds, &metalImpactSounds, &woodImpactSounds, &stoneImpactSounds,
                           &glassImpactSounds, &fleshImpactSounds, &waterImpactSounds, &defaultImpactSoundsMelee,
                           &metalImpactSoundsMelee, &woodImpactSoundsMelee, &stoneImpactSoundsMelee,
                           &fleshImpactSoundsMelee})
    for (const std::string& clip : *list) clips.Get(clip);
}

// Tags are matched exactly, including case. The result points at this component's own nodes and
// lists, so use it at once and do not store it. The flag after the burst tells whether it sprays
// along the hit normal; null mark lists mean that the surface takes no marks.
WeaponEffects::Surface WeaponEffects::SurfaceFor(const std::string& tag) const {
  if (tag == "Dirt") return {dirtImpact.get(), true, &defaultImpactSounds, &defaultImpactSoundsMelee, &dirtMarksID,
                             &dirtMarksMeleeID};
  if (tag == "Metal") return {metalImpact.get(), true, &metalImpactSounds, &metalImpactSoundsMelee, &metalMarksID,
                              &metalMarksMeleeID};
  if (tag == "Wood") return {woodImpact.get(), true, &woodImpactSounds, &woodImpactSoundsMelee, &woodMarksID,
                             &woodMarksMeleeID};
  // Stone has no melee marks of its own and borrows those of dirt.
  if (tag == "Stone") return {stoneImpact.get(), true, &stoneImpactSounds, &stoneImpactSoundsMelee, &stoneMarksID,
                              &dirtMarksMeleeID};
  // Glass uses the same sounds and marks for blades and bullets.
  if (tag == "Glass") return {glassImpact.get(), false, &glassImpactSounds, &glassImpactSounds, &glassMarksID,
                              &glassMarksID};
  if (tag == "Flesh") return {fleshImpact.get(), false, &fleshImpactSounds, &fleshImpactSoundsMelee, nullptr,
                              nullptr};
  if (tag == "Water") return {waterImpact.get(), false, &waterImpactSounds, &waterImpactSounds, nullptr, nullptr};
  // Any other tag, or none, gets the metal burst without aiming, the default sounds and the dirt
  // marks.
  return {metalImpact.get(), false, &defaultImpactSounds, &defaultImpactSoundsMelee, &dirtMarksID,
          &dirtMarksMeleeID};
}

// An aimed burst sprays out of the surface along the hit normal; the others
// keep their own emitters' directions.
void WeaponEffects::EmitAll(engine::Node* impact, bool aimed, const engine::Vec3& normal) {
  // The rotation is set in both cases because a node can serve both: metalImpact is aimed for
  // "Metal" but not for unknown tags, and would otherwise keep the angle of the last metal hit.
  impact->SetRotation(weapons::LookRotation(aimed ? normal : engine::Vec3(0, 1, 0)));
  for (int i = 0; i < impact->childCount(); ++i) {
    engine::Node* child = impact->child(i);
    if (!child->activeSelf()) child->SetActive(true);
    // The emitter's rate per second serves here as the size of one burst: 12.4 gives 12 particles,
    // and a rate below 0.5 gives none. Only direct children are visited.
    if (auto* e = child->GetComponent<engine::ParticleEmitter>()) e->Emit(int(std::lround(e->emissionRate)));
  }
}

void WeaponEffects::ImpactEffects(engine::Collider* hitcol, const engine::Vec3& hitPoint, bool NpcAttack,
                                  bool meleeAttack, const engine::Vec3& rayNormal) {
  // Read anew on each hit, since the player may have changed weapons since the last one.
  if (PlayerWeaponsComponent) WeaponBehaviorComponent = PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get();
  // The conditional produces a temporary string, which the reference keeps alive to the end of the
  // function. A null collider gives an empty tag and so the default surface.
  const std::string& tag = hitcol ? hitcol->node().tag : std::string();
  const Surface s = SurfaceFor(tag);
  lastSurface_ = tag.empty() ? "Untagged" : tag;
  impactObj = s.impact;
  rotateParticle = s.aimed;
  const std::vector<std::string>* sounds = meleeAttack ? s.soundsMelee : s.sounds;
  if (sounds && !sounds->empty())
    hitSound = (*sounds)[engine::WorldRandom().Range(0, int(sounds->size()))];
  if (impactObj) {
    // The node is switched on and moved before it emits, so that the burst starts at this hit and
    // not at the previous one.
    if (!impactObj->activeSelf()) impactObj->SetActive(true);
    impactObj->SetPosition(hitPoint);
    EmitAll(impactObj.get(), s.aimed, rayNormal);
    ++impactsShown_;
  }
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  float volume = 1;
  // Only the player's gun hits are turned down. A weapon with several pellets can cause many
  // impacts at once, so each plays at 0.2; an automatic plays at 0.8. Semi-automatic, melee and
  // NPC hits keep 1, as do hits with no known weapon.
  if (!NpcAttack && !meleeAttack && w && !w->meleeActive) {
    if (w->projectileCount > 1) volume = 0.2f;
    else if (!w->semiAuto) volume = 0.8f;
  }
  hitVolumeAmt = volume;
  if (ZelObjectPool::instance && !hitSound.empty())
    ZelObjectPool::instance->PlayClipAt(hitSound, hitPoint, volume, 1, 1, 3, 500);
}

void WeaponEffects::BulletMarks(const engine::RaycastHit& hit, bool meleeAttack) {
  if (!hit.collider || !ZelObjectPool::instance) return;
  engine::Node& target = hit.collider->node();
  // These two layers take no marks, whatever the tag says.
  if (target.layer == 9 || target.layer == 13) return;
  const std::string& tag = target.tag;
  if (tag == "NoHitMark" || tag == "PickUp" || tag == "Flesh" || tag == "Usable" || tag == "Water") return;
  const Surface s = SurfaceFor(tag);
  const std::vector<int>* marks = meleeAttack ? s.marksMelee : s.marks;
  // Covers both a surface without marks and a list left empty in the scene, so the random pick
  // below has something to choose from.
  if (!marks || marks->empty()) return;
  engine::Random& rng = engine::WorldRandom();
  markObjID = (*marks)[rng.Range(0, int(marks->size()))];
  // The whole-degree turn keeps repeated marks from looking alike, and melee marks may turn
  // further.
  const float spin = float(meleeAttack ? rng.Range(-70, 70) : rng.Range(-50, 50));
  // The right-hand rotation applies first: the mark is faced along the normal, then spun about
  // that same normal, so it stays flat on the surface.
  const engine::Quat facing =
      glm::angleAxis(glm::radians(spin), hit.normal) * weapons::LookRotation(hit.normal);
  // Lifted 0.025 along the normal so that the mark does not flicker against the surface: on a
  // floor at height 2 it lies at 2.025.
  engine::Node* mark = ZelObjectPool::instance->SpawnPooledObj(markObjID, hit.point + hit.normal * 0.025f, facing);
  if (!mark) return;
  // A pooled mark can still carry values from its last use, so its pool index and anchor are set
  // before InitializeDecal runs.
  if (auto* fade = mark->GetComponent<FadeOutDecals>()) {
    fade->poolIndex = markObjID;
    fade->anchor = mark;
    fade->InitializeDecal();
  }
  if (auto* decal = mark->GetComponent<engine::Decal>(); decal && !meleeAttack) {
    // Each gun mark is a little wider or narrower than the last, keeping
    // its own proportions whatever the surface's scale.
    const float r = rng.Range(-0.25f, 0.25f);
    // Set outright and not multiplied, so a mark reused from the pool does not grow or shrink over
    // time. An r of 0.1 gives 1.1 by 1.1.
    mark->SetLocalScale({1 + r, 1 + r, 1});
  }
  ++marksPlaced_;
}

// Uses the walker's held breath as the sign of being under water; without an inventory or walker
// the answer is no.
bool WeaponEffects::headUnderWater() const {
  const PlayerWeapons* inv = PlayerWeaponsComponent.get();
  const FPSRigidBodyWalker* walker = inv ? inv->FPSWalkerComponent.get() : nullptr;
  return walker && walker->holdingBreath;
}

void WeaponEffects::BulletTracers(const engine::Vec3& direction, const engine::Vec3& position, float tracerDist,
                                  float tracerDistSwim, bool isPlayer) {
  // A direction of almost no length falls back to forward, because normalizing it would divide by
  // zero and spread NaN into the emitter's position.
  const engine::Vec3 dir = glm::length(direction) > 1e-6f ? glm::normalize(direction) : engine::Vec3(0, 0, 1);
  // Under water the player's shot leaves bubbles instead of a tracer, and no tracer follows even
  // if the bubble emitter is unset. The bubbles start behind the given position, the tracer ahead
  // of it.
  if (isPlayer && headUnderWater()) {
    if (engine::ParticleEmitter* bubbles = bubbleParticles.get()) {
      bubbles->node().SetPositionAndRotation(position - dir * tracerDistSwim, weapons::LookRotation(dir));
      bubbles->Emit(int(std::lround(bubbles->emissionRate)));
    }
    return;
  }
  engine::ParticleEmitter* tracer = isPlayer ? playerTracerParticles.get() : npcTracerParticles.get();
  if (!tracer) return;
  // The emitter's cone is narrow and faces the shot, so its particle flies
  // down the line of fire at its start speed.
  tracer->node().SetPositionAndRotation(position + dir * tracerDist, weapons::LookRotation(dir));
  // At least one particle is emitted, so a rate of 0.3, which rounds to 0, still shows a tracer.
  tracer->Emit(std::max(1, int(std::lround(tracer->emissionRate))));
}

void WeaponEffects::ExplosionEffect(const engine::Vec3& position) {
  // The effects ride with the player, so their distance is the player's.
  Vibration::Explosion(glm::length(position - node().position()));
  // Tested only after the vibration, which is therefore triggered even when no explosion effect is
  // set.
  if (!explosion) return;
  if (!explosion->activeSelf()) explosion->SetActive(true);
  explosion->SetPosition(position);
  // Unlike EmitAll, this neither turns the node nor switches on inactive children.
  for (int i = 0; i < explosion->childCount(); ++i)
    if (auto* e = explosion->child(i)->GetComponent<engine::ParticleEmitter>())
      e->Emit(int(std::lround(e->emissionRate)));
}
