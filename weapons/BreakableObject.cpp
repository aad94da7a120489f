#include "weapons/BreakableObject.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "weapons/WorldBlast.h"

LONGSHOT_COMPONENT(BreakableObject);

int BreakableObject::broke = 0;

void BreakableObject::Reflect(engine::FieldVisitor& v) {
  v.Field("hitPoints", hitPoints);
  v.Field("broken", broken);
}

void BreakableObject::Awake() {
  OnMessage("ApplyDamage", [this](const engine::MessageArg& a) { ApplyDamage(engine::ArgFloat(a)); });
}

void BreakableObject::Start() {
  myTransform = &node();
  breakParticles = node().GetComponent<engine::ParticleEmitter>();
}

void BreakableObject::ApplyDamage(float damage) {
  hitPoints -= damage;
  if (hitPoints > 0 || broken) return;
  Shatter();
}

void BreakableObject::Shatter() {
  ++broke;
  if (breakParticles) breakParticles->Emit(int(std::lround(breakParticles->emissionRate)));
  if (auto* sound = node().GetComponent<engine::AudioSource>()) {
    const float ts = engine::Time().timeScale;
    sound->pitch = engine::WorldRandom().Range(0.95f * ts, ts);
    sound->Play();
  }
  if (auto* mesh = node().GetComponent<engine::MeshRenderer>()) mesh->SetEnabled(false);
  if (auto* box = node().GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
  broken = true;
  engine::Log::Info("BreakableObject " + node().Path() + ": intact -> broken at " +
                    std::to_string(engine::Time().time));
  StartSequence(DetectBroken());
}

// The object outlives its pieces, which are its emitter's particles.
engine::Sequence BreakableObject::DetectBroken() {
  for (;;) {
    co_await engine::Wait(0.1f);
    if (!broken) continue;
    WorldBlast::ReleaseStuckMarks(node());
    if (breakParticles && breakParticles->particleCount() > 0) continue;
    node().Destroy();
    co_return;
  }
}
