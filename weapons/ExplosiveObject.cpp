/*
 * Runs an explosive from intact through detonated to exploded. ApplyDamage starts Detonate, which
 * waits out damageDelay, calls Blast and hands over to DetectDestroyed; that one waits for the
 * sound to end and then recycles or destroys the node. The detonated flag is set before the wait,
 * so a single explosion follows however much damage arrives meanwhile.
 */
#include "weapons/ExplosiveObject.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "weapons/WeaponEffects.h"
#include "weapons/WorldBlast.h"
#include "weapons/ZelObjectPool.h"

LONGSHOT_COMPONENT(ExplosiveObject);

int ExplosiveObject::explosions = 0;

namespace {
// Indexed by the State value, so the order must match the enum.
const std::vector<const char*> kStateNames = {"intact", "detonated", "exploded"};
constexpr float kLift = 3;
}  // namespace

void ExplosiveObject::Reflect(engine::FieldVisitor& v) {
  v.Field("hitPoints", hitPoints);
  v.Field("initialHitPoints", initialHitPoints);
  v.Field("explosionDamage", explosionDamage);
  v.Field("damageDelay", damageDelay);
  v.Field("explosionDamageAmt", explosionDamageAmt);
  v.Field("blastForce", blastForce);
  v.Field("radius", radius);
  v.Field("blastMask", blastMask);
  v.Field("obstructionMask", obstructionMask);
  v.Field("detonated", detonated);
  v.Field("audioPlayed", audioPlayed);
  v.Field("objectPoolIndex", objectPoolIndex);
  v.Enum("state", state_, kStateNames);
}

void ExplosiveObject::Awake() {
  found_.reserve(64);
  rayHits_.reserve(16);
  OnMessage("ApplyDamage", [this](const engine::MessageArg& a) { ApplyDamage(engine::ArgFloat(a)); });
}

void ExplosiveObject::Start() {
  WeaponEffectsComponent = WorldBlast::FindPlayerEffects();
  myTransform = &node();
  // Overwrites any configured value: ResetExplosiveObject restores the hit points the object had
  // here.
  initialHitPoints = hitPoints;
  aSource = node().GetComponent<engine::AudioSource>();
}

void ExplosiveObject::SetState(State s) {
  if (s == state_) return;
  engine::Log::Info("ExplosiveObject " + node().Path() + ": " + kStateNames[int(state_)] + " -> " +
                    kStateNames[int(s)] + " at " + std::to_string(engine::Time().time));
  state_ = s;
}

void ExplosiveObject::ApplyDamage(float damage) {
  hitPoints -= damage;
  // Two explosives in reach of each other would otherwise set each other off again and again.
  if (hitPoints > 0 || detonated) return;
  detonated = true;
  SetState(State::Detonated);
  StartSequence(Detonate());
}

engine::Sequence ExplosiveObject::Detonate() {
  co_await engine::Wait(damageDelay);
  Blast();
  StartSequence(DetectDestroyed());
}

// The ray toward the target's centre meets the target before anything else.
// The explosive's own shape is passed over: the ray starts inside it.
bool ExplosiveObject::Unsheltered(engine::Collider& target) {
  const engine::Vec3 from = node().position();
  const engine::Vec3 to = target.node().position();
  const float len = glm::distance(from, to);
  // When both centres coincide there is no direction to divide out, so the ray goes straight up.
  const engine::Vec3 dir = len > 1e-4f ? (to - from) / len : engine::Vec3(0, 1, 0);
  rayHits_.clear();
  engine::Physics::RaycastAll(from, dir, 2 * radius, rayHits_, engine::kDefaultRaycastLayers,
                              engine::QueryTriggers::Ignore);
  // The loop picks the nearest hit itself and does not rely on the order of rayHits_. A ray that
  // meets nothing counts as sheltered.
  const engine::RaycastHit* first = nullptr;
  for (const engine::RaycastHit& h : rayHits_)
    if (h.node != &node() && (!first || h.distance < first->distance)) first = &h;
  return first && first->node == &target.node();
}

void ExplosiveObject::Blast() {
  ++explosions;
  lastVictims_ = 0;
  const engine::Vec3 centre = node().position();
  WorldBlast::Feel(centre);
  if (WeaponEffectsComponent) WeaponEffectsComponent->ExplosionEffect(centre);
  if (auto* mesh = node().GetComponent<engine::MeshRenderer>()) mesh->SetEnabled(false);
  if (aSource) {
    const float ts = engine::Time().timeScale;
    aSource->pitch = engine::WorldRandom().Range(0.75f * ts, ts);
    aSource->Play();
  }
  // Set even without an audio source, since DetectDestroyed does not go on until it is true.
  audioPlayed = true;
  SetState(State::Exploded);

  engine::Physics::OverlapSphere(centre, radius, found_, blastMask.bits, engine::QueryTriggers::Ignore);
  for (engine::Collider* c : found_) {
    engine::Node& target = c->node();
    if (&target == &node()) continue;
    hitCollider = c;
    const float d = glm::distance(centre, target.position());
    // Linear falloff: with 200 damage and a radius of 7, a target at 3.5 m takes 100. A collider
    // can reach into the sphere while its node lies outside; the clamp then gives 0.
    explosionDamageAmt = explosionDamage * std::clamp(1 - d / radius, 0.0f, 1.0f);
    // Targets due less than 1 damage get no push either, and testing that first spares them the
    // raycast.
    if (explosionDamageAmt < 1 || !Unsheltered(*c)) continue;
    WorldBlast::Damage(target, target.layer, explosionDamageAmt, centre, &node(), blastForce, radius);
    ++lastVictims_;
    hitRigidbody = target.GetComponent<engine::RigidBody>();
    // The impulse grows with mass, so bodies at the same distance gain the same speed whatever
    // they weigh.
    if (hitRigidbody)
      hitRigidbody->AddExplosionForce(blastForce * hitRigidbody->mass, centre, radius, kLift,
                                      engine::ForceMode::Impulse);
  }
  // Only for scene objects, whose index is 0. A pooled one must keep its collider, because
  // ResetExplosiveObject switches just the mesh back on.
  if (!found_.empty() && objectPoolIndex == 0)
    if (auto* own = node().GetComponent<engine::Collider>()) own->SetEnabled(false);
}

engine::Sequence ExplosiveObject::DetectDestroyed() {
  for (;;) {
    co_await engine::Wait(0.2f);
    if (!audioPlayed || (aSource && aSource->isPlaying())) continue;
    // A pooled object is destroyed like a scene object when no pool instance exists.
    if (objectPoolIndex != 0 && ZelObjectPool::instance) {
      // Reset comes before the hand-over, so the pool receives an object that is intact again.
      ResetExplosiveObject();
      ZelObjectPool::instance->RecyclePooledObj(objectPoolIndex, &node());
      co_return;
    }
    WorldBlast::ReleaseStuckMarks(node());
    node().Destroy();
    co_return;
  }
}

void ExplosiveObject::ResetExplosiveObject() {
  // With detonated left set, ApplyDamage would ignore every hit in the object's next use.
  detonated = audioPlayed = false;
  hitPoints = initialHitPoints;
  if (auto* mesh = node().GetComponent<engine::MeshRenderer>()) mesh->SetEnabled(true);
  SetState(State::Intact);
}
