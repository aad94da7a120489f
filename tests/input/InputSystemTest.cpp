/*
 * Feeds device events and scripted commands into an InputSystem and checks what buttons, axes,
 * keys and text report frame by frame. The fixture loads a small configuration, and its Frame
 * helper runs BeginFrame, the events, then Update, after which the test asks its questions. Some
 * tests feed events between frames on purpose: a control still down carries into the next frame,
 * while motion and finished taps are dropped. The fixture gives each of its tests a new
 * InputSystem, but the platform is process-wide, so the Platform test puts it back at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include "InputTestSupport.h"

using namespace engine;

namespace {

using inputtest::LogCapture;

// At 0.1 s a frame, the rates 4 and 2 used below give steps of 0.4 and 0.2.
constexpr float kDt = 0.1f;

class InputSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Horizontal and Snappy share keys and rates and differ in snap alone, so one press compares
    // the two. Either is declared twice to give one name a key source and a stick source. A failed
    // ASSERT in SetUp keeps the test body from running.
    InputConfigResult r = ParseInputConfig(R"(
button "Fire" = mouse:left, key:lctrl
button "Jump" = key:space, pad:a
button "Trigger Fire" = pad:righttrigger
axis "Horizontal" positive=key:d negative=key:a gravity=2 sensitivity=4
axis "Snappy" positive=key:d negative=key:a gravity=2 sensitivity=4 snap
axis "Instant" positive=pad:dpright negative=pad:dpleft gravity=0 sensitivity=0
axis "Mouse X" source=mouse:x sensitivity=0.1 deadzone=0
axis "Mouse Y" source=mouse:y sensitivity=0.1 deadzone=0 invert
axis "Wheel" source=mouse:wheel sensitivity=0.1 deadzone=0
axis "Move X" source=pad:leftx deadzone=0.2 sensitivity=2
axis "Trigger" source=pad:righttrigger
axis "Either" positive=key:d negative=key:a sensitivity=0 gravity=0
axis "Either" source=pad:leftx
)", "test.cfg");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    input.SetConfig(r.config);
  }

  // One frame with `events` fed between BeginFrame and Update.
  template <class F>
  void Frame(F&& events, float dt = kDt) {
    // The order matters: BeginFrame clears what lasts a single frame, so events fed before it lose
    // their motion and taps, and Update works out the state the getters report.
    input.BeginFrame();
    events();
    input.Update(dt);
  }
  // Pass a float here: on an exact match this overload beats the template, whereas an int or
  // double would select the template and fail to compile.
  void Frame(float dt = kDt) {
    Frame([] {}, dt);
  }

  InputSystem input;
};

struct Edges {
  bool held, down, up;
  bool operator==(const Edges&) const = default;
};
// Lets a failed EXPECT_EQ print the three flags by name instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Edges& e) {
  return os << "{held " << e.held << ", down " << e.down << ", up " << e.up << "}";
}

Edges EdgesOf(const InputSystem& input, std::string_view name) {
  return {input.GetButton(name), input.GetButtonDown(name), input.GetButtonUp(name)};
}

}  // namespace

TEST_F(InputSystemTest, ButtonEdgesOverFrames) {
  Frame([&] { input.OnKey("space", true); });
  EXPECT_EQ(EdgesOf(input, "Jump"), (Edges{true, true, false})) << "down only on the first frame";
  Frame();
  EXPECT_EQ(EdgesOf(input, "Jump"), (Edges{true, false, false}));
  Frame();
  EXPECT_EQ(EdgesOf(input, "Jump"), (Edges{true, false, false}));
  Frame([&] { input.OnKey("space", false); });
  EXPECT_EQ(EdgesOf(input, "Jump"), (Edges{false, false, true})) << "up on the release frame";
  Frame();
  EXPECT_EQ(EdgesOf(input, "Jump"), (Edges{false, false, false}));
}

TEST_F(InputSystemTest, AnyBindingHoldsTheButtonAndReleasingOneKeepsIt) {
  Frame([&] { input.OnMouseButton(MouseButton::Left, true, {10, 10}); });
  Frame([&] { input.OnKey("lctrl", true); });
  Frame([&] { input.OnMouseButton(MouseButton::Left, false, {10, 10}); });
  // The key took over before the mouse button let go, so the button as a whole had no edge in this
  // frame.
  EXPECT_EQ(EdgesOf(input, "Fire"), (Edges{true, false, false}));
  Frame([&] { input.OnKey("lctrl", false); });
  EXPECT_EQ(EdgesOf(input, "Fire"), (Edges{false, false, true}));
}

TEST_F(InputSystemTest, PressAndReleaseInsideOneFrameStillCounts) {
  Frame([&] {
    input.OnKey("space", true);
    input.OnKey("space", false);
  });
  // The release is put off by a frame: the tap reads as held and down now and as up in the next,
  // so code that polls once a frame can't miss it.
  EXPECT_EQ(EdgesOf(input, "Jump"), (Edges{true, true, false}));
  Frame();
  EXPECT_EQ(EdgesOf(input, "Jump"), (Edges{false, false, true}));
}

TEST_F(InputSystemTest, StaleEventsBeforeBeginFrameAreDropped) {
  // Motion and a completed tap arrive ahead of BeginFrame and must leave no trace. Space is
  // already up again, so no held state carries over either.
  input.OnMouseMotion({50, 0}, {0, 0});
  input.OnKey("space", true);
  input.OnKey("space", false);
  Frame();
  EXPECT_FALSE(input.GetButtonDown("Jump"));
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
}

TEST_F(InputSystemTest, KeyAxisMovesAtSensitivityAndFallsBackAtGravity) {
  // sensitivity 4/s and gravity 2/s with 0.1 s frames.
  const std::vector<float> held = {0.4f, 0.8f, 1.0f, 1.0f};
  // Pressed outside a frame, yet it counts, because the key is still down when the frame begins.
  // The value climbs 0.4, 0.8 and then stops at 1 instead of reaching 1.2.
  input.OnKey("d", true);
  for (float expected : held) {
    Frame();
    EXPECT_NEAR(input.GetAxis("Horizontal"), expected, 1e-5f);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1);
  }
  input.OnKey("d", false);
  // Gravity takes 2 * 0.1 = 0.2 off per frame and stops at 0 without overshooting; the raw value
  // drops to 0 at once.
  for (float expected : {0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.0f}) {
    Frame();
    EXPECT_NEAR(input.GetAxis("Horizontal"), expected, 1e-5f);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0);
  }
  // The step follows the frame time, not the frame count.
  input.OnKey("a", true);
  // Half the frame time gives half the step: 4 * 0.05 = 0.2, towards the negative key.
  Frame(0.05f);
  EXPECT_NEAR(input.GetAxis("Horizontal"), -0.2f, 1e-5f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1);
}

TEST_F(InputSystemTest, OppositeKeysCancelAndSnapJumpsThroughZero) {
  input.OnKey("d", true);
  Frame();
  Frame();  // both axes at 0.8
  input.OnKey("d", false);
  input.OnKey("a", true);
  Frame();
  // Both start at 0.8 with the target now -1. Horizontal steps down by 0.4 to 0.4; Snappy is first
  // set to 0 because the direction reversed, then steps to -0.4.
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.4f, 1e-5f) << "without snap it slides back through 0";
  EXPECT_NEAR(input.GetAxis("Snappy"), -0.4f, 1e-5f) << "with snap it restarts from 0";
  input.OnKey("d", true);
  Frame();
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0) << "both held: no direction";
}

TEST_F(InputSystemTest, ZeroRatesJumpAtOnce) {
  input.OnPadConnected(0);
  Frame([&] { input.OnPadButton(0, PadButton::DpadLeft, true); });
  // A rate of 0 means no smoothing, not no movement: the axis takes its target in the same frame,
  // both on press and on release.
  EXPECT_EQ(input.GetAxis("Instant"), -1);
  Frame([&] { input.OnPadButton(0, PadButton::DpadLeft, false); });
  EXPECT_EQ(input.GetAxis("Instant"), 0);
}

TEST_F(InputSystemTest, APointerMouseMovesThePointerButNotTheAxes) {
  input.SetMouseMotionDrivesAxes(false);
  Frame([&] { input.OnMouseMotion({30, 10}, {300, 200}); });
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
  EXPECT_EQ(input.GetAxisRaw("Mouse Y"), 0);
  EXPECT_EQ(input.mousePosition(), Vec2(300, 200));
  input.SetMouseMotionDrivesAxes(true);
  Frame([&] { input.OnMouseMotion({30, 10}, {330, 210}); });
  // 30 * 0.1 = 3: the 30 units moved while the axes were off are not made up for later.
  EXPECT_NEAR(input.GetAxis("Mouse X"), 3.0f, 1e-5f);
}

TEST_F(InputSystemTest, DeviceAxesPassThroughScaledWithDeadZone) {
  Frame([&] {
    input.OnMouseMotion({30, 10}, {100, 100});
    input.OnMouseMotion({20, -30}, {120, 80});
    input.OnMouseWheel({0, 1});
  });
  EXPECT_NEAR(input.GetAxis("Mouse X"), 5.0f, 1e-5f) << "deltas add up over the frame";
  EXPECT_NEAR(input.GetAxisRaw("Mouse X"), 5.0f, 1e-5f);
  // 10 - 30 = -20, scaled to -2 and inverted to 2. The frame time plays no part in mouse axes.
  EXPECT_NEAR(input.GetAxis("Mouse Y"), 2.0f, 1e-5f) << "inverted: the mouse went up";
  EXPECT_NEAR(input.GetAxis("Wheel"), 0.1f, 1e-5f);
  EXPECT_EQ(input.mousePosition(), Vec2(120, 80));
  Frame();
  EXPECT_EQ(input.GetAxis("Mouse X"), 0) << "no motion, no delta";
  EXPECT_EQ(input.GetAxis("Wheel"), 0);

  // Stick: dead zone 0.2 in device units, then sensitivity 2.
  struct Case {
    float stick, expected;
  };
  input.OnPadConnected(3);
  // 0.19 lies inside the dead zone and gives 0, while exactly 0.2 passes. What passes is not
  // rescaled from the zone's edge (0.2 * 2 = 0.4), nor is the result limited to 1.
  for (Case c : {Case{0.19f, 0}, Case{-0.19f, 0}, Case{0.2f, 0.4f}, Case{-0.5f, -1.0f}, Case{1.0f, 2.0f}}) {
    Frame([&] { input.OnPadAxis(3, "leftx", c.stick); });
    EXPECT_NEAR(input.GetAxis("Move X"), c.expected, 1e-5f) << c.stick;
    EXPECT_NEAR(input.GetAxisRaw("Move X"), c.expected, 1e-5f) << c.stick;
  }
}

TEST_F(InputSystemTest, GamePadsByNameAndAcrossPads) {
  input.OnPadConnected(1);
  input.OnPadConnected(2);
  Frame([&] {
    EXPECT_TRUE(input.OnPadAxis(1, "righttrigger", 0.3f));
    EXPECT_TRUE(input.OnPadAxis(2, "righttrigger", 0.7f));
    EXPECT_TRUE(input.OnPadButton(2, "a", true));
  });
  EXPECT_EQ(input.padCount(), 2);
  EXPECT_NEAR(input.GetAxisRaw("Trigger"), 0.7f, 1e-5f) << "the pad pushed furthest wins";
  EXPECT_TRUE(input.GetButton("Trigger Fire")) << "a trigger past halfway holds a button";
  EXPECT_TRUE(input.GetButtonDown("Jump"));

  // Both pads are now below halfway, 0.3 and 0.4, so neither holds the button.
  Frame([&] { input.OnPadAxis(2, PadAxis::RightTrigger, 0.4f); });
  EXPECT_FALSE(input.GetButton("Trigger Fire"));

  // Unplugging a pad lets go of what it held.
  Frame([&] { input.OnPadDisconnected(2); });
  // Pad 2 had held "a" since the first frame, so losing it gives a normal release edge, and the
  // trigger axis falls back to pad 1's 0.3.
  EXPECT_TRUE(input.GetButtonUp("Jump"));
  EXPECT_NEAR(input.GetAxisRaw("Trigger"), 0.3f, 1e-5f);

  LogCapture log;
  EXPECT_FALSE(input.OnPadButton(1, "triangle", true));
  EXPECT_FALSE(input.OnPadAxis(1, "leftz", 1));
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(InputSystemTest, AxisAlternativesTakeTheLargerValue) {
  input.OnPadConnected(0);
  Frame([&] { input.OnPadAxis(0, PadAxis::LeftX, -0.6f); });
  EXPECT_NEAR(input.GetAxis("Either"), -0.6f, 1e-5f);
  Frame([&] { input.OnKey("d", true); });
  // The stick is still at -0.6. The value furthest from 0 wins, so the result is 1, not the sum
  // 0.4.
  EXPECT_NEAR(input.GetAxis("Either"), 1.0f, 1e-5f);
}

TEST_F(InputSystemTest, ScriptedTapIsDownOneFrameAndUpTheNext) {
  // Unlike a device tap made before BeginFrame, a scripted one waits for the next frame instead of
  // being dropped.
  EXPECT_TRUE(input.Tap("Jump"));
  Frame();
  EXPECT_EQ(EdgesOf(input, "Jump"), (Edges{true, true, false}));
  Frame();
  EXPECT_EQ(EdgesOf(input, "Jump"), (Edges{false, false, true}));
  Frame();
  EXPECT_EQ(EdgesOf(input, "Jump"), (Edges{false, false, false}));
}

TEST_F(InputSystemTest, ScriptedHoldAndAxisOverride) {
  EXPECT_TRUE(input.Hold("Fire"));
  Frame();
  Frame();
  EXPECT_EQ(EdgesOf(input, "Fire"), (Edges{true, false, false}));
  // A device release does not end a scripted hold.
  Frame([&] {
    input.OnKey("lctrl", true);
    input.OnKey("lctrl", false);
  });
  EXPECT_TRUE(input.GetButton("Fire"));
  EXPECT_TRUE(input.Release("Fire"));
  Frame();
  EXPECT_EQ(EdgesOf(input, "Fire"), (Edges{false, false, true}));

  EXPECT_TRUE(input.SetAxis("Horizontal", 0.25f));
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.25f) << "applies at once";
  // The key is pressed while the axis is pinned and stays down, so it changes nothing until
  // ClearAxis, after which the raw value becomes -1.
  input.OnKey("a", true);
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.25f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.25f);
  EXPECT_TRUE(input.ClearAxis("Horizontal"));
  Frame();
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1);

  // JSHor is not in the fixture's configuration; the system knows this name by itself.
  EXPECT_TRUE(input.SetAxis("JSHor", -0.5f)) << "on-screen axes can be pinned too";
  EXPECT_EQ(input.GetAxis("JSHor"), -0.5f);
  input.ClearScripted();
  EXPECT_EQ(input.GetAxis("JSHor"), 0);
}

TEST_F(InputSystemTest, UnknownNamesGiveNothingAndAreLoggedOncePerName) {
  LogCapture log;
  Frame();
  // Twelve queries over two names must add just two log lines, since both getters of a kind share
  // the record of names already reported.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(input.GetButton("Fier"));
    EXPECT_FALSE(input.GetButtonDown("Fier"));
    EXPECT_EQ(input.GetAxis("Horizontl"), 0);
    EXPECT_EQ(input.GetAxisRaw("Horizontl"), 0);
  }
  EXPECT_FALSE(input.Tap("Jmup"));
  EXPECT_FALSE(input.OnKey("ctrl", true));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Input: unknown button \"Fier\"", "Input: unknown axis \"Horizontl\"",
                                                 "Input: unknown button \"Jmup\"",
                                                 "Input: unknown key name \"ctrl\""}));
}

TEST_F(InputSystemTest, ReleaseAllAndReloadingKeepScriptedState) {
  input.OnKey("space", true);
  input.Hold("Fire");
  Frame();
  // Lets go of device state alone: Jump, held by a key, gets its release edge, while the scripted
  // hold on Fire stays.
  input.ReleaseAll();
  Frame();
  EXPECT_TRUE(input.GetButtonUp("Jump"));
  EXPECT_TRUE(input.GetButton("Fire"));

  InputConfig config = input.config();
  input.SetConfig(config);
  Frame();
  EXPECT_TRUE(input.GetButton("Fire")) << "a scripted hold survives a configuration reload";
}

TEST_F(InputSystemTest, KeysAndTextForTextFields) {
  Frame([&] {
    // No button here is bound to backquote: GetKey and GetKeyDown go by key name and need no
    // binding.
    input.OnKey("backquote", true);
    input.OnText("h");
    input.OnText("é");
  });
  EXPECT_TRUE(input.GetKey("backquote"));
  EXPECT_TRUE(input.GetKeyDown("backquote"));
  EXPECT_EQ(input.text(), "hé");
  Frame();
  EXPECT_TRUE(input.GetKey("backquote"));
  EXPECT_FALSE(input.GetKeyDown("backquote"));
  // Text lasts one frame, although the key that came with it is still held.
  EXPECT_EQ(input.text(), "");
}

TEST(Platform, DesktopByDefaultTouchOnRequestOrDevice) {
  EXPECT_EQ(GetPlatform(), Platform::EditorWindows);
  // Pins the number itself, so reordering the enumerators would fail here.
  EXPECT_EQ(int(GetPlatform()), 7);
  EXPECT_TRUE(IsDesktopPlatform());
  EXPECT_FALSE(IsTouchPlatform());

  struct Case {
    bool flag, touchScreen;
    Platform expected;
  };
  // Either the flag or the touch screen is enough to choose Android.
  for (Case c : {Case{false, false, Platform::EditorWindows}, Case{true, false, Platform::Android},
                 Case{false, true, Platform::Android}, Case{true, true, Platform::Android}}) {
    EXPECT_EQ(ChoosePlatform(c.flag, c.touchScreen), c.expected) << c.flag << c.touchScreen;
  }

  struct Kind {
    Platform platform;
    bool desktop, touch;
  };
  // Linux is neither desktop nor touch, so one query can't stand in for the negation of the other.
  for (Kind k : {Kind{Platform::EditorMac, true, false}, Kind{Platform::EditorWindows, true, false},
                 Kind{Platform::IPhone, false, true}, Kind{Platform::Android, false, true},
                 Kind{Platform::Linux, false, false}}) {
    SetPlatform(k.platform);
    EXPECT_EQ(IsDesktopPlatform(), k.desktop) << PlatformName(k.platform);
    EXPECT_EQ(IsTouchPlatform(), k.touch) << PlatformName(k.platform);
  }
  // The platform is shared by the whole process; tests that run later expect the default.
  SetPlatform(Platform::EditorWindows);
}

namespace {

// The console and panels over play block the game's named inputs: typing
// "p" in the console must not also pause, a look must not turn the view.
TEST_F(InputSystemTest, BlockedGameInputHearsNothingButTheLiveNamesAndTheKeys) {
  Frame([&] {
    input.OnKey("lctrl", true);
    input.OnMouseMotion({40, 0}, {0, 0});
  });
  ASSERT_TRUE(input.GetButton("Fire"));
  ASSERT_NE(input.GetAxis("Mouse X"), 0);

  // The second argument lists the names that stay live while the rest are blocked.
  input.SetGameInputBlocked(true, {"Jump"});
  // At once, and with no release edge for the game to act on.
  EXPECT_FALSE(input.GetButton("Fire"));
  EXPECT_FALSE(input.GetButtonUp("Fire"));
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);

  Frame([&] {
    input.OnKey("space", true);
    input.OnKey("d", true);
    input.OnMouseMotion({40, 0}, {5, 5});
    input.OnMouseWheel({0, 2});
    input.OnText("p");
  });
  input.Hold("Fire");  // scripts are kept out too
  // This empty frame clears the first wheel turn and "p", which is why the text below is "p" and
  // not "pp".
  Frame();
  EXPECT_FALSE(input.GetButton("Fire"));
  EXPECT_EQ(input.GetAxis("Horizontal"), 0);
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
  EXPECT_EQ(input.GetAxis("JSHor"), 0);
  EXPECT_TRUE(input.GetButton("Jump")) << "a live name still reports";
  EXPECT_TRUE(input.GetKey("d")) << "keys by name still report, for typing";

  Frame([&] {
    input.OnMouseWheel({0, 2});
    input.OnText("p");
  });
  EXPECT_EQ(input.text(), "p");
  // The device's own wheel value gets past the block, unscaled: 2, where the Wheel axis would give
  // 0.2.
  EXPECT_EQ(input.mouseWheel().y, 2);

  input.SetGameInputBlocked(false);
  Frame();
  EXPECT_TRUE(input.GetButton("Fire")) << "what is still held reports again";
  // Left Ctrl has been down since before the block, yet it reads as a new press, because Fire
  // reported not held in the meantime.
  EXPECT_TRUE(input.GetButtonDown("Fire"));
  EXPECT_GT(input.GetAxis("Horizontal"), 0);
}

}  // namespace
