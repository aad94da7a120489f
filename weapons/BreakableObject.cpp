/*
 * Takes damage until the hit points run out, then replaces the intact object with splinters and
 * pooled pieces. NoteShot or NoteBlast has to come before the ApplyDamage it belongs to, because
 * the push is kept in impact_ and cleared when that call ends. Shatter hides the object and throws
 * the pieces at once, inside the same call, then leaves DetectBroken to poll until the node can be
 * destroyed.
 */
#include "weapons/BreakableObject.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "weapons/ShatterPiece.h"
#include "weapons/ShatterPool.h"
#include "weapons/WorldBlast.h"

LONGSHOT_COMPONENT(BreakableObject);

int BreakableObject::broke = 0;

namespace {
constexpr float kBlastLift = 3;  // as the blasts lift loose bodies
constexpr float kPi = 3.14159265f;
}  // namespace

void BreakableObject::Reflect(engine::FieldVisitor& v) {
  v.Field("hitPoints", hitPoints);
  v.Field("broken", broken);
  v.Field("pieceKind", pieceKind);
  v.Field("pieceCount", pieceCount);
  v.Field("pieceSpeed", pieceSpeed);
  v.Field("shotPush", shotPush);
}

void BreakableObject::Awake() {
  OnMessage("ApplyDamage", [this](const engine::MessageArg& a) { ApplyDamage(engine::ArgFloat(a)); });
}

void BreakableObject::Start() {
  myTransform = &node();
  breakParticles = node().GetComponent<engine::ParticleEmitter>();
}

void BreakableObject::NoteShot(const engine::Vec3& point, const engine::Vec3& direction) {
  // A zero direction is stored as it is, since normalizing it would divide by zero; it then adds
  // no push.
  impact_ = {Push::Shot, point, glm::length(direction) > 0 ? glm::normalize(direction) : direction, 0, 0};
}

void BreakableObject::NoteBlast(const engine::Vec3& centre, float force, float reach) {
  impact_ = {Push::Blast, centre, engine::Vec3(0), force, reach};
}

void BreakableObject::ApplyDamage(float damage) {
  hitPoints -= damage;
  // Damage after the break still lowers hitPoints, but broken keeps the object from shattering
  // twice.
  if (hitPoints <= 0 && !broken) Shatter();
  // Cleared even when the object survives, so later damage without a note of its own does not
  // inherit an old push.
  impact_ = {};
}

void BreakableObject::Shatter() {
  ++broke;
  if (breakParticles) breakParticles->Emit(int(std::lround(breakParticles->emissionRate)));
  if (auto* sound = node().GetComponent<engine::AudioSource>()) {
    const float ts = engine::Time().timeScale;
    // Pitch follows the time scale, so slow motion deepens the sound: at 0.5 it lies between 0.475
    // and 0.5.
    sound->pitch = engine::WorldRandom().Range(0.95f * ts, ts);
    sound->Play();
  }
  if (auto* mesh = node().GetComponent<engine::MeshRenderer>()) mesh->SetEnabled(false);
  // Disabled rather than removed, because ThrowPieces still gets the box's size through
  // HalfExtents.
  if (auto* box = node().GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
  broken = true;
  engine::Log::Info("BreakableObject " + node().Path() + ": intact -> broken at " +
                    std::to_string(engine::Time().time));
  ThrowPieces();
  StartSequence(DetectBroken());
}

// Without a box collider the object counts as a unit cube before scaling. The absolute value keeps
// a mirrored (negative) scale from giving negative extents.
engine::Vec3 BreakableObject::HalfExtents() const {
  engine::Vec3 size(1);
  if (auto* box = node().GetComponent<engine::BoxCollider>()) size = box->size;
  return glm::abs(size * node().lossyScale()) * 0.5f;
}

// Outwards from the centre and a little up; the pieces by a shot's hit also
// fly on along the shot, the far side less.
engine::Vec3 BreakableObject::PieceVelocity(const engine::Vec3& at) const {
  engine::Random& rng = engine::WorldRandom();
  engine::Vec3 out = at - node().position();
  // A piece within a centimetre of the centre has no usable outward direction and gets a random
  // one.
  out = glm::length(out) > 0.01f ? glm::normalize(out) : rng.OnUnitSphere();
  engine::Vec3 v = out * pieceSpeed * rng.Range(0.5f, 1.0f) + engine::Vec3(0, pieceSpeed * 0.6f, 0);
  if (impact_.kind == Push::Shot) {
    const float span = std::max(glm::length(HalfExtents()) * 2, 0.1f);
    // The share of shotPush falls with distance from the hit but never below 0.4. With a span of 2
    // m, a piece 0.5 m from the hit gets 0.75 of it, 3 m/s at the default 4.
    const float near = 1 - std::clamp(glm::distance(at, impact_.point) / span, 0.0f, 0.6f);
    v += impact_.direction * shotPush * near;
  }
  return v;
}

// The pieces fill the object's box cell by cell, so they start apart; a
// pane's pieces lie in its plane, a crate's anyhow.
void BreakableObject::ThrowPieces() {
  ShatterPool* pool = ShatterPool::instance;
  if (!pool || pieceCount <= 0) return;
  engine::Random& rng = engine::WorldRandom();
  const engine::Vec3 half = HalfExtents();
  int thin = 1;  // the pieces' flat axis (their local y) goes along the object's thinnest axis
  // Another axis wins only if it is less than half as thick as the best so far, so a near-cube
  // keeps y. Half extents of (1, 1, 0.05) give z.
  for (int a = 0; a < 3; ++a)
    if (half[a] < half[thin] * 0.5f) thin = a;
  const engine::Quat flat = thin == 0   ? glm::angleAxis(kPi / 2, engine::Vec3(0, 0, 1))
                            : thin == 2 ? glm::angleAxis(kPi / 2, engine::Vec3(1, 0, 0))
                                        : engine::Quat(1, 0, 0, 0);
  const bool pane = half[thin] * 5 < std::max({half.x, half.y, half.z});
  engine::Vec3 cells(1);
  // The grid is rounded up so that every piece has its own cell: 8 pieces in a pane make 3 by 3
  // with one cell left empty, 10 in a crate make 3 by 3 by 3.
  const int side = std::max(1, int(std::ceil(std::pow(float(pieceCount), pane ? 0.5f : 1.0f / 3))));
  for (int a = 0; a < 3; ++a) cells[a] = pane && a == thin ? 1.0f : float(side);
  int thrown = 0;
  for (int i = 0; i < pieceCount; ++i) {
    // Counts through the cells x first, then y, then z: in a 3 by 3 by 1 grid, piece 5 lands in
    // cell (2, 1, 0).
    const int cx = i % int(cells.x), cy = (i / int(cells.x)) % int(cells.y),
              cz = (i / int(cells.x * cells.y)) % int(cells.z);
    // The jitter stays within the middle of the cell, so neighbours' centres are at least 0.6 of a
    // cell apart.
    engine::Vec3 local((cx + rng.Range(0.3f, 0.7f)) / cells.x, (cy + rng.Range(0.3f, 0.7f)) / cells.y,
                       (cz + rng.Range(0.3f, 0.7f)) / cells.z);
    local = (local * 2.0f - 1.0f) * half;
    const engine::Vec3 at = node().position() + node().rotation() * local;
    const engine::Quat spin = glm::angleAxis(rng.Range(0.0f, 2 * kPi), engine::Vec3(0, 1, 0));
    const engine::Quat tilt = pane ? engine::Quat(1, 0, 0, 0) : glm::angleAxis(rng.Range(-0.5f, 0.5f), engine::Vec3(1, 0, 0));
    // Read from right to left: spin about the piece's own flat axis, tilt, lay flat along the thin
    // axis, then turn with the object. A pane's pieces get no tilt, so they stay in its plane.
    engine::Node* piece = pool->Spawn(pieceKind, at, node().rotation() * flat * tilt * spin);
    // When the pool gives no piece the rest are dropped, and NoteShatter gets the number really
    // thrown.
    if (!piece) break;
    ++thrown;
    if (auto* p = piece->GetComponent<ShatterPiece>()) p->Launch(PieceVelocity(at), rng.OnUnitSphere() * rng.Range(3.0f, 10.0f));
    auto* body = piece->GetComponent<engine::RigidBody>();
    // Multiplying by mass cancels the mass in the impulse, so light and heavy pieces gain the same
    // speed.
    if (body && impact_.kind == Push::Blast)
      body->AddExplosionForce(impact_.force * body->mass, impact_.point, impact_.reach, kBlastLift,
                              engine::ForceMode::Impulse);
  }
  pool->NoteShatter(node().Path(), pieceKind, thrown);
}

// The object outlives its splinters, which are its emitter's particles; the
// pieces are the pool's and go back there by themselves.
engine::Sequence BreakableObject::DetectBroken() {
  for (;;) {
    co_await engine::Wait(0.1f);
    if (!broken) continue;
    // Repeated on each pass while splinters remain, so the last call runs directly before Destroy
    // with no wait between.
    WorldBlast::ReleaseStuckMarks(node());
    if (breakParticles && breakParticles->particleCount() > 0) continue;
    node().Destroy();
    co_return;
  }
}
