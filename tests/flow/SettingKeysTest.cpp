// The second settings page's saved keys: an absent key reads its default
// quietly, a damaged one reads the default and is reported once naming the
// key; saved bindings are laid over the shipped file, their damaged parts
// skipped with a message naming "Bindings".
#include <gtest/gtest.h>

#include <string>

#include "contracts/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "flow/Bindings.h"
#include "flow/SettingRows.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(SettingKeys, DamagedValuesReadAsTheDefaultAndAreReportedOnceByName) {
  struct Case {
    const char* row;
    void (*store)(engine::PrefStore&);  // null: the key is absent
    const char* read;
    bool reported;
  };
  const Case cases[] = {
      {"FieldOfView", nullptr, "70", false},
      {"FieldOfView", [](engine::PrefStore& p) { p.SetFloat("FieldOfView", 95); }, "95", false},
      {"FieldOfView", [](engine::PrefStore& p) { p.SetFloat("FieldOfView", 170); }, "70", true},
      {"FieldOfView", [](engine::PrefStore& p) { p.SetString("FieldOfView", "wide"); }, "70", true},
      {"PadDeadZone", [](engine::PrefStore& p) { p.SetFloat("PadDeadZone", -0.1f); }, "0.2", true},
      {"AimMode", nullptr, "Both", false},
      {"AimMode", [](engine::PrefStore& p) { p.SetString("AimMode", "Toggle"); }, "Toggle", false},
      {"AimMode", [](engine::PrefStore& p) { p.SetString("AimMode", "Sideways"); }, "Both", true},
      {"CrouchMode", [](engine::PrefStore& p) { p.SetInt("CrouchMode", 1); }, "Toggle", true},
      {"FrameCap", [](engine::PrefStore& p) { p.SetString("FrameCap", "144"); }, "60", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    engine::Engine engine{engine::Engine::Options{}};
    if (c.store) c.store(engine.prefs());
    testsupport::LogCapture log(engine::LogLevel::Warning);
    const SettingRow* row = FindSettingRow(c.row);
    ASSERT_NE(row, nullptr);
    // Read as every frame would: one report at most.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row->Value(), c.read);
    EXPECT_EQ(log.Count(std::string("\"") + c.row + "\""), c.reported ? 1 : 0);
    EXPECT_EQ(log.lines.size(), c.reported ? 1u : 0u);
  }
}

TEST(SettingKeys, TheConsoleFormsSetOnlyWhatTheRowTakes) {
  engine::Engine engine{engine::Engine::Options{}};
  const SettingRow* fov = FindSettingRow("fieldofview");
  ASSERT_NE(fov, nullptr);
  std::string error;
  EXPECT_TRUE(fov->Set("88", &error));
  EXPECT_EQ(fov->Text(), "88");
  EXPECT_FALSE(fov->Set("101", &error));
  EXPECT_NE(error.find("60 to 100"), std::string::npos) << error;
  EXPECT_FALSE(fov->Set("nan", &error));
  EXPECT_EQ(fov->Value(), "88");
  const SettingRow* sprint = FindSettingRow("SprintMode");
  EXPECT_TRUE(sprint->Set("toggle", &error));
  EXPECT_EQ(sprint->Value(), "Toggle");
  sprint->Step();
  EXPECT_EQ(sprint->Value(), "Both");
  EXPECT_EQ(sprint->Text(), "TAP OR HOLD");
  sprint->Step();
  EXPECT_EQ(sprint->Value(), "Hold");
  EXPECT_FALSE(sprint->Set("sometimes", &error));
  EXPECT_EQ(FindSettingRow("Volume"), nullptr);
}

TEST(SettingKeys, SavedBindingsLayOverTheFileAndTheirDamageIsSkippedByName) {
  engine::Engine engine{engine::Engine::Options{}};
  engine::InputSystem input;
  input.SetConfig(engine::ParseInputConfig("button \"Fire\" = mouse:left\nbutton \"Jump\" = key:space, pad:a\n"
                                           "button \"UI Submit\" = key:return\n",
                                           "shipped")
                      .config);
  engine.prefs().SetString("Bindings",
                           "button \"Fire\" = key:k\n"
                           "button \"Jump\" = key:nosuchkey\n"  // damaged: the line is skipped
                           "button \"Dance\" = key:d\n"         // no such action
                           "button \"UI Submit\" = key:x\n");   // the panels' keys are fixed
  testsupport::LogCapture log(engine::LogLevel::Warning);
  Bindings::LoadSaved(input);
  EXPECT_EQ(Bindings::Shown(input, "Fire"), "K");
  EXPECT_EQ(Bindings::Shown(input, "Jump"), "SPACE / PAD A");
  EXPECT_EQ(Bindings::Shown(input, "UI Submit"), "ENTER");
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.Count("saved \"Bindings\""), 3);
  // Another kind of value is no bindings at all.
  engine.prefs().SetInt("Bindings", 4);
  input.ResetBindings();
  Bindings::LoadSaved(input);
  EXPECT_EQ(Bindings::Shown(input, "Fire"), "MOUSE LEFT");
  EXPECT_EQ(log.Count("not text"), 1);
}

}  // namespace
