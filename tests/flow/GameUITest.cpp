// The mission HUD: countdown, health and ammunition read-outs, the kill
// counter and pop-up, the touch flags and the pause button, on the real
// mission scene.
#include <gtest/gtest.h>

#include "engine/input/Platform.h"

#include <string>

#include "MissionWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "flow/GameUI.h"
#include "player/FPSPlayer.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"

namespace {

using flowtest::MissionWorld;

// At zero seconds a minute is borrowed, so 2:00 becomes 1:59, and seconds below ten keep a leading
// zero, so 1:10 becomes 1:09.
TEST(GameUICountdown, TicksAndFormats) {
  struct Case {
    int minutes, seconds;
    const char* after;
  };
  const Case cases[] = {
      {2, 0, "1:59"}, {1, 10, "1:09"}, {0, 10, "0:09"}, {10, 0, "9:59"},
      {0, 1, "0:00"}, {1, 0, "0:59"}, {16, 0, "15:59"}, {0, 11, "0:10"},
  };
  for (const Case& c : cases) {
    // CountDown changes its arguments in place, so it works on copies and the failure message can
    // still show the starting time.
    int m = c.minutes, s = c.seconds;
    GameUI::CountDown(m, s);
    EXPECT_EQ(GameUI::FormatTime(m, s), c.after) << c.minutes << ":" << c.seconds;
  }
}

TEST(GameUICountdown, RunsOnGameTimeAndStopsAtZero) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(17));
  EXPECT_EQ(w.Text("/HUD/Time"), "10:00");
  w.Seconds(1);
  EXPECT_EQ(w.Text("/HUD/Time"), "9:59");

  // Halted clock, halted countdown.
  w.engine->clock().timeScale = 0;
  // Frames go on running at time scale 0, so a countdown driven by frames or real time would move
  // here.
  w.Frames(120);
  EXPECT_EQ(w.Text("/HUD/Time"), "9:59");
  w.engine->clock().timeScale = 1;

  ASSERT_TRUE(w.Load(1));
  EXPECT_EQ(w.Text("/HUD/Time"), "2:00");
  w.Seconds(120);
  EXPECT_EQ(w.Text("/HUD/Time"), "0:00");
  // Past the next tick, before the fail panel's rate prompt stops the clock.
  w.Seconds(1.4);
  EXPECT_EQ(w.Text("/HUD/Time"), "0:00") << "the tick is cancelled at 0:00";
}

// The authored time is read from the scene and put through one CountDown step, so the test holds
// whatever time the scene carries. Level 25 is one past the last row of the table.
TEST(GameUICountdown, ALevelOutsideTheTableKeepsTheAuthoredTime) {
  MissionWorld w;
  flowtest::LogCapture log;  // the missing start point and group are reported
  ASSERT_TRUE(w.Load(25));
  const std::string authored = w.Text("/HUD/Time");
  w.Seconds(1);
  int m = 0, s = 0;
  ASSERT_EQ(std::sscanf(authored.c_str(), "%d:%d", &m, &s), 2);
  GameUI::CountDown(m, s);
  EXPECT_EQ(w.Text("/HUD/Time"), GameUI::FormatTime(m, s));
  EXPECT_EQ(w.Text("/HUD/Level"), "Level 25");
}

// For example, 70 / 20 = 3.5 rounds to 4 and gives segment 0, while 69 / 20 = 3.45 rounds to 3 and
// gives segment 1. 50 / 20 = 2.5 rounds down to 2, giving segment 2. A result below zero comes out
// as -1: 110 gives k = 6 and 4 - 6 = -2, reported as -1.
TEST(GameUIHealth, SegmentRule) {
  struct Case {
    float hitPoints;
    int segment;  // -1: none goes dark
  };
  // k = hitPoints / 20 rounded half to even; segment 4 - k.
  const Case cases[] = {{100, -1}, {90, 0}, {80, 0}, {70, 0}, {69, 1}, {50, 2}, {45, 2},
                        {30, 2},   {29, 3}, {10, 4}, {9, 4},  {0, 4},   {110, -1}};
  for (const Case& c : cases) EXPECT_EQ(GameUI::SegmentToTurnOff(c.hitPoints), c.segment) << c.hitPoints;
}

struct HealthCase {
  float hitPoints;
  const char* text;
  int darkSegment;
};

// Each row runs on its own freshly loaded scene. Sharing one would mix the results, because a
// segment that has gone dark is not lit again.
class GameUIHealthOnScene : public testing::TestWithParam<HealthCase> {};

TEST_P(GameUIHealthOnScene, TextAndBar) {
  const HealthCase& c = GetParam();
  MissionWorld w;
  ASSERT_TRUE(w.Load(3));
  // The field is written directly, without a damage call, so the HUD has to pick the new value up
  // by itself within one frame.
  w.Get<FPSPlayer>("/Player Root/Player")->hitPoints = c.hitPoints;
  w.Frames(1);
  EXPECT_EQ(w.Text("/HUD/Health"), c.text);
  for (int s = 0; s < 5; ++s) {
    const std::string fill = "/HUD/HealthImage/#" + std::to_string(s) + "/#0";
    // With darkSegment at -1 no index matches, so all five fills must be active.
    EXPECT_EQ(w.Active(fill), s != c.darkSegment) << "segment " << s;
  }
}

// The fractional rows pin rounding half to even in the text: 98.5 gives 98 and 44.5 gives 44, but
// 99.5 gives 100 and 89.5 gives 90. The bar works from the unrounded health: 89.5 / 20 = 4.475, so
// k = 4 and segment 0 goes dark.
INSTANTIATE_TEST_SUITE_P(Readouts, GameUIHealthOnScene,
                         testing::Values(HealthCase{100, "100%", -1}, HealthCase{80, "80%", 0},
                                         HealthCase{50, "50%", 2}, HealthCase{10, "10%", 4},
                                         HealthCase{99.5f, "100%", -1}, HealthCase{98.5f, "98%", -1}, HealthCase{89.5f, "90%", 0},
                                         HealthCase{44.5f, "44%", 2}, HealthCase{0, "0%", 4}));

// 100 - 55 leaves 45, and 45 / 20 = 2.25 rounds to 2, so segment 2 goes dark. Segments 0 and 1
// stay lit because the health never rested on a value that selects them while the HUD was
// updating.
TEST(GameUIHealth, AJumpTurnsOffOnlyTheSegmentOfTheNewHealth) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(2));
  auto* player = w.Get<FPSPlayer>("/Player Root/Player");
  player->ApplyDamage(55, nullptr, false);
  w.Frames(1);
  EXPECT_EQ(w.Text("/HUD/Health"), "45%");
  const bool expected[] = {true, true, false, true, true};
  for (int s = 0; s < 5; ++s)
    EXPECT_EQ(w.Active("/HUD/HealthImage/#" + std::to_string(s) + "/#0"), expected[s]) << "segment " << s;

  // Healing does not light a segment again.
  player->hitPoints = 100;
  w.Frames(1);
  EXPECT_EQ(w.Text("/HUD/Health"), "100%");
  EXPECT_FALSE(w.Active("/HUD/HealthImage/#2/#0"));
}

TEST(GameUIAmmo, FollowsTheCurrentWeapon) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  auto* weapons = w.Get<PlayerWeapons>("/Player Root/Camera Rig/Main Camera/Weapons");
  ASSERT_NE(weapons, nullptr);
  WeaponBehavior* pistol = weapons->CurrentWeaponBehaviorComponent.get();
  ASSERT_NE(pistol, nullptr);
  EXPECT_EQ(w.Text("/HUD/Bullets"), std::to_string(pistol->bulletsLeft) + "/" + std::to_string(pistol->ammo));
  // Both numbers are changed behind the HUD's back, with no shot or reload, so the read-out has to
  // follow the weapon's fields each frame.
  pistol->bulletsLeft = 7;
  pistol->ammo = 36;
  w.Frames(1);
  EXPECT_EQ(w.Text("/HUD/Bullets"), "7/36");
}

// The counter and the pop-up are two separate calls, made here directly on the HUD, so no soldier
// has to die for this test.
TEST(GameUITargets, EachDeathCountsOnceAndShowsThePopUp) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(5));
  EXPECT_EQ(w.Text("/HUD/Targets"), "0/4");
  EXPECT_EQ(w.Text("/HUD/Level"), "Level 5");
  EXPECT_FALSE(w.Active("/HUD/Reward"));

  auto* hud = w.Get<GameUI>("/HUD");
  auto* rewardRect = w.Get<engine::RectTransform>("/HUD/Reward");
  hud->TargetsCounter();
  hud->ShowTargetReward();
  EXPECT_EQ(w.Text("/HUD/Targets"), "1/4");
  EXPECT_TRUE(w.Active("/HUD/Reward"));
  rewardRect->anchoredPosition = {30, 90};  // as an animation would move it

  // A second kill 0.3 s later restarts the same pop-up; the first one's end
  // still hides it.
  w.Seconds(0.3);
  hud->TargetsCounter();
  hud->ShowTargetReward();
  EXPECT_EQ(w.Text("/HUD/Targets"), "2/4");
  // This is 0.55 s after the first kill but only 0.25 s after the second, so the end that hides
  // the pop-up here is the one set by the first.
  w.Seconds(0.25);
  EXPECT_FALSE(w.Active("/HUD/Reward"));
  // The offset of (30, 90) must not survive, or the next pop-up would start from where the last
  // animation left it.
  EXPECT_EQ(rewardRect->anchoredPosition, engine::Vec2(0, 0));
}

TEST(GameUITouch, HandlersSetAndToggleTheFlags) {
  // The flags are static and shared by all tests in the process. Zoom and sprint flip whatever
  // value they hold, so the checks below need a known start.
  flowtest::ResetTouchFlags();
  GameUI::OnFire(true);
  GameUI::OnWeapon(true);
  GameUI::OnJump(true);
  GameUI::OnCrouch(true);
  EXPECT_TRUE(GameUI::doFire && GameUI::switchWeapon && GameUI::doJump && GameUI::doCrouch);
  GameUI::OnFire(false);
  GameUI::OnWeapon(false);
  GameUI::OnJump(false);
  GameUI::OnCrouch(false);
  EXPECT_FALSE(GameUI::doFire || GameUI::switchWeapon || GameUI::doJump || GameUI::doCrouch);

  GameUI::OnZoom();
  EXPECT_TRUE(GameUI::doZoom);
  GameUI::OnZoom();
  EXPECT_FALSE(GameUI::doZoom);
  GameUI::OnSprint();
  EXPECT_TRUE(GameUI::doSprint);
  flowtest::ResetTouchFlags();
}

TEST(GameUITouch, TheSceneButtonsDriveTheFlagsAndTogglesOutliveTheScene) {
  // The on-screen buttons exist on touch platforms only.
  struct TouchPlatform {
    // The member initialiser runs before the constructor's body, so it saves the platform in force
    // before the switch. The destructor restores it even when an ASSERT leaves the test early.
    engine::Platform was = engine::GetPlatform();
    TouchPlatform() { engine::SetPlatform(engine::Platform::Android); }
    ~TouchPlatform() { engine::SetPlatform(was); }
  } touch;
  // The world comes after the platform switch, so the scene loads as on a touch device and is torn
  // down before the old platform returns.
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  auto button = [&](const char* name) { return w.Get<engine::Button>(std::string("/HUD/Controls/") + name); };

  // Hold-type buttons follow the finger.
  for (auto [name, flag] : {std::pair{"Fire", &GameUI::doFire}, std::pair{"Weapon", &GameUI::switchWeapon},
                            std::pair{"Jump", &GameUI::doJump}, std::pair{"Crouch", &GameUI::doCrouch}}) {
    SCOPED_TRACE(name);
    ASSERT_NE(button(name), nullptr);
    ASSERT_TRUE(button(name)->Press());
    w.Frames(3);
    EXPECT_TRUE(*flag);
    // Releasing clears the flag within the call; no frame has to run in between.
    button(name)->Release(true);
    EXPECT_FALSE(*flag);
  }

  // Taps toggle.
  button("Zoom")->Click();
  // Two taps cancel out, so zoom ends off, while the single tap on sprint leaves it on for the
  // check after the next load.
  button("Zoom")->Click();
  EXPECT_FALSE(GameUI::doZoom);
  button("Sprint")->Click();
  EXPECT_TRUE(GameUI::doSprint);

  ASSERT_TRUE(w.Load(2));
  EXPECT_TRUE(GameUI::doSprint) << "the flags are static and never reset by the scene";
  // Sprint is still on here and would leak into later tests without this reset.
  flowtest::ResetTouchFlags();
}

TEST(GameUIPause, PauseHaltsTheClockAndOpensThePanel) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  EXPECT_FALSE(w.Active("/HUD/GamePause"));

  // Only the node named "Pause" pauses.
  w.Get<GameUI>("/HUD")->OnClick(w.Find("/HUD/Controls/Fire"));
  EXPECT_EQ(w.engine->clock().timeScale, 1);

  ASSERT_TRUE(w.Get<engine::Button>("/HUD/Pause")->Click());
  EXPECT_EQ(w.engine->clock().timeScale, 0);
  EXPECT_TRUE(w.Active("/HUD/GamePause"));
  const std::string time = w.Text("/HUD/Time");
  // Frames keep running while the clock stands still, so an unchanged time shows that the pause
  // holds.
  w.Frames(180);
  EXPECT_EQ(w.Text("/HUD/Time"), time);

  // A new mission starts with the clock running again.
  ASSERT_TRUE(w.Load(1));
  EXPECT_EQ(w.engine->clock().timeScale, 1);
}

}  // namespace
