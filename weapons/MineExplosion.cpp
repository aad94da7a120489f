/*
 * Runs a mine from its trigger or a hit through to the blast and its damage. On the child with the
 * sphere, OnTriggerEnter marks the parent mine and starts the parent's Detonate; on the mine
 * itself, ApplyDamage starts Detonate and DetectDestroyed. The detonated flag is set before any
 * sequence starts, so a mine goes off once, and triggered decides whether the delay comes before
 * the blast or after it.
 */
#include "weapons/MineExplosion.h"

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "contracts/PhysicsLayers.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "weapons/WeaponEffects.h"
#include "weapons/WorldBlast.h"

LONGSHOT_COMPONENT(MineExplosion);

int MineExplosion::explosions = 0;

namespace {
// Indexed by the value of State when a change is logged, so the order has to match the enum.
const std::vector<const char*> kStateNames = {"armed", "triggered", "shot", "exploded"};
constexpr float kLift = 3;
constexpr float kGroundProbe = 2;
}  // namespace

void MineExplosion::Reflect(engine::FieldVisitor& v) {
  v.Field("explosionDamage", explosionDamage);
  v.Field("damageDelay", damageDelay);
  v.Field("blastForce", blastForce);
  v.Field("explosionFX", explosionFX);
  v.Field("beepFx", beepFx);
  v.Field("radius", radius);
  v.Field("isRadiusCollider", isRadiusCollider);
  v.Field("blastMask", blastMask);
  v.Field("initPosMask", initPosMask);
  v.Field("audioPlayed", audioPlayed);
  v.Field("triggered", triggered);
  v.Field("detonated", detonated);
  v.Enum("state", state_, kStateNames);
}

void MineExplosion::Awake() {
  found_.reserve(64);
  lineHits_.reserve(16);
  OnMessage("ApplyDamage", [this](const engine::MessageArg& a) { ApplyDamage(engine::ArgFloat(a)); });
}

// The child stops after its references are found. The mine takes its radius from the child's
// sphere, so the scene sets the reach in one place; without a sphere the radius keeps its own
// value.
void MineExplosion::Start() {
  WeaponEffectsComponent = WorldBlast::FindPlayerEffects();
  myTransform = &node();
  aSource_ = node().GetComponent<engine::AudioSource>();
  if (isRadiusCollider) return;
  if (auto* sphere = dynamic_cast<engine::SphereCollider*>(TriggerSphere())) radius = sphere->radius;
  else engine::Log::Error("MineExplosion " + node().Path() + ": no trigger sphere among its children");
  AlignToGround();
}

void MineExplosion::SetState(State s) {
  if (s == state_) return;
  engine::Log::Info("MineExplosion " + node().Path() + ": " + kStateNames[int(state_)] + " -> " +
                    kStateNames[int(s)] + " at " + std::to_string(engine::Time().time));
  state_ = s;
}

MineExplosion* MineExplosion::ParentMine() const {
  engine::Node* up = node().parent();
  return up ? up->GetComponent<MineExplosion>() : nullptr;
}

engine::Collider* MineExplosion::TriggerSphere() const {
  for (int i = 0; i < node().childCount(); ++i)
    if (auto* s = node().child(i)->GetComponentInChildren<engine::SphereCollider>(true)) return s;
  return nullptr;
}

// Drops the mine onto the surface at most 2 units below it and tilts it to the normal. The
// rotation is built from world up, so flat ground gives none at all and a turn set in the scene is
// lost. If nothing is hit, the mine stays as placed.
void MineExplosion::AlignToGround() {
  const engine::Vec3 down = -node().up();
  if (!engine::Physics::Raycast(node().position(), down, kGroundProbe, hitInit, initPosMask.bits,
                                engine::QueryTriggers::Ignore))
    return;
  node().SetPositionAndRotation(hitInit.point, glm::rotation(engine::Vec3(0, 1, 0), glm::normalize(hitInit.normal)));
}

// The child's own detonated flag turns away a second visitor, and the parent's turns away a mine
// that was already shot. The parent's triggered flag is set before the sequence starts because
// Detonate reads it.
void MineExplosion::OnTriggerEnter(engine::Collider& other) {
  if (!isRadiusCollider || other.isTrigger) return;
  const int layer = other.node().layer;
  if (layer != PhysicsLayers::kPlayerBody && layer != PhysicsLayers::kSoldiers && !other.attachedRigidbody()) return;
  if (detonated) return;
  detonated = true;
  MineExplosion* mine = ParentMine();
  if (auto* sphere = node().GetComponent<engine::SphereCollider>()) sphere->SetEnabled(false);
  if (!mine || mine->detonated) return;
  mine->triggered = mine->detonated = true;
  mine->SetState(State::Triggered);
  mine->StartSequence(mine->Detonate());
}

// The amount is ignored: any damage sets the mine off. Switching the sphere off keeps a later step
// from reaching it.
void MineExplosion::ApplyDamage(float damage) {
  if (isRadiusCollider || detonated) return;
  detonated = true;
  SetState(State::Shot);
  if (engine::Collider* sphere = TriggerSphere()) sphere->SetEnabled(false);
  StartSequence(Detonate());
  StartSequence(DetectDestroyed());
}

engine::Sequence MineExplosion::Detonate() {
  if (triggered) {
    if (aSource_ && !beepFx.empty()) aSource_->PlayOneShot(beepFx);
    co_await engine::Wait(damageDelay);
  }
  Blast();
  if (!triggered) co_await engine::Wait(damageDelay);
  DealDamage();
}

void MineExplosion::Blast() {
  ++explosions;
  SetState(State::Exploded);
  WorldBlast::Feel(node().position());
  if (WeaponEffectsComponent) WeaponEffectsComponent->ExplosionEffect(node().position());
  // Only the mesh is hidden: the node still has to carry the sound and deal the damage.
  if (auto* mesh = node().GetComponent<engine::MeshRenderer>()) mesh->SetEnabled(false);
  if (aSource_) {
    const float ts = engine::Time().timeScale;
    aSource_->clip = explosionFX;
    // At half time scale the pitch falls between 0.375 and 0.5.
    aSource_->pitch = engine::WorldRandom().Range(0.75f * ts, ts);
    aSource_->Play();
  }
  audioPlayed = true;
}

// The line from the target to the mine meets the mine first. The target's
// own shapes are passed over: the line starts inside them.
bool MineExplosion::ClearLine(engine::Collider& target) {
  const engine::Vec3 from = target.node().position();
  const engine::Vec3 to = node().position();
  const float len = glm::distance(from, to);
  // A target at the mine's own centre gives no direction to cast along and counts as clear.
  if (len < 1e-4f) return true;
  lineHits_.clear();
  engine::Physics::RaycastAll(from, (to - from) / len, len + 0.05f, lineHits_, blastMask.bits,
                              engine::QueryTriggers::Ignore);
  const engine::RaycastHit* first = nullptr;
  // The nearest hit is searched for, so the order of the list doesn't matter.
  for (const engine::RaycastHit& h : lineHits_)
    if (h.node != &target.node() && (!first || h.distance < first->distance)) first = &h;
  // Needs the mine's collider enabled and on a blastMask layer, or no line would end at it. For
  // this reason DealDamage switches the box off only after its loop.
  return first && first->node == &node();
}

void MineExplosion::DealDamage() {
  lastVictims_ = 0;
  const engine::Vec3 centre = node().position();
  // Searches half as far again as the radius: a radius of 2 finds targets within 3, while the push
  // below is given the plain radius.
  engine::Physics::OverlapSphere(centre, 1.5f * radius, found_, blastMask.bits, engine::QueryTriggers::Ignore);
  for (engine::Collider* c : found_) {
    engine::Node& target = c->node();
    if (&target == &node() || !ClearLine(*c)) continue;
    WorldBlast::Damage(target, target.layer, explosionDamage, centre, nullptr, blastForce, radius);
    ++lastVictims_;
    if (auto* body = target.GetComponent<engine::RigidBody>())
      body->AddExplosionForce(blastForce * body->mass, centre, radius, kLift, engine::ForceMode::Impulse);
  }
  if (!found_.empty())
    if (auto* box = node().GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
}

engine::Sequence MineExplosion::DetectDestroyed() {
  for (;;) {
    co_await engine::Wait(0.5f);
    // Before the blast the source is silent too, so audioPlayed tells a finished sound from one
    // that hasn't begun.
    if (!audioPlayed || (aSource_ && aSource_->isPlaying())) continue;
    WorldBlast::ReleaseStuckMarks(node());
    node().Destroy();
    co_return;
  }
}
