/*
 * Turns trigger contacts into the walker's water flags, which the swimming and drowning code
 * reads. Each contact measures the volume's top against the walker's feet and eye, and leaving the
 * volume clears the flags. Start times are written only when a state begins.
 */
#include "player/WaterZone.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "player/CameraControl.h"
#include "player/FPSRigidBodyWalker.h"

LONGSHOT_COMPONENT(WaterZone);

void WaterZone::Reflect(engine::FieldVisitor& v) { v.Field("swimDepth", swimDepth); }

FPSRigidBodyWalker* WaterZone::WalkerOf(engine::Collider& other) const {
  engine::Node* n = other.attachedRigidbody() ? &other.attachedRigidbody()->node() : &other.node();
  auto* walker = n->GetComponent<FPSRigidBodyWalker>();
  // Only the body capsule counts; the lean capsule wading in alone does not.
  return walker && walker->capsule() == &other ? walker : nullptr;
}

float WaterZone::Surface() const {
  engine::Vec3 lo, hi;
  if (auto* c = node().GetComponent<engine::Collider>(); c && c->GetBounds(lo, hi)) return hi.y;
  return node().position().y;
}

// The first contact gets the full update, so the flags don't wait for a stay event.
void WaterZone::OnTriggerEnter(engine::Collider& other) { OnTriggerStay(other); }

void WaterZone::OnTriggerStay(engine::Collider& other) {
  FPSRigidBodyWalker* w = WalkerOf(other);
  if (!w) return;
  const float now = float(engine::Time().time);
  const float surface = Surface();
  const float feet = w->node().position().y - w->capsuleHeight() * 0.5f;
  const float eye = w->node().position().y + w->midPos;
  w->inWater = true;
  // With a surface at 2 and feet at 0.8 the depth is 1.2, which passes the default 1.1 and starts
  // swimming.
  const bool swim = surface - feet > swimDepth;
  if (swim && !w->swimming) w->swimStartTime = now;
  w->swimming = swim;
  const bool under = eye < surface;
  // UpdateDrowning measures the breath from this moment; stamping it on every contact would hold
  // the elapsed time near zero.
  if (under && !w->belowWater) w->diveStartTime = now;
  w->belowWater = under;
  w->holdingBreath = under;
}

void WaterZone::OnTriggerExit(engine::Collider& other) {
  FPSRigidBodyWalker* w = WalkerOf(other);
  if (!w) return;
  w->inWater = w->swimming = w->belowWater = w->holdingBreath = false;
}
