// The weapons' and the camera's clips on the real mission scene: which
// state each controller plays at the moments the switch, the shot and the
// reloads happen, that a clip moves the weapon's Anim node on top of the
// sights' placement, and that a weapon without its animation still fires.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/input/Platform.h"
#include "tests/flow/MissionWorld.h"
#include "weapons/Ironsights.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"
#include "weapons/WeaponPivot.h"

namespace {

using flowtest::MissionWorld;
using testsupport::LogCapture;

constexpr const char* kWeapons = "/Player Root/Camera Rig/Main Camera/Weapons";

// The phone's controls: the weapon and fire buttons are the HUD's flags.
struct TouchPlatform {
  engine::Platform was = engine::GetPlatform();
  TouchPlatform() { engine::SetPlatform(engine::Platform::Android); }
  ~TouchPlatform() { engine::SetPlatform(was); }
};

struct Armed {
  TouchPlatform touch;
  MissionWorld w;
  PlayerWeapons* inv = nullptr;

  // Weapons 3, 4 and 6 owned, `equipped` in hand, past the first 2 s in
  // which nothing switches.
  bool Load(int equipped) {
    for (int id : {3, 4, 6}) w.prefs().SetString("Weapon" + std::to_string(id), "Unlocked");
    w.prefs().SetInt("WeaponId", equipped);
    if (!w.Load(1)) return false;
    inv = w.Get<PlayerWeapons>(kWeapons);
    w.Seconds(2.5);
    return inv && inv->CurrentWeaponBehaviorComponent;
  }
  WeaponBehavior* hand() const { return inv->CurrentWeaponBehaviorComponent.get(); }
  std::string anim() const { return hand()->animation().state(); }
  std::string cam() const { return inv->cameraAnimation()->state(); }
  void PressWeaponButton() {
    GameUI::switchWeapon = true;
    w.Frames(1);
    GameUI::switchWeapon = false;
  }
};

// The old weapon goes down and the camera glances at the hands as the
// button is pressed; 0.2 s later the next weapon rises, is readied and is
// at rest before the 0.87 s switch window closes. The clip moves only the
// Anim node: the weapon object stays where the sights put it.
TEST(WeaponAnimation, SwitchLowersRaisesAndReadiesWithinTheWindow) {
  Armed a;
  ASSERT_TRUE(a.Load(3));
  WeaponBehavior* carbine = a.hand();
  EXPECT_EQ(a.anim(), "Idle");
  a.PressWeaponButton();
  a.w.Frames(1);
  EXPECT_EQ(a.anim(), "SwitchDown");
  EXPECT_EQ(a.cam(), "CamSwitch");
  a.w.Seconds(0.12);
  engine::Node* carbineAnim = carbine->node().FindChild("Anim");
  ASSERT_NE(carbineAnim, nullptr);
  EXPECT_LT(carbineAnim->localPosition().y, -0.05f) << "the clip lowers the weapon it is putting away";
  a.w.Seconds(0.12);
  ASSERT_EQ(a.hand()->node().name(), "SMG");
  EXPECT_EQ(a.anim(), "SwitchUp");
  a.w.Seconds(0.3);
  EXPECT_EQ(a.anim(), "Ready");
  EXPECT_TRUE(a.inv->switching);
  a.w.Seconds(0.3);
  EXPECT_EQ(a.anim(), "Idle");
  EXPECT_FALSE(a.inv->switching);
  engine::Node* anim = a.hand()->node().FindChild("Anim");
  ASSERT_NE(anim, nullptr);
  EXPECT_LT(glm::length(anim->localPosition()), 1e-4f) << "at rest the clip adds nothing";
  auto* sights = a.w.Get<Ironsights>("/Player Root/Player");
  ASSERT_NE(sights, nullptr);
  EXPECT_LT(glm::distance(a.hand()->node().localPosition(), sights->tempGunPos), 1e-4f);
}

// A shot kicks the weapon; an empty magazine reloads with the weapon's
// reload clip and the camera's magazine move (the SMG is weapon 4, which
// takes the short move).
TEST(WeaponAnimation, ShotKicksAndAnEmptyMagazineReloadsOnScreen) {
  Armed a;
  ASSERT_TRUE(a.Load(4));
  GameUI::doFire = true;
  a.w.Frames(2);
  EXPECT_EQ(a.anim(), "Fire");
  GameUI::doFire = false;
  a.hand()->bulletsLeft = 0;
  a.w.Seconds(0.3);
  EXPECT_EQ(a.anim(), "Reload");
  EXPECT_EQ(a.cam(), "CamReloadMP5");
  a.w.Seconds(a.hand()->reloadTime + 0.2f);
  EXPECT_EQ(a.hand()->bulletsLeft, a.hand()->bulletsPerClip);
  EXPECT_EQ(a.anim(), "Idle");
  EXPECT_EQ(a.cam(), "CamIdle");
}

// The pump gun's reload pushes shell after shell and comes back to rest
// once the magazine is full.
TEST(WeaponAnimation, PumpGunReloadsShellByShellOnScreen) {
  Armed s;
  ASSERT_TRUE(s.Load(6));
  WeaponBehavior* slugger = s.hand();
  ASSERT_EQ(slugger->node().name(), "Slugger");
  slugger->bulletsLeft = slugger->bulletsPerClip - 3;
  ASSERT_TRUE(slugger->CheckForReload());
  s.w.Frames(3);
  EXPECT_EQ(s.anim(), "ReloadShell");
  EXPECT_EQ(s.cam(), "CamReloadSingle");
  s.w.Seconds(3 * slugger->reloadTime + 0.6f);
  EXPECT_EQ(slugger->bulletsLeft, slugger->bulletsPerClip);
  EXPECT_EQ(s.anim(), "Idle") << "the last shell brings the weapon back to rest";
}

// A jump: the view lifts and the weapon lags as the body leaves the
// ground; the landing knocks both; then they are at rest again.
TEST(WeaponAnimation, JumpAndLandingMoveTheViewAndDipTheWeapon) {
  Armed a;
  ASSERT_TRUE(a.Load(4));
  auto* pivot = a.w.Get<WeaponPivot>(std::string(kWeapons) + "/Pivot");
  ASSERT_NE(pivot, nullptr);
  EXPECT_NEAR(pivot->animOffsetTarg.x, 0, 1e-3f);
  GameUI::doJump = true;
  a.w.Frames(1);
  GameUI::doJump = false;
  float highest = 0, lowest = 0;
  bool jumped = false, landed = false;
  for (int i = 0; i < 120; ++i) {
    a.w.Frames(1);
    highest = std::max(highest, pivot->animOffsetTarg.x);
    lowest = std::min(lowest, pivot->animOffsetTarg.x);
    jumped = jumped || a.cam() == "CamJump";
    landed = landed || (jumped && a.cam() == "CamLand");
  }
  EXPECT_TRUE(jumped);
  EXPECT_TRUE(landed);
  EXPECT_GT(highest, 1.0f) << "the weapon lags on take-off";
  EXPECT_LT(lowest, -1.0f) << "and is knocked on landing";
  a.w.Seconds(1);
  EXPECT_NEAR(pivot->animOffsetTarg.x, 0, 1e-3f);
  EXPECT_EQ(a.cam(), "CamIdle");
}

// A weapon whose controller file is missing says so once, naming the
// object and the field, and is raised and fires like any other.
TEST(WeaponAnimation, MissingControllerIsReportedOnceAndTheWeaponFires) {
  Armed a;
  ASSERT_TRUE(a.Load(3));
  WeaponBehavior* smg = a.inv->WeaponAt(4);
  auto* animator = smg->node().GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  animator->controller = "anim/weapons/NoSuch.controller.json";
  LogCapture log(engine::LogLevel::Warning);
  a.PressWeaponButton();
  a.w.Seconds(1);
  ASSERT_EQ(a.hand(), smg);
  EXPECT_EQ(log.Count(smg->node().Path() + ": Animator.controller"), 1);
  EXPECT_EQ(a.anim(), "");
  const int before = smg->shotsFired();
  GameUI::doFire = true;
  a.w.Seconds(0.5);
  GameUI::doFire = false;
  EXPECT_GT(smg->shotsFired(), before);
  a.PressWeaponButton();
  a.w.Seconds(1);
  EXPECT_EQ(log.Count(smg->node().Path() + ": Animator.controller"), 1) << "said once, not at every switch";
}

}  // namespace
