// The bot draws the owned weapon that suits the distance, passes over one
// found empty, and never draws one that is not bought.
#include <gtest/gtest.h>

#include <initializer_list>

#include "autoplay/BotArsenal.h"
#include "contracts/PrefKeys.h"
#include "contracts/WeaponReadout.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace {

class Readout : public WeaponReadout {
  LONGSHOT_COMPONENT_TYPE(Readout)
};

struct World {
  engine::Engine engine{engine::Engine::Options{}};
  void Own(std::initializer_list<int> ids) {
    for (int id = 1; id <= PrefKeys::kWeaponCount; ++id)
      engine.prefs().SetString(PrefKeys::WeaponKey(id), std::string(PrefKeys::kLocked));
    for (int id : ids) PrefKeys::UnlockWeapon(id);
  }
};

TEST(BotArsenal, ChoosesTheOwnedWeaponForTheDistance) {
  World world;
  struct Case {
    std::initializer_list<int> owned;
    float distance;
    int expected;
  };
  const Case cases[] = {
      {{1}, 0, 1},            // only the first rifle
      {{1}, 8, 1},            // close, but nothing else is owned
      {{1, 2}, 0, 2},         // nothing in view: the scoped rifle for what comes
      {{1, 2}, 40, 2},        // far: the scoped rifle
      {{1, 2}, 10, 1},        // too close for the scope
      {{1, 2, 3}, 12, 3},     // close: the automatic
      {{1, 2, 3, 6}, 6, 3},   // the automatic before the shotgun
      {{1, 6}, 6, 6},         // the shotgun within its reach
      {{1, 6}, 30, 1},        // and not beyond it
      {{2, 4}, 10, 4},
  };
  for (const Case& c : cases) {
    world.Own(c.owned);
    BotArsenal arsenal;
    arsenal.Observe(nullptr, false);
    EXPECT_EQ(arsenal.Choose(c.distance), c.expected) << "at " << c.distance << " m";
  }
}

TEST(BotArsenal, AWeaponFoundEmptyIsPassedOver) {
  World world;
  world.Own({1, 2});
  auto scene = std::make_unique<engine::Scene>("test", 0);
  engine::Scene* s = world.engine.SetScene(std::move(scene));
  engine::Node* node = s->CreateNode("AMRifle");
  Readout* held = node->AddComponent<Readout>();
  held->bulletsPerClip = 5;
  held->bulletsLeft = 0;
  held->ammo = 0;
  BotArsenal arsenal;
  arsenal.Observe(held, false);
  EXPECT_EQ(arsenal.heldId(), 2);
  EXPECT_TRUE(arsenal.HeldIsEmpty());
  EXPECT_FALSE(arsenal.HeldCanReload());
  EXPECT_EQ(arsenal.Choose(40), 1);
  // One round of five left and spare ammunition: a reload is due at half.
  held->bulletsLeft = 1;
  held->ammo = 10;
  arsenal.Observe(held, false);
  EXPECT_TRUE(arsenal.HeldNeedsReload(0.5f));
  EXPECT_FALSE(arsenal.HeldNeedsReload(0.1f));
  EXPECT_EQ(arsenal.Choose(40), 2);
}

}  // namespace
