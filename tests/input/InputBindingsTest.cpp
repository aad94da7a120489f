// The player's bindings over the shipped file: rebinding swaps instead of
// doubling, within the actions that must stay unique; the overlay's text
// form reads back to the same bindings; the input system answers with the
// new controls and reports the control pressed for "press the new key".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"

using namespace engine;

namespace {

constexpr const char* kBase = R"(
button "Fire" = mouse:left
button "Fire Mode" = key:b
button "Forward" = key:w, key:up
button "Jump" = key:space, pad:a
button "Crouch" = key:c, pad:b
button "UI Up" = key:up, pad:dpup
)";
const std::vector<std::string> kPeers = {"Fire", "Fire Mode", "Forward", "Jump", "Crouch"};

InputConfig Base() { return ParseInputConfig(kBase, "base").config; }

Binding B(const char* text) { return *ParseBinding(text); }

std::string Names(const InputConfig& c, const char* button) {
  const ButtonConfig* b = c.FindButton(button);
  if (!b) return "(no button)";
  std::string out;
  for (const Binding& x : b->bindings) out += (out.empty() ? "" : ", ") + BindingName(x);
  return out.empty() ? "none" : out;
}

TEST(InputBindings, RebindingSwapsWithinThePeersAndSaysWhat) {
  struct Case {
    const char* action;
    const char* binding;
    const char* actionAfter;
    const char* other;
    const char* otherAfter;
    const char* message;
  };
  const Case cases[] = {
      // A free key replaces the first key-or-mouse binding.
      {"Fire", "key:k", "key:k", "Fire Mode", "key:b", "FIRE now uses K"},
      // A key in use moves; its old owner gets the replaced key.
      {"Crouch", "key:space", "key:space, pad:b", "Jump", "key:c, pad:a",
       "SPACE moved from JUMP to CROUCH; JUMP now uses C"},
      // Pad buttons swap in the pad slot and leave the keys alone.
      {"Jump", "pad:b", "key:space, pad:b", "Crouch", "key:c, pad:a",
       "PAD B moved from CROUCH to JUMP; CROUCH now uses PAD A"},
      // Nothing of that kind to hand back: the old owner just loses it.
      {"Fire Mode", "pad:a", "key:b, pad:a", "Jump", "key:space",
       "PAD A moved from JUMP to FIRE MODE; JUMP has no other key for it"},
      // A control a non-peer (a panel key) shares is not taken from it.
      {"Jump", "key:up", "key:up, pad:a", "UI Up", "key:up, pad:dpup",
       "UP moved from FORWARD to JUMP; FORWARD now uses SPACE"},
      {"Jump", "key:space", "key:space, pad:a", "Crouch", "key:c, pad:b", "JUMP already uses SPACE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " <- " + c.binding);
    InputConfig config = Base();
    const RebindResult r = RebindButton(config, c.action, B(c.binding), kPeers);
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(Names(config, c.action), c.actionAfter);
    EXPECT_EQ(Names(config, c.other), c.otherAfter);
    EXPECT_EQ(r.message, c.message);
    // Never doubled among the peers.
    int owners = 0;
    for (const std::string& p : kPeers)
      for (const Binding& b : config.FindButton(p)->bindings) owners += b == B(c.binding);
    EXPECT_EQ(owners, 1);
  }
  EXPECT_EQ(Names(Base(), "Forward"), "key:w, key:up");
}

TEST(InputBindings, RefusesWhatCannotBeAButton) {
  InputConfig config = Base();
  EXPECT_FALSE(RebindButton(config, "Fire", B("mouse:x"), kPeers).error.empty());
  EXPECT_FALSE(RebindButton(config, "Sing", B("key:k"), kPeers).error.empty());
  EXPECT_EQ(Names(config, "Fire"), "mouse:left");
}

TEST(InputBindings, TheOverlayTextReadsBackToTheSameBindings) {
  const InputConfig base = Base();
  InputConfig config = base;
  RebindButton(config, "Crouch", B("key:space"), kPeers);
  RebindButton(config, "Fire Mode", B("pad:a"), kPeers);
  // An action left with nothing at all is written as "none".
  config.buttons[1].bindings.clear();
  const InputConfig overlay = Difference(config, base);
  ASSERT_EQ(overlay.buttons.size(), 3u);  // Fire Mode, Jump, Crouch; the rest as shipped
  const std::string text = ButtonLines(overlay);
  EXPECT_NE(text.find("button \"Fire Mode\" = none\n"), std::string::npos) << text;
  const InputConfigResult read = ParseInputConfig(text, "saved");
  EXPECT_TRUE(read.errors.empty()) << read.errors.front();
  const InputConfig again = LayOver(base, read.config);
  for (const ButtonConfig& b : config.buttons) EXPECT_EQ(Names(again, b.name.c_str()), Names(config, b.name.c_str()));
}

TEST(InputBindings, AnOverlayNamingAnUnknownButtonIsSkippedAndSaid) {
  const InputConfig overlay = ParseInputConfig("button \"Dance\" = key:k\nbutton \"Jump\" = key:j\n", "saved").config;
  std::vector<std::string> errors;
  const InputConfig out = LayOver(Base(), overlay, &errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"Dance\""), std::string::npos);
  EXPECT_EQ(Names(out, "Jump"), "key:j");
  EXPECT_EQ(out.FindButton("Dance"), nullptr);
}

TEST(InputBindings, TheSystemAnswersWithTheNewControlsUntilReset) {
  InputSystem input;
  input.SetConfig(Base());
  const auto frame = [&](auto&& events) {
    input.BeginFrame();
    events();
    input.Update(0.016f);
  };
  ASSERT_TRUE(input.Rebind("Fire", B("key:k"), kPeers).changed);
  frame([&] { input.OnMouseButton(MouseButton::Left, true, {0, 0}); });
  EXPECT_FALSE(input.GetButton("Fire"));
  frame([&] { input.OnMouseButton(MouseButton::Left, false, {0, 0}); input.OnKey("k", true); });
  EXPECT_TRUE(input.GetButtonDown("Fire"));
  EXPECT_EQ(input.overlay().buttons.size(), 1u);
  // A key held across a rebind is no new press of what it drove.
  input.Rebind("Jump", B("key:j"), kPeers);
  frame([] {});
  EXPECT_TRUE(input.GetButton("Fire"));
  EXPECT_FALSE(input.GetButtonDown("Fire"));
  input.ResetBindings();
  EXPECT_TRUE(input.overlay().buttons.empty());
  frame([&] { input.OnKey("k", false); input.OnMouseButton(MouseButton::Left, true, {0, 0}); });
  EXPECT_TRUE(input.GetButton("Fire"));
}

TEST(InputBindings, PressedControlIsTheFirstNewPressOfAnyDevice) {
  InputSystem input;
  input.SetConfig(Base());
  const auto frame = [&](auto&& events) {
    input.BeginFrame();
    events();
    input.Update(0.016f);
  };
  frame([] {});
  EXPECT_FALSE(input.pressedControl());
  frame([&] { input.OnKey("q", true); });
  EXPECT_EQ(input.pressedControl(), B("key:q"));
  frame([] {});  // still held: no new press
  EXPECT_FALSE(input.pressedControl());
  frame([&] { input.OnMouseButton(MouseButton::Right, true, {0, 0}); });
  EXPECT_EQ(input.pressedControl(), B("mouse:right"));
  input.OnPadConnected(3);
  frame([&] { input.OnPadButton(3, PadButton::Y, true); });
  EXPECT_EQ(input.pressedControl(), B("pad:y"));
  // Pressed and let go within one frame still counts for that frame.
  frame([&] { input.OnKey("e", true); input.OnKey("e", false); });
  EXPECT_EQ(input.pressedControl(), B("key:e"));
  // Blocked game input does not hide it: the bindings page is a panel.
  input.SetGameInputBlocked(true);
  frame([&] { input.OnKey("z", true); });
  EXPECT_EQ(input.pressedControl(), B("key:z"));
}

}  // namespace
