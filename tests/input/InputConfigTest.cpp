/*
 * Turns binding text into configurations and compares the result, or the reported error, with what
 * is expected. The good-input tests read the returned config through FindButton and FindAxis; the
 * bad-input test puts one faulty line between two sound ones and checks both the returned error
 * and its logged copy. LogCapture gathers output in `lines`, so it has to exist before the call
 * whose log lines are counted. Two tests go through a path on disk instead of a string: one that
 * is absent, and the shipped input.cfg under LONGSHOT_CONTENT_DIR.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"

#include "InputTestSupport.h"

using namespace engine;

namespace {

using inputtest::LogCapture;

// The name must be one ParseBinding accepts, since the optional is dereferenced without a check.
Binding Key(std::string_view name) { return *ParseBinding("key:" + std::string(name)); }

}  // namespace

TEST(InputConfig, ParsesButtonsAndAxes) {
  // The uneven spaces around commas and '=' belong to the test, as does the second Fire line. A
  // '#' starts a comment outside quotes but is part of the name inside them, as in "Weird # name".
  InputConfigResult r = ParseInputConfig(R"(
# a comment line
button "Fire" = mouse:left, key:lctrl ,pad:rightshoulder   # trailing comment
button "Fire" = pad:righttrigger
axis "Horizontal" positive=key:d, key:right negative=key:a gravity=2.5 sensitivity=4 deadzone=0.01 snap
axis "Mouse Y" source=mouse:y sensitivity=0.1 invert
axis "Xbox R Trigger" source = pad:righttrigger
button "Weird # name" = key:backquote
)", "test.cfg");
  // The streamed message is evaluated just when the expectation fails, so front() is reached with
  // an error to show and not on an empty vector.
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();

  const ButtonConfig* fire = r.config.FindButton("Fire");
  ASSERT_NE(fire, nullptr);
  // Bindings keep the order of the text, so the repeated line's trigger comes last. The shoulder
  // is a PadButton and the trigger a PadAxis, though both are written with pad:.
  std::vector<Binding> expected = {{InputSource::MouseButton, uint16_t(MouseButton::Left)},
                                   Key("lctrl"),
                                   {InputSource::PadButton, uint16_t(PadButton::RightShoulder)},
                                   {InputSource::PadAxis, uint16_t(PadAxis::RightTrigger)}};
  EXPECT_EQ(fire->bindings, expected) << "a repeated button name adds bindings";
  ASSERT_NE(r.config.FindButton("Weird # name"), nullptr);

  const AxisConfig* h = r.config.FindAxis("Horizontal");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->positive, (std::vector<Binding>{Key("d"), Key("right")}));
  EXPECT_EQ(h->negative, (std::vector<Binding>{Key("a")}));
  EXPECT_FLOAT_EQ(h->gravity, 2.5f);
  EXPECT_FLOAT_EQ(h->sensitivity, 4);
  EXPECT_FLOAT_EQ(h->deadzone, 0.01f);
  EXPECT_TRUE(h->snap);
  EXPECT_FALSE(h->invert);

  const AxisConfig* my = r.config.FindAxis("Mouse Y");
  ASSERT_NE(my, nullptr);
  EXPECT_TRUE(my->IsDeviceDriven());
  EXPECT_TRUE(my->invert);
  EXPECT_FLOAT_EQ(my->sensitivity, 0.1f);

  const AxisConfig* trigger = r.config.FindAxis("Xbox R Trigger");
  ASSERT_NE(trigger, nullptr);
  EXPECT_FLOAT_EQ(trigger->sensitivity, 1) << "device axes are not scaled unless asked";
}

TEST(InputConfig, BadLinesAreReportedWithFileAndLineAndSkipped) {
  struct Case {
    const char* line;
    const char* mustMention;
  };
  // A row holds a single fault, because exactly one error is expected from it. 1e39 is above the
  // largest float, about 3.4e38, so it is refused as inf and nan are.
  const Case cases[] = {
      {R"(button "Fire" = key:ctrl)", "unknown key name \"ctrl\""},
      {R"(button "Fire" = key:a, joy:3)", "unknown device \"joy\""},
      {R"(button "Fire" = mouse:wheelie)", "unknown mouse control \"wheelie\""},
      {R"(button "Fire" = pad:triangle)", "unknown game pad control \"triangle\""},
      {R"(button "Fire" = space)", "needs a device"},
      {R"(button "Fire" = mouse:x)", "mouse axis"},
      {R"(button "Fire" key:a)", "expected '='"},
      {R"(button "Fire" =)", "no bindings"},
      {R"(button "Fire" = key:a,,key:b)", "empty binding"},
      {R"(button Fire = key:a)", "quoted name"},
      {R"(button "Fire = key:a)", "closing quote"},
      {R"(buton "Fire" = key:a)", "unknown statement \"buton\""},
      {R"(axis "H" positive=key:d gravty=3)", "unknown axis setting \"gravty\""},
      {R"(axis "H" positive=key:d wobble)", "unknown axis setting \"wobble\""},
      {R"(axis "H" positive=key:d gravity=fast)", "not a number"},
      {R"(axis "H" positive=key:d sensitivity=nan)", "not a number"},
      {R"(axis "H" positive=key:d gravity=inf)", "not a number"},
      {R"(axis "H" positive=key:d deadzone=1e39)", "not a number"},
      {R"(axis "H" positive=key:d sensitivity=-1)", "must not be negative"},
      {R"(axis "H" gravity=3)", "needs positive=/negative= or source="},
      {R"(axis "H" positive=key:d source=mouse:x)", "mixes source="},
      {R"(axis "H" source=key:d)", "is a button"},
      {R"(axis "H" positive=mouse:x)", "is a mouse axis"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::string text = std::string("button \"Jump\" = key:space\n\n") + c.line + "\nbutton \"Crouch\" = key:c\n";
    InputConfigResult r = ParseInputConfig(text, "content/input/bad.cfg");
    ASSERT_EQ(r.errors.size(), 1u) << c.line;
    const std::string& e = r.errors[0];
    // rfind with position 0 can match at the start alone, which makes this a prefix test.
    EXPECT_EQ(e.rfind("content/input/bad.cfg:3: ", 0), 0u) << e;
    EXPECT_NE(e.find(c.mustMention), std::string::npos) << e;
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(e), std::string::npos) << "the error is logged as it is returned";
    // The whole bad line is dropped; its neighbours load.
    EXPECT_NE(r.config.FindButton("Jump"), nullptr);
    EXPECT_NE(r.config.FindButton("Crouch"), nullptr);
    // The row with key:a, joy:3 shows what this guards: key:a is sound by itself, yet Fire must
    // not load with half of its bindings.
    EXPECT_EQ(r.config.FindButton("Fire"), nullptr) << c.line;
    EXPECT_EQ(r.config.FindAxis("H"), nullptr) << c.line;
  }
}

TEST(InputConfig, MissingFileLeavesNothingBoundAndSaysWhich) {
  LogCapture log;
  InputSystem input;
  EXPECT_FALSE(input.LoadConfig("/nonexistent/input.cfg"));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("/nonexistent/input.cfg"), std::string::npos);
  input.Update(0.016f);
  // Asked after the log count, because a query for a name that is not configured can log a line of
  // its own.
  EXPECT_FALSE(input.GetButton("Fire"));
}

TEST(InputConfig, ShippedBindingsCoverEveryNameTheGameReads) {
  InputConfigResult r = LoadInputConfig(std::string(LONGSHOT_CONTENT_DIR) + "/input/input.cfg");
  ASSERT_TRUE(r.fileRead);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();

  // The list is kept by hand: a button the game starts to read is checked here once its name is
  // added.
  std::vector<std::string> buttons = {
      "Fire", "Reload", "Fire Mode", "Jump", "Crouch", "Prone", "Sprint", "Zoom", "Lean Left",
      "Lean Right", "Use", "Toggle Camera", "Throw Grenade", "Toggle Deadzone Aiming",
      "Melee Attack", "Toggle Flashlight", "Holster Weapon", "Drop Weapon", "Bullet Time", "Help",
      "Main Menu", "Pause", "Select Next Weapon", "Select Previous Weapon", "Select Next Grenade",
      "Left", "Right", "Forward", "Back", "Console", "Fullscreen"};
  for (int i = 0; i <= 9; ++i) buttons.push_back("Select Weapon " + std::to_string(i));
  for (const std::string& name : buttons) {
    const ButtonConfig* b = r.config.FindButton(name);
    EXPECT_TRUE(b && !b->bindings.empty()) << name;
  }
  for (const char* name : {"Mouse X", "Mouse Y", "Mouse Scroll Wheel", "Joystick Move X", "Joystick Move Y",
                           "Joystick Look X", "Joystick Look Y", "Xbox R Trigger", "Xbox L Trigger",
                           "Xbox Dpad X", "Xbox Dpad Y"}) {
    EXPECT_NE(r.config.FindAxis(name), nullptr) << name;
  }
  EXPECT_EQ(r.config.FindButton("Console")->bindings.front(), Key("backquote"));
  EXPECT_EQ(r.config.FindButton("Fullscreen")->bindings.front(), Key("f11"));
}

TEST(InputConfig, BindingNamesRoundTrip) {
  for (const char* text : {"key:a", "key:0", "key:lctrl", "key:backquote", "key:kp_enter", "key:f11",
                           "mouse:left", "mouse:x2", "mouse:wheel", "pad:a", "pad:dpleft",
                           "pad:lefty", "pad:righttrigger"}) {
    // Parsing and naming are tested as inverses: a name that parsed to another control's code
    // would come back as different text.
    std::optional<Binding> b = ParseBinding(text);
    ASSERT_TRUE(b) << text;
    EXPECT_EQ(BindingName(*b), text);
  }
  // Names are the lower-case SDL keycode suffixes, not SDL's display names.
  EXPECT_FALSE(ParseBinding("key:Left Ctrl"));
  EXPECT_FALSE(ParseBinding("key:A"));
}
