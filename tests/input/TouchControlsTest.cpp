/*
 * Checks the on-screen controls: a joystick on the left half of the screen, a touch pad on the
 * right half, and named buttons laid over both. Most tests feed finger events straight to a
 * TouchControls, framed by BeginFrame and Update, and then read axes, button edges or callbacks.
 * Callbacks run during the event itself, while axes and edges are read once Update has run. The
 * last two tests go through InputSystem, where the mouse can stand in for a finger and button
 * queries can fall back to named inputs.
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

// Sets the process-wide platform for one scope and restores it on the way out, even when an ASSERT
// returns early.
struct PlatformScope {
  // Initialised before the constructor's body runs, so it holds the platform from before the
  // change.
  Platform saved = GetPlatform();
  explicit PlatformScope(Platform p) { SetPlatform(p); }
  ~PlatformScope() { SetPlatform(saved); }
};

// A 1000x500 screen: joystick zone x < 500, touch-pad zone x >= 500.
class TouchControlsTest : public ::testing::Test {
 protected:
  // Round numbers keep the expected values easy to work out: 50 px on the stick reads 0.5, and 10
  // px on the pad reads 5.
  void SetUp() override {
    TouchSettings s;
    s.joystickRadius = 100;
    s.touchPadScale = 0.5f;
    touch.SetSettings(s);
    touch.SetScreenSize({1000, 500});
  }
  // Runs the events between BeginFrame and Update, so what is read after the call belongs to that
  // frame.
  template <class F>
  void Frame(F&& events) {
    touch.BeginFrame();
    events();
    touch.Update(0.016f);
  }
  // A frame without events, used to see edges and travel lapse.
  void Frame() {
    Frame([] {});
  }

  TouchControls touch;
};

}  // namespace

TEST_F(TouchControlsTest, JoystickReportsOffsetFromTouchDownOverRadius) {
  struct Case {
    Vec2 finger;
    float hor, ver;
  };
  const Case cases[] = {
      {{200, 300}, 0, 0},            // where it came down
      {{250, 300}, 0.5f, 0},         // half a radius right
      {{200, 240}, 0, 0.6f},         // up is positive
      {{200, 400}, 0, -1},           // exactly a radius down
      {{500, 300}, 1, 0},            // beyond the radius: clamped
      {{200 + 300, 300 - 400}, 0.6f, 0.8f},  // clamped to the circle, direction kept
      {{130, 370}, -0.7f, -0.7f},
  };
  Frame([&] { touch.OnTouchDown(7, {200, 300}); });
  // The finger is never lifted between cases, so each value depends on the touch-down point and
  // not on the position before. For the clamped diagonal the offset is (300, -400), of length 500;
  // scaled to the circle it gives 0.6 and, with up positive, 0.8.
  for (const Case& c : cases) {
    Frame([&] { touch.OnTouchMove(7, c.finger); });
    EXPECT_NEAR(touch.GetAxis("JSHor"), c.hor, 1e-5f) << c.finger.x << "," << c.finger.y;
    EXPECT_NEAR(touch.GetAxis("JSVer"), c.ver, 1e-5f) << c.finger.x << "," << c.finger.y;
  }
  // What the HUD draws: the base at touch-down, the knob held on the rim.
  EXPECT_TRUE(touch.stick().active);
  EXPECT_EQ(touch.stick().base, Vec2(200, 300));
  // The last case moved 70 px left and 70 px down, a length of about 99. That is just inside the
  // radius of 100, so the knob sits exactly at the finger.
  EXPECT_NEAR(touch.stick().knob.x, 200 - 70, 1e-3f);
  EXPECT_NEAR(touch.stick().knob.y, 300 + 70, 1e-3f);

  Frame([&] { touch.OnTouchUp(7, {130, 370}); });
  EXPECT_EQ(touch.GetAxis("JSHor"), 0);
  EXPECT_EQ(touch.GetAxis("JSVer"), 0);
  EXPECT_FALSE(touch.stick().active);
  EXPECT_EQ(touch.stick().base, touch.stick().knob) << "idle stick rests centred";
}

TEST_F(TouchControlsTest, TouchPadReportsThisFramesTravelTimesScale) {
  Frame([&] { touch.OnTouchDown(1, {700, 250}); });
  EXPECT_EQ(touch.GetAxis("TPadHor"), 0) << "touching down is not a movement";
  // Two moves in one frame add up: from x 700 by way of 710 to 730, and from y 250 to 230.
  Frame([&] {
    touch.OnTouchMove(1, {710, 240});
    touch.OnTouchMove(1, {730, 230});
  });
  EXPECT_NEAR(touch.GetAxis("TPadHor"), 15, 1e-5f);  // 30 px * 0.5
  EXPECT_NEAR(touch.GetAxis("TPadVer"), 10, 1e-5f);  // 20 px up * 0.5
  Frame();
  EXPECT_EQ(touch.GetAxis("TPadHor"), 0) << "a resting finger reports no travel";
  EXPECT_EQ(touch.GetAxis("TPadVer"), 0);
  // Lifts 10 px to the left of where the finger last rested at x 730, so the lift's own position
  // adds -10 * 0.5.
  Frame([&] { touch.OnTouchUp(1, {720, 230}); });
  EXPECT_NEAR(touch.GetAxis("TPadHor"), -5, 1e-5f) << "travel up to the lift counts";
}

TEST_F(TouchControlsTest, FingersKeepWhatTheyTouchedAndZonesTakeOneFingerEach) {
  Frame([&] {
    touch.OnTouchDown(1, {100, 250});  // joystick
    touch.OnTouchDown(2, {800, 250});  // touch-pad
    touch.OnTouchDown(3, {120, 250});  // joystick already taken: ignored
    touch.OnTouchDown(4, {900, 250});  // pad already taken: ignored
  });
  // Fingers that found their zone taken are still tracked, though they drive nothing.
  EXPECT_EQ(touch.touchCount(), 4);
  // Each ignored finger moves far enough to show if it counted: finger 3 would pull the stick
  // left, and finger 4 would add 45 to the pad. Only finger 1, 600 px out and so clamped to 1, and
  // finger 2, with 10 px * 0.5, may be seen.
  Frame([&] {
    touch.OnTouchMove(1, {700, 250});  // the stick finger wanders onto the pad side
    touch.OnTouchMove(3, {0, 250});
    touch.OnTouchMove(4, {990, 250});
    touch.OnTouchMove(2, {810, 250});
  });
  EXPECT_NEAR(touch.GetAxis("JSHor"), 1, 1e-5f);
  EXPECT_NEAR(touch.GetAxis("TPadHor"), 5, 1e-5f);
}

TEST_F(TouchControlsTest, ButtonsCallBackAndReportEdges) {
  std::vector<std::string> calls;
  // Both buttons lie in the touch-pad zone, so the test also shows that a button claims a finger
  // before the zone beneath it does.
  touch.AddButton("Fire", {850, 350, 100, 100});
  touch.AddButton("Zoom", {850, 50, 100, 100});
  touch.OnPress("Fire", [&] { calls.push_back("fire on"); });
  touch.OnRelease("Fire", [&] { calls.push_back("fire off"); });
  touch.OnTap("Zoom", [&] { calls.push_back("zoom"); });

  Frame([&] { touch.OnTouchDown(5, {900, 400}); });
  EXPECT_TRUE(touch.GetButtonDown("Fire"));
  EXPECT_TRUE(touch.GetButton("Fire"));
  EXPECT_EQ(touch.GetAxis("TPadHor"), 0);
  // On the pad this move of 300 px to the left would read -150.
  Frame([&] { touch.OnTouchMove(5, {600, 200}); });  // off the button, still firing
  EXPECT_TRUE(touch.GetButton("Fire"));
  EXPECT_FALSE(touch.GetButtonDown("Fire"));
  EXPECT_EQ(touch.GetAxis("TPadHor"), 0) << "a button's finger does not look around";
  EXPECT_TRUE(touch.buttons()[0].pressed);
  Frame([&] { touch.OnTouchUp(5, {600, 200}); });
  EXPECT_TRUE(touch.GetButtonUp("Fire"));
  EXPECT_FALSE(touch.buttons()[0].pressed);

  // Down and up arrive within one frame, so the press edge shows in this frame and the release
  // edge is put off to the next.
  Frame([&] {
    touch.OnTouchDown(6, {900, 100});
    touch.OnTouchUp(6, {900, 100});
  });
  EXPECT_TRUE(touch.GetButtonDown("Zoom")) << "a quick tap still shows for a frame";
  Frame();
  EXPECT_TRUE(touch.GetButtonUp("Zoom"));

  EXPECT_EQ(calls, (std::vector<std::string>{"fire on", "fire off", "zoom"}));
}

TEST_F(TouchControlsTest, TwoFingersOnOneButtonPressOnce) {
  int presses = 0, releases = 0;
  touch.AddButton("Jump", {0, 0, 200, 200});
  touch.OnPress("Jump", [&] { ++presses; });
  touch.OnRelease("Jump", [&] { ++releases; });
  // No frame is run here, because the callbacks fire inside the touch calls. The first finger down
  // presses the button and only the last one up releases it.
  touch.OnTouchDown(1, {50, 50});
  touch.OnTouchDown(2, {60, 60});
  touch.OnTouchUp(1, {50, 50});
  EXPECT_EQ(releases, 0) << "still pressed by the other finger";
  touch.OnTouchUp(2, {60, 60});
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 1);
}

TEST_F(TouchControlsTest, DeactivatingOrRemovingAPressedButtonReleasesIt) {
  int releases = 0;
  touch.AddButton("Crouch", {0, 0, 100, 100});
  touch.OnRelease("Crouch", [&] { ++releases; });
  touch.OnTouchDown(1, {10, 10});
  // The release callback runs inside this call, while the finger is still down. Lifting that
  // finger afterwards must not release a second time.
  touch.SetButtonActive("Crouch", false);
  EXPECT_EQ(releases, 1);
  touch.OnTouchUp(1, {10, 10});
  EXPECT_EQ(releases, 1);
  // The button covers a corner of the joystick zone, so with the button inactive the same point
  // starts the stick.
  Frame([&] { touch.OnTouchDown(2, {10, 10}); });
  EXPECT_TRUE(touch.stick().active) << "an inactive button lets the touch through";
  touch.OnTouchUp(2, {10, 10});

  touch.SetButtonActive("Crouch", true);
  touch.OnTouchDown(3, {10, 10});
  // Finger 3 is still down, so removal has to run the release callback before the button is gone.
  EXPECT_TRUE(touch.RemoveButton("Crouch"));
  EXPECT_EQ(releases, 2);
  EXPECT_TRUE(touch.buttons().empty());
}

TEST_F(TouchControlsTest, ScriptedPressesRunTheCallbacks) {
  bool doFire = false, doZoom = false;
  touch.AddButton("Fire", {0, 0, 10, 10});
  touch.AddButton("Zoom", {20, 0, 10, 10});
  touch.OnPress("Fire", [&] { doFire = true; });
  touch.OnRelease("Fire", [&] { doFire = false; });
  touch.OnTap("Zoom", [&] { doZoom = !doZoom; });

  // Returns true for a known name and runs the callback at once; the press edge is seen only after
  // the next frame.
  EXPECT_TRUE(touch.Press("Fire"));
  EXPECT_TRUE(doFire);
  Frame();
  EXPECT_TRUE(touch.GetButtonDown("Fire"));
  EXPECT_TRUE(touch.Release("Fire"));
  EXPECT_FALSE(doFire);

  // Both taps come before any frame: the callback runs twice, yet the button shows a single press
  // edge followed by one release edge.
  EXPECT_TRUE(touch.Tap("Zoom"));
  EXPECT_TRUE(touch.Tap("Zoom"));
  EXPECT_FALSE(doZoom) << "two taps toggle back";
  Frame();
  EXPECT_TRUE(touch.GetButtonDown("Zoom"));
  Frame();
  EXPECT_TRUE(touch.GetButtonUp("Zoom"));

  // Three bad requests give two lines: the unknown axis is asked for twice but reported once.
  LogCapture log;
  EXPECT_FALSE(touch.Tap("Zom"));
  EXPECT_EQ(touch.GetAxis("JSHorizontal"), 0);
  EXPECT_EQ(touch.GetAxis("JSHorizontal"), 0);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Input: unknown touch button \"Zom\"",
                                                 "Input: unknown touch axis \"JSHorizontal\""}));
}

TEST_F(TouchControlsTest, ZonesFollowTheScreenSize) {
  touch.SetScreenSize({2000, 1000});
  // On the fixture's screen of 1000 px this point would lie in the touch-pad zone, so a stick
  // reading proves that the zones moved.
  Frame([&] { touch.OnTouchDown(1, {900, 500}); });  // left half of the larger screen
  Frame([&] { touch.OnTouchMove(1, {950, 500}); });
  EXPECT_NEAR(touch.GetAxis("JSHor"), 0.5f, 1e-5f);
  // The radius is in pixels and does not grow with the screen, which is why 50 px still reads 0.5.
  EXPECT_EQ(touch.stick().radius, 100);
}

TEST(TouchThroughInput, MouseDrivesTheControlsOnlyOnATouchPlatform) {
  InputSystem input;
  input.SetScreenSize({1000, 500});
  TouchSettings settings;
  settings.joystickRadius = 100;
  input.touch().SetSettings(settings);
  auto frame = [&](auto events) {
    input.BeginFrame();
    events();
    input.Update(0.016f);
  };
  // If the mouse counted as a finger here, this drag of 50 px would read 0.5.
  frame([&] {
    input.OnMouseButton(MouseButton::Left, true, {200, 300});
    input.OnMouseMotion({50, 0}, {250, 300});
  });
  EXPECT_EQ(input.GetAxis("JSHor"), 0) << "desktop: the mouse is a mouse";
  // Lets the button go before the platform changes, so the touch part starts with nothing held.
  frame([&] { input.OnMouseButton(MouseButton::Left, false, {250, 300}); });

  PlatformScope touchPlatform(Platform::Android);
  frame([&] { input.OnMouseButton(MouseButton::Left, true, {200, 300}); });
  frame([&] { input.OnMouseMotion({50, 0}, {250, 300}); });
  EXPECT_NEAR(input.GetAxis("JSHor"), 0.5f, 1e-5f);
  frame([&] { input.OnMouseButton(MouseButton::Left, false, {250, 300}); });
  EXPECT_EQ(input.GetAxis("JSHor"), 0);
  EXPECT_EQ(input.touch().touchCount(), 0);
}

// The fallback works one way: a query on the touch controls also sees the named input, but a query
// on the input system does not see the on-screen button.
TEST(TouchThroughInput, ButtonQueryFallsBackToNamedInputs) {
  InputSystem input;
  InputConfigResult r = ParseInputConfig("button \"Toggle Camera\" = key:tab\n", "t.cfg");
  input.SetConfig(r.config);
  TouchControls& touch = input.touch();
  touch.AddButton("Toggle Camera", {0, 0, 50, 50});
  touch.AddButton("Fire", {100, 0, 50, 50});

  auto frame = [&](auto events) {
    input.BeginFrame();
    events();
    input.Update(0.016f);
  };
  frame([&] { input.OnKey("tab", true); });
  EXPECT_TRUE(touch.GetButtonDown("Toggle Camera")) << "the key counts for the package's query";
  frame([&] { input.OnKey("tab", false); });
  // The key was let go in the frame before, so only the finger can account for this press.
  frame([&] { input.OnTouchDown(1, {10, 10}); });
  EXPECT_TRUE(touch.GetButtonDown("Toggle Camera")) << "and so does the finger";
  EXPECT_FALSE(input.GetButton("Toggle Camera")) << "on-screen buttons do not press named inputs";
  EXPECT_FALSE(touch.GetButtonDown("Fire"));

  // A name that is neither an on-screen button nor a configured input is reported, and the query
  // answers false.
  LogCapture log;
  EXPECT_FALSE(touch.GetButtonDown("Nothing"));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Input: unknown button \"Nothing\""}));
}
