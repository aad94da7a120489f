// The arsenal on the real mission scene, and the weapons' answers to broken
// content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/physics/Physics.h"
#include "engine/render/Decal.h"
#include "tests/flow/MissionWorld.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"
#include "weapons/WeaponCatalogue.h"
#include "weapons/WeaponEffects.h"
#include "weapons/ZelObjectPool.h"

namespace {

using flowtest::MissionWorld;
using testsupport::LogCapture;

constexpr const char* kWeapons = "/Player Root/Camera Rig/Main Camera/Weapons";

// The shop's ids are the inventory's weapon numbers: entry k of weaponOrder
// is the weapon object named like catalogue id k.
TEST(Arsenal, ShopIdsNameTheInventorySlots) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  auto* inv = w.Get<PlayerWeapons>(kWeapons);
  ASSERT_NE(inv, nullptr);
  ASSERT_TRUE(inv->valid());
  ASSERT_GE(inv->weaponOrder.size(), 7u);
  EXPECT_TRUE(inv->WeaponAt(0)->unarmed);
  for (const weapons::CatalogueEntry& e : weapons::kCatalogue) {
    WeaponBehavior* wb = inv->WeaponAt(e.id);
    ASSERT_NE(wb, nullptr) << e.name;
    EXPECT_EQ(wb->node().name(), e.name);
    EXPECT_EQ(wb->weaponNumber, e.id);
  }
  EXPECT_EQ(weapons::FindWeapon("AMRifle")->price, 20000);
  EXPECT_EQ(weapons::FindWeapon(7), nullptr);
}

// The six play differently: the ratings they are sold on show in their
// values on the objects.
TEST(Arsenal, WeaponsDifferAsSold) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  auto* inv = w.Get<PlayerWeapons>(kWeapons);
  WeaponBehavior* sc = inv->WeaponAt(1);
  WeaponBehavior* am = inv->WeaponAt(2);
  WeaponBehavior* cq = inv->WeaponAt(3);
  WeaponBehavior* smg = inv->WeaponAt(4);
  WeaponBehavior* smg3 = inv->WeaponAt(5);
  WeaponBehavior* slug = inv->WeaponAt(6);
  EXPECT_TRUE(sc->semiAuto);
  EXPECT_LT(sc->damage, 100) << "a body shot with the first rifle must not kill outright";
  EXPECT_GT(am->damage, sc->damage);
  EXPECT_GT(am->fireRate, sc->fireRate);
  EXPECT_LT(am->zoomFOV, 20) << "the scoped rifle magnifies";
  EXPECT_TRUE(am->scopeOverlay);
  EXPECT_TRUE(cq->fireModeSelectable && cq->burstAndAuto);
  EXPECT_LT(smg3->fireRate, smg->fireRate);
  EXPECT_GT(smg3->shotSpread, smg->shotSpread);
  EXPECT_GT(slug->projectileCount, 1);
  EXPECT_LT(slug->bulletsToReload, slug->bulletsPerClip) << "the pellet gun reloads shell by shell";
}

// A loadout that names a weapon past the end of weaponOrder is a scene
// error with one clear line; the mission still runs, with nothing in hand.
TEST(ArsenalErrors, ShortWeaponOrderIsASceneErrorNotACrash) {
  MissionWorld w;
  LogCapture log;
  w.prefs().SetInt("WeaponId", 12);
  ASSERT_TRUE(w.Load(1));
  w.Seconds(3);
  auto* inv = w.Get<PlayerWeapons>(kWeapons);
  ASSERT_NE(inv, nullptr);
  EXPECT_FALSE(inv->valid());
  EXPECT_EQ(log.Count("firstWeapon is 12"), 1);
  EXPECT_EQ(inv->CurrentWeaponBehaviorComponent.get(), nullptr);
  EXPECT_EQ(log.Count("ammunition is not shown"), 1);
}

// A weapon whose model and sound names lead nowhere says so once, naming
// the object and the field, and still fires.
TEST(ArsenalErrors, MissingModelAndSoundAreReportedOnceAndTheWeaponFires) {
  MissionWorld w;
  LogCapture log(engine::LogLevel::Warning);
  ASSERT_TRUE(w.Load(1));
  auto* inv = w.Get<PlayerWeapons>(kWeapons);
  WeaponBehavior* rifle = inv->CurrentWeaponBehaviorComponent.get();
  ASSERT_NE(rifle, nullptr);
  // Break the weapon in hand as a faulty prefab would: a model name the
  // object does not carry and a sound that does not exist.
  engine::Node* model = rifle->node().Find("Anim/Model");
  ASSERT_NE(model, nullptr);
  model->Destroy();
  rifle->fireSnd = "Sounds/NoSuchShot";
  rifle->muzzleFlash.Reset(nullptr);
  w.Frames(1);
  log.Clear();
  rifle->Start();  // the content check a freshly loaded weapon runs
  EXPECT_EQ(log.Count(rifle->node().Path() + ": modelMesh"), 1);
  EXPECT_EQ(log.Count(rifle->node().Path() + ": fireSnd"), 1);
  EXPECT_EQ(log.Count(rifle->node().Path() + ": muzzleFlash"), 1);
  w.Seconds(2.5);
  const int before = rifle->bulletsLeft;
  rifle->Fire();
  EXPECT_EQ(rifle->bulletsLeft, before - 1);
  EXPECT_EQ(rifle->shotsFired(), 1);
}

// Marks come from the pool in ring order: 500 hits leave at most the
// entry's copies on show, and the pool never makes another object.
TEST(ObjectPool, FiveHundredMarksNeverGrowThePool) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  ZelObjectPool* pool = ZelObjectPool::instance;
  ASSERT_NE(pool, nullptr);
  auto* fx = w.Get<WeaponEffects>(kWeapons);
  ASSERT_NE(fx, nullptr);
  const int made = pool->totalObjects();
  const int copies = int(pool->objRegistry[1].pooledObjs.size());
  ASSERT_GT(copies, 0);
  engine::Node* wall = w.Find("/Mission Map/Walls/Wall North");
  ASSERT_NE(wall, nullptr);
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({0, 1.5f, 90}, {0, 0, 1}, 20, hit, 1u << 0));
  wall->tag = "Dirt";  // dirt marks are entry 1
  for (int i = 0; i < 500; ++i) {
    hit.point.x = float(i % 40) * 0.2f - 4;
    fx->BulletMarks(hit, false);
  }
  EXPECT_EQ(fx->marksPlaced(), 500);
  EXPECT_EQ(pool->ActiveCount(1), copies);
  EXPECT_EQ(pool->totalObjects(), made);
  // The next mark takes over the oldest copy, not a new one.
  engine::Node* oldest = pool->objRegistry[1].pooledObjs[pool->objRegistry[1].nextActive].get();
  fx->BulletMarks(hit, false);
  EXPECT_LT(glm::distance(oldest->position(), hit.point + hit.normal * 0.025f), 1e-3f);
  // Marks fade and go back: twice their duration later none is on show.
  w.Seconds(21);
  EXPECT_EQ(pool->ActiveCount(1), 0);
}

TEST(ObjectPool, BadEntriesAreRefusedWithOneLine) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  LogCapture log;
  ZelObjectPool* pool = ZelObjectPool::instance;
  EXPECT_EQ(pool->SpawnPooledObj(99, {0, 0, 0}, {1, 0, 0, 0}), nullptr);
  EXPECT_EQ(pool->SpawnPooledObj(99, {0, 0, 0}, {1, 0, 0, 0}), nullptr);
  EXPECT_EQ(log.Count("pool entry 99 is outside objRegistry"), 1);
  engine::Node* decal = pool->SpawnPooledObj(1, {0, 0, 0}, {1, 0, 0, 0});
  ASSERT_NE(decal, nullptr);
  EXPECT_EQ(pool->RecyclePooledObj(2, decal), nullptr);
  EXPECT_EQ(log.Count("does not belong to pool entry 2"), 1);
  EXPECT_EQ(pool->RecyclePooledObj(1, decal), decal);
  EXPECT_FALSE(decal->activeSelf());
}

}  // namespace
