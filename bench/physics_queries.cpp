// The engine's physics queries next to the same library calls made directly
// on the same world. Budget: each engine query within 1.2x of the raw call.
// Each benchmark iteration runs a fixed batch of queries so the two sides
// see the same rays; the summary compares the best repetition of each.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BulletAccess.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr int kBatch = 256;
// Shots and sight lines test the world, the player and soldiers.
constexpr uint32_t kShotMask = (1u << 0) | (1u << 11) | (1u << 13);

struct Lcg {
  uint32_t state = 12345;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

struct Arena {
  PhysicsWorld world;
  btDiscreteDynamicsWorld* raw = nullptr;
  std::vector<Vec3> origins, directions;

  Arena() {
    Lcg rng;
    BodyDesc floor;
    floor.shape = ShapeDesc::Box(Vec3(100, 0.5f, 100));
    floor.position = Vec3(0, -0.5f, 0);
    world.CreateBody(floor);
    for (int i = 0; i < 300; ++i) {
      BodyDesc d;
      d.shape = ShapeDesc::Box(Vec3(rng.Range(0.3f, 2), rng.Range(0.3f, 3), rng.Range(0.3f, 2)));
      d.position = Vec3(rng.Range(-80, 80), d.shape.halfExtents.y, rng.Range(-80, 80));
      d.rotation = glm::angleAxis(rng.Range(0, 6.28f), Vec3(0, 1, 0));
      d.layer = i % 10 == 0 ? 13 : (i % 7 == 0 ? 1 : 0);
      world.CreateBody(d);
    }
    for (int i = 0; i < kBatch; ++i) {
      origins.push_back(Vec3(rng.Range(-60, 60), rng.Range(0.5f, 2.5f), rng.Range(-60, 60)));
      directions.push_back(glm::normalize(Vec3(rng.Range(-1, 1), rng.Range(-0.2f, 0.05f), rng.Range(-1, 1))));
    }
    world.Step(1.0f / 50);  // settle the broad phase as a running game would have it
    raw = BulletWorld(world);
  }
};

Arena& TheArena() {
  static Arena arena;
  return arena;
}

btVector3 Bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }

constexpr float kRange = 100;

// The same ray flags the engine uses: the exact convex ray test, one-sided meshes.
constexpr unsigned kRayFlags =
    btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest | btTriangleRaycastCallback::kF_FilterBackfaces;

void BM_EngineRaycast(benchmark::State& state) {
  Arena& a = TheArena();
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      PhysicsHit hit;
      hits += a.world.Raycast(a.origins[i], a.directions[i], kRange, hit, kShotMask, QueryTriggers::Ignore);
      benchmark::DoNotOptimize(hit);
    }
  }
  state.counters["hits/batch"] = double(hits) / double(state.iterations());
}

void BM_RawRaycast(benchmark::State& state) {
  Arena& a = TheArena();
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      btVector3 from = Bt(a.origins[i]), to = Bt(a.origins[i] + a.directions[i] * kRange);
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      cb.m_collisionFilterGroup = int(kAllLayers);
      cb.m_collisionFilterMask = int(kShotMask);
      cb.m_flags = kRayFlags;
      a.raw->rayTest(from, to, cb);
      hits += cb.hasHit();
      benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
  }
  state.counters["hits/batch"] = double(hits) / double(state.iterations());
}

void BM_EngineRaycastAll(benchmark::State& state) {
  Arena& a = TheArena();
  std::vector<PhysicsHit> hits;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      a.world.RaycastAll(a.origins[i], a.directions[i], kRange, hits, kShotMask, QueryTriggers::Ignore);
      benchmark::DoNotOptimize(hits.data());
    }
  }
}

// The raw side does what a caller of the library must do for the same
// answer: collect every hit, then order them.
void BM_RawRaycastAll(benchmark::State& state) {
  Arena& a = TheArena();
  std::vector<int> order;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      btVector3 from = Bt(a.origins[i]), to = Bt(a.origins[i] + a.directions[i] * kRange);
      btCollisionWorld::AllHitsRayResultCallback cb(from, to);
      cb.m_collisionFilterGroup = int(kAllLayers);
      cb.m_collisionFilterMask = int(kShotMask);
      cb.m_flags = kRayFlags;
      a.raw->rayTest(from, to, cb);
      order.resize(size_t(cb.m_hitFractions.size()));
      for (size_t k = 0; k < order.size(); ++k) order[k] = int(k);
      std::sort(order.begin(), order.end(), [&](int x, int y) { return cb.m_hitFractions[x] < cb.m_hitFractions[y]; });
      benchmark::DoNotOptimize(order.data());
    }
  }
}

void BM_EngineCapsuleCast(benchmark::State& state) {
  Arena& a = TheArena();
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      PhysicsHit hit;
      Vec3 p1 = a.origins[i], p2 = a.origins[i] + Vec3(0, 1.1f, 0);
      Vec3 dir = glm::normalize(Vec3(a.directions[i].x, 0, a.directions[i].z));
      hits += a.world.CapsuleCast(p1, p2, 0.4f, dir, 10, hit, kShotMask, QueryTriggers::Ignore);
      benchmark::DoNotOptimize(hit);
    }
  }
  state.counters["hits/batch"] = double(hits) / double(state.iterations());
}

void BM_RawCapsuleCast(benchmark::State& state) {
  Arena& a = TheArena();
  int hits = 0;
  btCapsuleShape capsule(0.4f, 1.1f);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      Vec3 center = a.origins[i] + Vec3(0, 0.55f, 0);
      Vec3 dir = glm::normalize(Vec3(a.directions[i].x, 0, a.directions[i].z));
      btTransform from(btQuaternion::getIdentity(), Bt(center));
      btTransform to(btQuaternion::getIdentity(), Bt(center + dir * 10.0f));
      btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
      cb.m_collisionFilterGroup = int(kAllLayers);
      cb.m_collisionFilterMask = int(kShotMask);
      a.raw->convexSweepTest(&capsule, from, to, cb);
      hits += cb.hasHit();
      benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
  }
  state.counters["hits/batch"] = double(hits) / double(state.iterations());
}

void BM_EngineOverlapSphere(benchmark::State& state) {
  Arena& a = TheArena();
  std::vector<BodyId> bodies;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      a.world.OverlapSphere(a.origins[i], 7, bodies, kShotMask, QueryTriggers::Ignore);
      benchmark::DoNotOptimize(bodies.data());
    }
  }
}

struct RawOverlap : btCollisionWorld::ContactResultCallback {
  std::vector<const btCollisionObject*>& out;
  const btCollisionObject* probe;
  RawOverlap(std::vector<const btCollisionObject*>& o, const btCollisionObject* p) : out(o), probe(p) {}
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0) return 0;
    const btCollisionObject* other = w0->getCollisionObject() == probe ? w1->getCollisionObject()
                                                                        : w0->getCollisionObject();
    if (std::find(out.begin(), out.end(), other) == out.end()) out.push_back(other);
    return 0;
  }
};

void BM_RawOverlapSphere(benchmark::State& state) {
  Arena& a = TheArena();
  std::vector<const btCollisionObject*> bodies;
  btSphereShape sphere(7);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      bodies.clear();
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(a.origins[i])));
      RawOverlap cb(bodies, &probe);
      cb.m_collisionFilterGroup = int(kAllLayers);
      cb.m_collisionFilterMask = int(kShotMask);
      a.raw->contactTest(&probe, cb);
      benchmark::DoNotOptimize(bodies.data());
    }
  }
}

BENCHMARK(BM_EngineRaycast)->Repetitions(5);
BENCHMARK(BM_RawRaycast)->Repetitions(5);
BENCHMARK(BM_EngineRaycastAll)->Repetitions(5);
BENCHMARK(BM_RawRaycastAll)->Repetitions(5);
BENCHMARK(BM_EngineCapsuleCast)->Repetitions(5);
BENCHMARK(BM_RawCapsuleCast)->Repetitions(5);
BENCHMARK(BM_EngineOverlapSphere)->Repetitions(5);
BENCHMARK(BM_RawOverlapSphere)->Repetitions(5);

// Keeps the best CPU time per benchmark for the summary.
class BestTimes : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> best;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      std::string name = r.run_name.function_name;
      double t = r.GetAdjustedCPUTime();
      auto it = best.find(name);
      if (it == best.end() || t < it->second) best[name] = t;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nengine / raw (best of repetitions; budget 1.20):\n");
  for (const char* q : {"Raycast", "RaycastAll", "CapsuleCast", "OverlapSphere"}) {
    auto e = reporter.best.find(std::string("BM_Engine") + q);
    auto r = reporter.best.find(std::string("BM_Raw") + q);
    if (e == reporter.best.end() || r == reporter.best.end() || r->second <= 0) continue;
    double ratio = e->second / r->second;
    std::printf("  %-14s %6.3f %s\n", q, ratio, ratio <= 1.2 ? "ok" : "OVER BUDGET");
  }
  benchmark::Shutdown();
  return 0;
}
