// The engine's physics queries next to the same library calls made directly
// on the same world. Budget: each engine query within 1.2x of the raw call.
// Each benchmark iteration runs a fixed batch of queries so the two sides
// see the same rays.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/BulletAccess.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// Times ray, capsule and sphere queries in batches of 256, once through PhysicsWorld and once
// straight on the Bullet world behind it. A single static Arena serves every benchmark, so bodies,
// origins and directions are common to both sides and queries must leave them unchanged. The batch
// functions share one signature and return a result count, which lets BM_Query time one of them
// and BM_Ratio alternate a pair. BM_Ratio publishes its ratio as a counter; RatioSummary gathers
// those during the run, and main prints the medians only after the run has ended.
constexpr int kBatch = 256;
// Shots and sight lines test the world, the player and soldiers.
constexpr uint32_t kShotMask = (1u << 0) | (1u << 11) | (1u << 13);


// The fixed seed gives each run of a build the same boxes and rays. Boxes and rays draw from one
// generator in sequence, so an extra draw anywhere shifts everything after it and makes old
// timings incomparable.
struct Arena {
  PhysicsWorld world;
  btDiscreteDynamicsWorld* raw = nullptr;
  std::vector<Vec3> origins, directions;

  Arena() {
    engine::Random rng{12345};
    BodyDesc floor;
    floor.shape = ShapeDesc::Box(Vec3(100, 0.5f, 100));
    floor.position = Vec3(0, -0.5f, 0);
    world.CreateBody(floor);
    for (int i = 0; i < 300; ++i) {
      BodyDesc d;
      d.shape = ShapeDesc::Box(Vec3(rng.Range(0.3f, 2.0f), rng.Range(0.3f, 3.0f), rng.Range(0.3f, 2.0f)));
      // The floor's top is at y = 0 (centre -0.5 plus half height 0.5), so using the half height
      // as y stands each box exactly on it.
      d.position = Vec3(rng.Range(-80.0f, 80.0f), d.shape.halfExtents.y, rng.Range(-80.0f, 80.0f));
      d.rotation = glm::angleAxis(rng.Range(0.0f, 6.28f), Vec3(0, 1, 0));
      // The test for 10 comes first, so i = 70 gets layer 13, not 1. That gives 30 boxes on layer
      // 13, 38 on layer 1 and 232 on layer 0. Layer 1 has no bit in kShotMask, so the filter has
      // something to reject.
      d.layer = i % 10 == 0 ? 13 : (i % 7 == 0 ? 1 : 0);
      world.CreateBody(d);
    }
    for (int i = 0; i < kBatch; ++i) {
      origins.push_back(Vec3(rng.Range(-60.0f, 60.0f), rng.Range(0.5f, 2.5f), rng.Range(-60.0f, 60.0f)));
      // The small vertical range keeps rays close to level, so they run among the boxes instead of
      // straight into the floor. Normalising makes kRange a true length on both sides.
      directions.push_back(glm::normalize(Vec3(rng.Range(-1.0f, 1.0f), rng.Range(-0.2f, 0.05f), rng.Range(-1.0f, 1.0f))));
    }
    world.Step(1.0f / 50);  // settle the broad phase as a running game would have it
    // Borrowed from world, which sits in the same struct and so lives as long; nothing here
    // deletes it.
    raw = BulletWorld(world);
  }
};

Arena& TheArena() {
  // Built on the first call. The benchmarks call this before their timing loops, so construction
  // is never part of a measurement.
  static Arena arena;
  return arena;
}

btVector3 Bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }

constexpr float kRange = 100;

// The same ray flags the engine uses: the exact convex ray test, one-sided meshes.
constexpr unsigned kRayFlags =
    btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest | btTriangleRaycastCallback::kF_FilterBackfaces;

// --- one batch of each query, engine side and library side ---

int EngineRaycast(Arena& a) {
  int hits = 0;
  for (int i = 0; i < kBatch; ++i) {
    PhysicsHit hit;
    hits += a.world.Raycast(a.origins[i], a.directions[i], kRange, hit, kShotMask, QueryTriggers::Ignore);
    benchmark::DoNotOptimize(hit);
  }
  return hits;
}

int RawRaycast(Arena& a) {
  int hits = 0;
  for (int i = 0; i < kBatch; ++i) {
    // Bullet takes two end points where the engine takes a direction and a length, so the end is
    // the origin plus 100 units along the unit direction.
    btVector3 from = Bt(a.origins[i]), to = Bt(a.origins[i] + a.directions[i] * kRange);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    // Bullet checks the filter both ways: the body's group against this mask, and this group
    // against the body's mask. Claiming all layers leaves the choice to kShotMask.
    cb.m_collisionFilterGroup = int(kAllLayers);
    cb.m_collisionFilterMask = int(kShotMask);
    cb.m_flags = kRayFlags;
    a.raw->rayTest(from, to, cb);
    hits += cb.hasHit();
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
  }
  return hits;
}

int EngineRaycastAll(Arena& a) {
  static std::vector<PhysicsHit> hits;
  int total = 0;
  for (int i = 0; i < kBatch; ++i) {
    total += a.world.RaycastAll(a.origins[i], a.directions[i], kRange, hits, kShotMask, QueryTriggers::Ignore);
    benchmark::DoNotOptimize(hits.data());
  }
  return total;
}

// The library side does what a caller must for the same answer: collect
// every hit, then order them.
int RawRaycastAll(Arena& a) {
  // Static, so the index buffer keeps its capacity between batches and the sort is not charged for
  // a new allocation per ray.
  static std::vector<int> order;
  int total = 0;
  for (int i = 0; i < kBatch; ++i) {
    btVector3 from = Bt(a.origins[i]), to = Bt(a.origins[i] + a.directions[i] * kRange);
    // A new callback for each ray, because it appends its hits and would otherwise carry over
    // those of the ray before.
    btCollisionWorld::AllHitsRayResultCallback cb(from, to);
    cb.m_collisionFilterGroup = int(kAllLayers);
    cb.m_collisionFilterMask = int(kShotMask);
    cb.m_flags = kRayFlags;
    a.raw->rayTest(from, to, cb);
    order.resize(size_t(cb.m_hitFractions.size()));
    for (size_t k = 0; k < order.size(); ++k) order[k] = int(k);
    // The callback stores hits in parallel arrays, so indices are sorted instead of the hits.
    // Fractions 0.6, 0.2, 0.4 give the order 1, 2, 0, nearest first.
    std::sort(order.begin(), order.end(), [&](int x, int y) { return cb.m_hitFractions[x] < cb.m_hitFractions[y]; });
    total += int(order.size());
    benchmark::DoNotOptimize(order.data());
  }
  return total;
}

int EngineCapsuleCast(Arena& a) {
  int hits = 0;
  for (int i = 0; i < kBatch; ++i) {
    PhysicsHit hit;
    Vec3 p1 = a.origins[i], p2 = a.origins[i] + Vec3(0, 1.1f, 0);
    // Dropping y makes the sweep horizontal, and normalising again keeps it the full 10 units
    // long. A direction proportional to (3, -1, 4) becomes (0.6, 0, 0.8).
    Vec3 dir = glm::normalize(Vec3(a.directions[i].x, 0, a.directions[i].z));
    hits += a.world.CapsuleCast(p1, p2, 0.4f, dir, 10, hit, kShotMask, QueryTriggers::Ignore);
    benchmark::DoNotOptimize(hit);
  }
  return hits;
}

int RawCapsuleCast(Arena& a) {
  // Bullet's height is the distance between the two cap centres, so 1.1 matches p1 to p2 on the
  // engine side. The whole capsule is 1.1 + 2 * 0.4 = 1.9 tall.
  static btCapsuleShape capsule(0.4f, 1.1f);
  int hits = 0;
  for (int i = 0; i < kBatch; ++i) {
    // Bullet places a capsule by its middle, half of 1.1 above the lower cap centre. An origin at
    // y = 1 gives caps at 1 and 2.1 and a centre at 1.55.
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
  return hits;
}

int EngineOverlapSphere(Arena& a) {
  static std::vector<BodyId> bodies;
  int total = 0;
  for (int i = 0; i < kBatch; ++i) {
    total += a.world.OverlapSphere(a.origins[i], 7, bodies, kShotMask, QueryTriggers::Ignore);
    benchmark::DoNotOptimize(bodies.data());
  }
  return total;
}

// Turns Bullet's stream of contact points into a list of distinct bodies. It keeps a reference to
// the caller's vector, which must outlive it and be emptied by the caller between queries.
struct RawOverlap : btCollisionWorld::ContactResultCallback {
  std::vector<const btCollisionObject*>& out;
  const btCollisionObject* probe;
  RawOverlap(std::vector<const btCollisionObject*>& o, const btCollisionObject* p) : out(o), probe(p) {}
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // A positive distance means the shapes are near but still apart. Zero, just touching, counts
    // as an overlap.
    if (cp.getDistance() > 0) return 0;
    // The probe can be on either side of the pair, so the other body is found by elimination.
    const btCollisionObject* other = w0->getCollisionObject() == probe ? w1->getCollisionObject()
                                                                        : w0->getCollisionObject();
    // One body can report several contact points; four points on one box must still count as one
    // result.
    if (std::find(out.begin(), out.end(), other) == out.end()) out.push_back(other);
    return 0;
  }
};

int RawOverlapSphere(Arena& a) {
  static std::vector<const btCollisionObject*> bodies;
  static btSphereShape sphere(7);
  // The probe is never added to the world. It is only moved and handed to contactTest, so the
  // shared arena stays as it was.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  int total = 0;
  for (int i = 0; i < kBatch; ++i) {
    bodies.clear();
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(a.origins[i])));
    RawOverlap cb(bodies, &probe);
    cb.m_collisionFilterGroup = int(kAllLayers);
    cb.m_collisionFilterMask = int(kShotMask);
    a.raw->contactTest(&probe, cb);
    total += int(bodies.size());
    benchmark::DoNotOptimize(bodies.data());
  }
  return total;
}

using Batch = int (*)(Arena&);

// One side alone, for absolute numbers.
void BM_Query(benchmark::State& state, Batch batch) {
  Arena& a = TheArena();
  long results = 0;
  for (auto _ : state) results += batch(a);
  // Average results per query: 384 hits in 2 iterations are 384 / 512 = 0.75. Comparing this
  // between the engine and raw runs shows whether both find the same amount.
  state.counters["results/query"] = double(results) / double(state.iterations() * kBatch);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// Both sides alternating batch by batch, so a load change on the machine
// hits both alike; the ratio is the budget check.
void BM_Ratio(benchmark::State& state, Batch engineBatch, Batch rawBatch) {
  using Clock = std::chrono::steady_clock;
  Arena& a = TheArena();
  Clock::duration engine{}, raw{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    engineBatch(a);
    // One reading ends the engine's span and starts the library's, so no time falls between the
    // two.
    auto t1 = Clock::now();
    rawBatch(a);
    auto t2 = Clock::now();
    engine += t1 - t0;
    raw += t2 - t1;
  }
  // Turns total seconds into nanoseconds per query: 10 iterations are 2560 queries, so 0.00256 s
  // comes out as 1000 ns.
  double perQuery = 1e9 / double(state.iterations() * kBatch);
  state.counters["engine_ns"] = std::chrono::duration<double>(engine).count() * perQuery;
  state.counters["raw_ns"] = std::chrono::duration<double>(raw).count() * perQuery;
  state.counters["ratio"] = std::chrono::duration<double>(engine).count() / std::chrono::duration<double>(raw).count();
}

BENCHMARK_CAPTURE(BM_Query, EngineRaycast, EngineRaycast);
BENCHMARK_CAPTURE(BM_Query, RawRaycast, RawRaycast);
BENCHMARK_CAPTURE(BM_Ratio, Raycast, EngineRaycast, RawRaycast)->Repetitions(5);
BENCHMARK_CAPTURE(BM_Query, EngineRaycastAll, EngineRaycastAll);
BENCHMARK_CAPTURE(BM_Query, RawRaycastAll, RawRaycastAll);
BENCHMARK_CAPTURE(BM_Ratio, RaycastAll, EngineRaycastAll, RawRaycastAll)->Repetitions(5);
BENCHMARK_CAPTURE(BM_Query, EngineCapsuleCast, EngineCapsuleCast);
BENCHMARK_CAPTURE(BM_Query, RawCapsuleCast, RawCapsuleCast);
BENCHMARK_CAPTURE(BM_Ratio, CapsuleCast, EngineCapsuleCast, RawCapsuleCast)->Repetitions(5);
BENCHMARK_CAPTURE(BM_Query, EngineOverlapSphere, EngineOverlapSphere);
BENCHMARK_CAPTURE(BM_Query, RawOverlapSphere, RawOverlapSphere);
BENCHMARK_CAPTURE(BM_Ratio, OverlapSphere, EngineOverlapSphere, RawOverlapSphere)->Repetitions(5);

// Collects the ratio of every repetition for the summary.
class RatioSummary : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> ratios;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Repetitions also produce aggregate runs such as mean and deviation. Letting them in would
      // mix derived figures with the measured ratios.
      if (r.run_type != Run::RT_Iteration) continue;
      auto it = r.counters.find("ratio");
      if (it == r.counters.end()) continue;
      std::string name = r.run_name.function_name;
      // With no slash, find returns npos, and adding 1 wraps to 0, so the whole name is kept.
      name = name.substr(name.find('/') + 1);  // "BM_Ratio/Raycast" -> "Raycast"
      ratios[name].push_back(it->second.value);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioSummary reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nengine / raw, median of interleaved repetitions (budget 1.20):\n");
  for (auto& [query, values] : reporter.ratios) {
    std::sort(values.begin(), values.end());
    // Five repetitions give index 2, the true middle; an even count gives the upper of the two
    // middle values. The list is never empty, since a key is created only when a ratio is pushed.
    double median = values[values.size() / 2];
    std::printf("  %-14s %6.3f %s\n", query.c_str(), median, median <= 1.2 ? "ok" : "OVER BUDGET");
  }
  benchmark::Shutdown();
  return 0;
}
