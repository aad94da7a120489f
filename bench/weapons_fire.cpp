// The player's shots on the real mission scene. One shot is the whole path
// (the fire rules, the spray, the ray, the hit's damage call and push, the
// impact burst and sound and the mark from the pool, the tracer, the flash,
// the shell and the kick animation's trigger) next to the bare library ray
// along the same line. The firefight frames fire each of the six weapons at
// its own rate on level 24. "allocs/..." counts heap allocations at malloc
// (operator new included, and every library's own calls): the pool is
// filled at load, so steady shooting should make none.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "BenchSupport.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletAccess.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"
#include "weapons/ZelObjectPool.h"

using bench::allocations;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kWeapons = "/Player Root/Camera Rig/Main Camera/Weapons";
// More shots than the largest pool entry a shot draws from has copies.
constexpr int kWarmShots = 64;

// Level 1 with the player in front of a wooden crate, looking at it.
struct Range {
  std::unique_ptr<engine::Engine> engine;
  WeaponBehavior* weapon = nullptr;
  engine::Vec3 from{0}, dir{0, 0, 1};

  bool Load(int weaponId) {
    engine = bench::MissionEngine(1);
    for (int id = 1; id <= 6; ++id) engine->prefs().SetString("Weapon" + std::to_string(id), "Unlocked");
    engine->prefs().SetInt("WeaponId", weaponId);
    if (!engine->LoadSceneNow(1)) return false;
    for (int i = 0; i < 150; ++i) engine->Frame(kFrame);
    engine::Scene* scene = engine->activeScene();
    engine::Node* player = scene->Find("/Player Root/Player");
    engine::Node* crate = scene->Find("/Mission Map/Crates/Crate 1");
    engine::Node* inv = scene->Find(kWeapons);
    if (!player || !crate || !inv) return false;
    player->SetPosition({-21, 0, -36});
    for (int i = 0; i < 10; ++i) engine->Frame(kFrame);
    auto* inventory = inv->GetComponent<PlayerWeapons>();
    weapon = inventory ? inventory->CurrentWeaponBehaviorComponent.get() : nullptr;
    if (!weapon) return false;
    from = weapon->origin;
    dir = weapon->weaponLookDirection;
    return true;
  }

  // Lets the next Fire() through the shot clock and the magazine, as a
  // held trigger would find them after the fire interval.
  void Rearm() {
    weapon->bulletsLeft = weapon->bulletsPerClip;
    weapon->ammo = weapon->maxAmmo;
    weapon->semiState = false;
    weapon->lastFireTime = weapon->nextFireTime = 0;
    weapon->shootStartTime = -10;
  }
};

void BM_OneShot(benchmark::State& state) {
  Range r;
  if (!r.Load(int(state.range(0)))) {
    state.SkipWithError("mission scene failed to load");
    return;
  }
  // Every pooled copy a shot takes (marks, impact sound emitters, shells)
  // is used once first: its first switch-on sets it up for good.
  for (int i = 0; i < kWarmShots; ++i) {
    r.Rearm();
    r.weapon->Fire();
  }
  const int before = r.weapon->shotsFired();
  const long allocBefore = allocations.load();
  for (auto _ : state) {
    r.Rearm();
    r.weapon->Fire();
  }
  state.counters["allocs/shot"] =
      benchmark::Counter(double(allocations.load() - allocBefore) / double(state.iterations()));
  state.counters["shots"] = double(r.weapon->shotsFired() - before);
  state.counters["pellets/shot"] = double(r.weapon->projectileCount);
  state.SetLabel(r.weapon->node().name());
}
BENCHMARK(BM_OneShot)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The library's own closest-hit ray along the same line, on the same world.
void BM_RawBulletRay(benchmark::State& state) {
  Range r;
  if (!r.Load(1)) {
    state.SkipWithError("mission scene failed to load");
    return;
  }
  auto* physics = r.engine->activeScene()->GetSystem<engine::PhysicsScene>();
  btDiscreteDynamicsWorld* raw = engine::BulletWorld(physics->world());
  const btVector3 from(r.from.x, r.from.y, r.from.z);
  const engine::Vec3 end = r.from + r.dir * r.weapon->range;
  const btVector3 to(end.x, end.y, end.z);
  int hits = 0;
  for (auto _ : state) {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = int(r.weapon->bulletMask.bits);
    raw->rayTest(from, to, cb);
    hits += cb.hasHit();
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
  }
  state.counters["hit"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RawBulletRay)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Level 24 in a firefight: whole frames (logic, physics, effects, the
// weapon's and the camera's animation) while the weapon in hand fires as
// fast as it allows, for each of the six. An automatic weapon has the
// trigger held; a semi-automatic or burst weapon fires once per press, so
// the trigger is pressed and let go on alternate frames. The magazine is
// topped up outside the weapon so the frames stay ones of firing, not
// reloading.
void BM_FirefightFrame(benchmark::State& state) {
  engine::InputSystem input;
  auto engine = bench::MissionEngine(24, &input);
  const int id = int(state.range(0));
  engine->prefs().SetString("Weapon" + std::to_string(id), "Unlocked");
  engine->prefs().SetInt("WeaponId", id);
  if (!engine->LoadSceneNow(1)) {
    state.SkipWithError("mission scene failed to load");
    return;
  }
  auto* inventory = engine->activeScene()->Find(kWeapons)->GetComponent<PlayerWeapons>();
  WeaponBehavior* w = inventory->WeaponAt(id);
  if (!w) {
    state.SkipWithError("no such weapon");
    return;
  }
  const bool held = !w->semiAuto && !w->burstFire;
  long frame = 0;
  auto step = [&] {
    if (held || frame % 2 == 0) input.Hold("Fire");
    else input.Release("Fire");
    ++frame;
    w->bulletsLeft = w->bulletsPerClip;
    engine->Frame(kFrame);
  };
  input.SetAxis("Mouse X", 0.03f);
  // Long enough for every pool entry to have gone round once, however
  // slowly the weapon fires.
  for (int i = 0; i < 1500 || w->shotsFired() < kWarmShots; ++i) step();
  const int before = w->shotsFired();
  const int made = ZelObjectPool::instance ? ZelObjectPool::instance->totalObjects() : 0;
  const long allocBefore = allocations.load();
  for (auto _ : state) step();
  const double allocs = double(allocations.load() - allocBefore);
  const int shots = w->shotsFired() - before;
  state.SetLabel(w->node().name() + (held ? " held" : " pressed"));
  state.counters["allocs/frame"] = benchmark::Counter(allocs / double(state.iterations()));
  state.counters["allocs/shot"] = benchmark::Counter(shots > 0 ? allocs / double(shots) : 0);
  state.counters["shots/s"] = double(shots) / (double(state.iterations()) * kFrame);
  state.counters["pool grew"] =
      double((ZelObjectPool::instance ? ZelObjectPool::instance->totalObjects() : 0) - made);
}
BENCHMARK(BM_FirefightFrame)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond)->Iterations(1800);

}  // namespace

BENCHMARK_MAIN();
