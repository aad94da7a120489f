#include "player/WorldRecenter.h"

#include "contracts/PhysicsLayers.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleEmitter.h"

LONGSHOT_COMPONENT(WorldRecenter);

namespace {
constexpr int kFadeLayer = PhysicsLayers::kScreenFade;
}

void WorldRecenter::Reflect(engine::FieldVisitor& v) {
  v.Field("threshold", threshold);
  v.Field("refreshTerrain", refreshTerrain);
  v.Field("worldRecenterTime", worldRecenterTime);
  v.Field("numParticlesAlive", numParticlesAlive);
}

void WorldRecenter::LateUpdate() {
  engine::Vec3 d = node().position();
  d.y = 0;
  if (glm::length(d) <= threshold) return;
  worldRecenterTime = float(engine::Time().time);
  if (engine::Time().timeScale <= 0) return;

  engine::Scene& s = scene();
  numParticlesAlive = 0;
  for (int i = 0; i < s.rootCount(); ++i) {
    engine::Node* root = s.root(i);
    if (root->layer == kFadeLayer) continue;
    root->SetPosition(root->position() - d);
    std::vector<engine::ParticleEmitter*> emitters;
    root->GetComponentsInChildren(emitters, true);
    // Live particles keep their world positions: the emitter has no call to
    // move them yet, so a burst in flight during a recentre lands offset.
    for (auto* e : emitters) numParticlesAlive += e->particleCount();
  }
  // The level has no terrain object; refreshTerrain has nothing to refresh.
}
