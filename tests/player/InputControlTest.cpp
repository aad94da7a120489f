// The input record: desktop and touch sources, the stick dead zone, the
// trigger thresholds, the touch look scaling and the d-pad latches.
#include <gtest/gtest.h>

#include "PlayerWorld.h"
#include "engine/core/PrefStore.h"
#include "flow/GameUI.h"

using playertest::PlayerWorld;

namespace {

// The touch flags are static and outlive the world, so a flag left on would press buttons in later
// tests. Clearing them in a destructor also covers a test that ends early on a failed assertion.
struct TouchFlagsReset {
  ~TouchFlagsReset() {
    GameUI::doFire = GameUI::doZoom = GameUI::switchWeapon = GameUI::doCrouch = GameUI::doJump = GameUI::doSprint =
        false;
  }
};

TEST(InputControl, OpposedKeysCancelAndKeysPlusStickClampToOne) {
  PlayerWorld w;
  w.input.Hold("Left");
  w.input.Hold("Right");
  w.input.Hold("Forward");
  w.input.Hold("Back");
  w.Frames(2);
  EXPECT_EQ(w.controls->moveXButton, 0);
  EXPECT_EQ(w.controls->moveYButton, 0);

  w.input.Release("Left");
  w.input.Release("Back");
  // The key and the stick each give 1 on the same axis, so their sum of 2 has to be cut to 1. The
  // button fields carry the keys alone and are checked separately.
  w.input.SetAxis("Joystick Move X", 1);
  w.input.SetAxis("Joystick Move Y", 1);
  w.Frames(2);
  EXPECT_EQ(w.controls->moveXButton, 1);
  EXPECT_EQ(w.controls->moveX, 1) << "key plus full stick is clamped";
  EXPECT_EQ(w.controls->moveY, 1);
}

TEST(InputControl, StickDeadZoneRescalesWhatIsLeft) {
  PlayerWorld w;
  struct Case {
    float deflection, expectedLength;
  };
  // With a zone of 0.2 the rest is stretched over the full range: (0.6 - 0.2) / (1 - 0.2) = 0.5,
  // and 1.0 stays 1.0. A deflection of exactly 0.2 still counts as rest, so movement starts from
  // zero without a jump.
  for (const Case c : {Case{0.19f, 0}, Case{0.2f, 0}, Case{0.6f, 0.5f}, Case{1.0f, 1.0f}}) {
    w.input.SetAxis("Joystick Move X", c.deflection);
    w.Frames(2);
    EXPECT_NEAR(glm::length(w.controls->moveInput), c.expectedLength, 1e-5f) << "deflection " << c.deflection;
    if (c.expectedLength > 0) {
      EXPECT_GT(w.controls->moveInput.x, 0) << "same direction";
    }
  }
  // The function on its own, off the axis: along a diagonal too.
  EXPECT_NEAR(glm::length(w.controls->ApplyDeadzone({0.6f * 0.7071f, 0.6f * 0.7071f})), 0.5f, 1e-4f);
}

TEST(InputControl, TriggersFireOnlyAboveOneTenth) {
  PlayerWorld w;
  // Exactly 0.1 must not fire, so the comparison has to be strict. The step to 0.11 brackets the
  // limit closely.
  w.input.SetAxis("Xbox R Trigger", 0.1f);
  w.input.SetAxis("Xbox L Trigger", 0.1f);
  w.Frames(2);
  EXPECT_FALSE(w.controls->fireHold);
  EXPECT_FALSE(w.controls->zoomHold);
  w.input.SetAxis("Xbox R Trigger", 0.11f);
  w.input.SetAxis("Xbox L Trigger", 0.11f);
  w.Frames(2);
  EXPECT_TRUE(w.controls->fireHold);
  EXPECT_TRUE(w.controls->zoomHold);
  // Back at rest, so only the button can explain the fire that follows.
  w.input.SetAxis("Xbox R Trigger", 0);
  w.input.Hold("Fire");
  w.Frames(2);
  EXPECT_TRUE(w.controls->fireHold) << "the button works at rest trigger";
}

TEST(InputControl, WhileRestartingAHeldFireNeverReachesTheWeapons) {
  PlayerWorld w;
  w.input.Hold("Fire");
  w.Frames(2);
  ASSERT_TRUE(w.controls->fireHold);
  // Fire was already held when the restart began, so it must be cleared actively. Forward is
  // pressed only afterwards and must not be picked up, which shows that the remaining fields are
  // no longer refreshed.
  w.player->restarting = true;
  w.input.Hold("Forward");
  w.Frames(2);
  EXPECT_FALSE(w.controls->fireHold);
  EXPECT_FALSE(w.controls->forwardHold) << "the rest of the record is frozen";
}

TEST(InputControl, TouchLookDividesByFiftyAtTheDefaultSensitivityAndStopsWhenPaused) {
  PlayerWorld w;
  engine::SetPlatform(engine::Platform::Android);
  w.input.touch().SetAxisOverride("TPadHor", 10);
  w.input.touch().SetAxisOverride("TPadVer", -5);
  w.Frames(2);
  // At the default sensitivity the divisor is 50, so 10 gives 0.2 and -5 gives -0.1, with the sign
  // kept.
  EXPECT_FLOAT_EQ(w.controls->lookX, 0.2f);
  EXPECT_FLOAT_EQ(w.controls->lookY, -0.1f);

  // The look is multiplied by the time scale: 0.2 x 0.5 = 0.1, and a stopped clock gives 0
  // although the finger is still moving.
  w.engine->clock().timeScale = 0.5f;
  w.Frames(1);
  EXPECT_FLOAT_EQ(w.controls->lookX, 0.1f) << "slow motion shrinks the look";
  w.engine->clock().timeScale = 0;
  w.Frames(1);
  EXPECT_EQ(w.controls->lookX, 0);

  // A higher stored sensitivity divides by less: 0.75 -> 100 - 75.
  w.engine->clock().timeScale = 1;
  // Changed while the world is running, so the value has to be read again without a restart. The
  // divisor becomes 25, and 10 / 25 = 0.4.
  w.engine->prefs().SetFloat("Sensitivity", 0.75f);
  w.Frames(1);
  EXPECT_FLOAT_EQ(w.controls->lookX, 0.4f);
}

TEST(InputControl, TouchButtonsComeFromTheHudFlags) {
  // Declared before the world so that it is destroyed after it, and the flags are cleared once
  // nothing reads them any more.
  TouchFlagsReset reset;
  PlayerWorld w;
  engine::SetPlatform(engine::Platform::IPhone);
  w.input.touch().SetAxisOverride("JSHor", 0.3f);
  w.input.touch().SetAxisOverride("JSVer", -0.1f);
  // Zoom and sprint take no argument and flip their flag on each call, while jump, fire and weapon
  // are told whether the button is down. Calling OnZoom once more therefore switches the zoom off.
  GameUI::OnZoom();
  GameUI::OnSprint();
  GameUI::OnJump(true);
  GameUI::OnFire(true);
  GameUI::OnWeapon(true);
  // Three frames in a row show that reading a flag does not use it up.
  for (int i = 0; i < 3; ++i) {
    w.Frames(1);
    EXPECT_TRUE(w.controls->zoomHold);
    EXPECT_TRUE(w.controls->sprintHold);
    EXPECT_TRUE(w.controls->jumpPress) << "held jump reads as pressed on every frame";
    EXPECT_TRUE(w.controls->fireHold);
    EXPECT_TRUE(w.controls->selectNextPress);
  }
  // The stick's length is about 0.32, which the 0.2 dead zone of the desktop stick would have cut
  // to about 0.15.
  EXPECT_FLOAT_EQ(w.controls->moveX, 0.3f);
  EXPECT_FLOAT_EQ(w.controls->moveY, -0.1f) << "no dead zone on the touch stick";
  GameUI::OnZoom();
  w.Frames(1);
  EXPECT_FALSE(w.controls->zoomHold) << "a second tap turns it off";

  // The keyboard's jump no longer drives jumpPress on a phone.
  GameUI::OnJump(false);
  w.input.Tap("Jump");
  w.Frames(1);
  EXPECT_FALSE(w.controls->jumpPress);
}

TEST(InputControl, OnOtherPlatformsThePlatformFieldsKeepTheirValues) {
  PlayerWorld w;
  engine::SetPlatform(engine::Platform::Linux);
  // Written by hand as markers. If the desktop source still ran, the held Right key would turn
  // moveX into 1 and the unpressed fire button would clear fireHold.
  w.controls->moveX = 0.25f;
  w.controls->fireHold = true;
  w.input.Hold("Right");
  w.Frames(2);
  EXPECT_EQ(w.controls->moveX, 0.25f);
  EXPECT_TRUE(w.controls->fireHold);
  EXPECT_TRUE(w.controls->rightHold) << "the shared buttons are still read";
}

TEST(InputControl, DpadPressesShowOnceAndOnlyAReturnToRestClearsTheOtherSide) {
  PlayerWorld w;
  w.input.SetAxis("Xbox Dpad X", 1);
  w.Frames(1);
  EXPECT_TRUE(w.controls->xboxDpadRightHold);
  EXPECT_TRUE(w.controls->xboxDpadRightPress);
  w.Frames(1);
  EXPECT_TRUE(w.controls->xboxDpadRightHold);
  EXPECT_FALSE(w.controls->xboxDpadRightPress) << "first frame only";

  // The axis swings from one end to the other without resting at 0. The left press must show at
  // once, and the right hold must drop in the same frame.
  w.input.SetAxis("Xbox Dpad X", -1);
  w.Frames(1);
  EXPECT_TRUE(w.controls->xboxDpadLeftPress);
  EXPECT_FALSE(w.controls->xboxDpadRightHold);
  // One axis returns to rest while the other is pushed in the same frame, so the two have to be
  // tracked independently.
  w.input.SetAxis("Xbox Dpad X", 0);
  w.input.SetAxis("Xbox Dpad Y", 1);
  w.Frames(1);
  EXPECT_FALSE(w.controls->xboxDpadLeftHold);
  EXPECT_FALSE(w.controls->xboxDpadLeftPress);
  EXPECT_TRUE(w.controls->xboxDpadUpPress);
}

TEST(InputControl, AcceleratedLookStickGivesAboutOneAtFullDeflection) {
  PlayerWorld w;
  w.Frames(30);  // the smoothed frame time settles at 1/60
  EXPECT_NEAR(w.controls->AccelerateInput(1), 1, 0.02f);
  // Half deflection gives a quarter, as squaring the size and keeping the sign would, so small
  // movements of the stick aim more finely.
  EXPECT_NEAR(w.controls->AccelerateInput(-0.5f), -0.25f, 0.01f);
}

}  // namespace

TEST(InputControl, AStoredSensitivityAtTheTopOfTheRangeNeverBreaksTheTouchLook) {
  PlayerWorld w;
  engine::SetPlatform(engine::Platform::Android);
  w.input.touch().SetAxisOverride("TPadHor", 10);
  // Held to 0.99: the look divides by 1 and keeps its direction.
  for (float stored : {0.995f, 0.999f, 1.5f}) {
    SCOPED_TRACE(stored);
    w.engine->prefs().SetFloat("Sensitivity", stored);
    w.Frames(2);
    EXPECT_FLOAT_EQ(w.controls->lookX, 10);
  }
}
