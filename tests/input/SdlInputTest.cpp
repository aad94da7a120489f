// Feeds hand-made SDL events through the backend; no window or SDL_Init is
// needed for the translation itself.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"

using namespace engine;

namespace {

// Builds an InputSystem with an SdlInput in front of it, so a test can feed a raw SDL event and
// read the result by configured name. Dead zones are 0 to let small values through unchanged.
class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputConfigResult r = ParseInputConfig(R"(
button "Console" = key:backquote
button "Crouch" = key:lctrl
button "Zoom" = mouse:right
button "Jump" = pad:a
axis "Mouse X" source=mouse:x deadzone=0
axis "Wheel" source=mouse:wheel deadzone=0
axis "Look Y" source=pad:righty deadzone=0
axis "Trigger" source=pad:lefttrigger deadzone=0
)", "sdl.cfg");
    input.SetConfig(r.config);
    input.SetScreenSize({800, 600});
    // Opens the first frame, so a test can feed events and call Update straight away. The screen
    // size is needed to turn finger positions, which SDL gives as fractions, into pixels.
    input.BeginFrame();
  }

  // `handled` keeps the answer for the latest event alone, so check it before feeding another.
  void Feed(SDL_Event e) { handled = sdl.HandleEvent(&e); }
  static SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
  }

  InputSystem input;
  // Constructed from input, so it must stay declared after it.
  SdlInput sdl{input};
  bool handled = false;
};

}  // namespace

TEST_F(SdlInputTest, KeysMapOntoConfigurationNames) {
  Feed(Key(SDL_KEYDOWN, SDLK_BACKQUOTE));
  EXPECT_TRUE(handled);
  Feed(Key(SDL_KEYDOWN, SDLK_LCTRL));
  Feed(Key(SDL_KEYDOWN, SDLK_F11));
  input.Update(0.016f);
  EXPECT_TRUE(input.GetButtonDown("Console"));
  EXPECT_TRUE(input.GetButton("Crouch"));
  EXPECT_TRUE(input.GetKey("f11"));

  // A held key's auto-repeat is not a new press.
  input.BeginFrame();
  Feed(Key(SDL_KEYUP, SDLK_BACKQUOTE));
  // The last argument marks this key-down as auto-repeat.
  Feed(Key(SDL_KEYDOWN, SDLK_LCTRL, 1));
  input.Update(0.016f);
  EXPECT_TRUE(input.GetButtonUp("Console"));
  EXPECT_TRUE(input.GetButton("Crouch"));
  EXPECT_FALSE(input.GetButtonDown("Crouch"));
}

TEST_F(SdlInputTest, MouseButtonsMotionAndWheel) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  Feed(e);
  e = {};
  e.type = SDL_MOUSEMOTION;
  // The relative motion drives the axis, while x and y set the pointer position.
  e.motion.xrel = 12;
  e.motion.x = 40;
  e.motion.y = 30;
  Feed(e);
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = 1;
  // With a flipped wheel SDL reports the opposite sign, so the backend has to negate: 1 becomes
  // -1.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Feed(e);
  input.Update(0.016f);
  EXPECT_TRUE(input.GetButton("Zoom"));
  EXPECT_EQ(input.GetAxis("Mouse X"), 12);
  EXPECT_EQ(input.mousePosition(), Vec2(40, 30));
  EXPECT_EQ(input.GetAxis("Wheel"), -1) << "a flipped wheel reports the user's direction";
}

TEST_F(SdlInputTest, MouseEchoOfATouchIsIgnored) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  // SDL also sends mouse events for a touch, marked with this id. The finger arrives as its own
  // event, so using both would count it twice. The echo is still reported as handled.
  e.motion.which = SDL_TOUCH_MOUSEID;
  e.motion.xrel = 30;
  Feed(e);
  EXPECT_TRUE(handled);
  input.Update(0.016f);
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
}

TEST_F(SdlInputTest, ControllerButtonsAndAxesAreNormalised) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  // No device-added event comes first: a pad has to work from its first button or axis event.
  e.cbutton.which = 4;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  Feed(e);
  struct Case {
    Uint8 axis;
    Sint16 value;
    const char* name;
    float expected;
  };
  // Sint16 runs from -32768 to 32767, yet both ends must come out as -1 and 1. The tolerance
  // leaves room for 16384 / 32767, which is slightly over 0.5.
  for (Case c : {Case{SDL_CONTROLLER_AXIS_RIGHTY, -32768, "Look Y", -1}, Case{SDL_CONTROLLER_AXIS_RIGHTY, 32767, "Look Y", 1},
                 Case{SDL_CONTROLLER_AXIS_RIGHTY, 0, "Look Y", 0}, Case{SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, "Trigger", 1},
                 Case{SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384, "Trigger", 0.5f}}) {
    e = {};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 4;
    e.caxis.axis = c.axis;
    e.caxis.value = c.value;
    Feed(e);
    input.Update(0.016f);
    EXPECT_NEAR(input.GetAxisRaw(c.name), c.expected, 1e-4f) << c.name << " " << c.value;
  }
  EXPECT_TRUE(input.GetButton("Jump"));
}

TEST_F(SdlInputTest, FingersBecomeTouchesInWindowPixels) {
  TouchSettings s;
  s.joystickRadius = 80;
  input.touch().SetSettings(s);
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 9;
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.5f;  // (200, 300) of 800x600
  Feed(e);
  // The ids are left as they were, so this moves the same finger. 0.3 * 800 = 240 is 40 px from
  // the start at 200, half the radius of 80, hence 0.5.
  e.type = SDL_FINGERMOTION;
  e.tfinger.x = 0.3f;  // 40 px right
  Feed(e);
  input.Update(0.016f);
  EXPECT_NEAR(input.GetAxis("JSHor"), 0.5f, 1e-4f);

  // Fingers SDL invents from the mouse are dropped.
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = SDL_MOUSE_TOUCHID;
  e.tfinger.fingerId = 10;
  Feed(e);
  EXPECT_EQ(input.touch().touchCount(), 1);
}

TEST_F(SdlInputTest, WindowEventsResizeAndReleaseButAreLeftToTheApp) {
  Feed(Key(SDL_KEYDOWN, SDLK_LCTRL));
  // Crouch must be seen held in one frame before the focus is lost, or there would be no release
  // edge to find in the next.
  input.Update(0.016f);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 1024;
  e.window.data2 = 768;
  Feed(e);
  // The resize is acted on but reported as not handled, so the app can still respond to it.
  EXPECT_FALSE(handled);
  EXPECT_EQ(input.touch().screenSize(), Vec2(1024, 768));
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Feed(e);
  input.BeginFrame();
  input.Update(0.016f);
  EXPECT_TRUE(input.GetButtonUp("Crouch"));

  e = {};
  e.type = SDL_QUIT;
  Feed(e);
  EXPECT_FALSE(handled);
}
