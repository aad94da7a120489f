#include "weapons/ShatterPiece.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/RigidBody.h"
#include "weapons/ShatterPool.h"

LONGSHOT_COMPONENT(ShatterPiece);

namespace {
const std::vector<const char*> kStateNames = {"resting", "flying", "sinking"};
}

void ShatterPiece::Reflect(engine::FieldVisitor& v) {
  v.Field("lifetime", lifetime);
  v.Field("sinkTime", sinkTime);
  v.Field("sinkDepth", sinkDepth);
  v.Enum("state", state_, kStateNames);
}

// A shattered crate throws a dozen pieces at once, so the pool logs them
// as a group (out, all back) instead of each piece its own steps.
void ShatterPiece::SetState(State s) { state_ = s; }

void ShatterPiece::Launch(const engine::Vec3& velocity, const engine::Vec3& spin) {
  const double now = engine::Time().time;
  sinkAt_ = now + lifetime;
  backAt_ = sinkAt_ + sinkTime;
  if (auto* body = node().GetComponent<engine::RigidBody>()) {
    // A piece taken over while sinking was left kinematic.
    body->isKinematic = false;
    body->SetVelocity(velocity);
    body->SetAngularVelocity(spin);
    body->WakeUp();
  }
  SetState(State::Flying);
}

void ShatterPiece::Update() {
  if (state_ == State::Resting) return;
  const double now = engine::Time().time;
  if (state_ == State::Flying && now >= sinkAt_) {
    // Held by the kinematic body, the piece no longer tumbles while it sinks
    // through the floor.
    if (auto* body = node().GetComponent<engine::RigidBody>()) body->isKinematic = true;
    SetState(State::Sinking);
  }
  if (state_ == State::Sinking) Sink(engine::Time().deltaTime);
  if (now < backAt_) return;
  SetState(State::Resting);
  if (ShatterPool::instance) ShatterPool::instance->Recycle(&node());
  else node().SetActive(false);
}

void ShatterPiece::Sink(float dt) {
  if (sinkTime <= 0) return;
  const engine::Vec3 step(0, -sinkDepth * dt / sinkTime, 0);
  if (auto* body = node().GetComponent<engine::RigidBody>()) body->MovePosition(body->position() + step);
  else node().SetPosition(node().position() + step);
}
