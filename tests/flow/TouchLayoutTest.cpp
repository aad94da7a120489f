// The mission's on-screen controls at the sizes phones and windows come in:
// no control covers a HUD read-out or another control, each stays big
// enough for a finger, and the labels stay readable.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MissionWorld.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Platform.h"
#include "engine/input/TouchControls.h"
#include "engine/render/Screen.h"
#include "engine/ui/UILayout.h"
#include "flow/AccessOptions.h"

namespace {

using engine::UIRect;

// Touching edges do not count as overlap, so controls may sit flush against a read-out.
bool Overlap(const UIRect& a, const UIRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// For failure messages only. Fractions are cut off, so an overlap of less than one unit can look
// like a clean edge in the text.
std::string Str(const UIRect& r) {
  return "[" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + "x" +
         std::to_string(int(r.height)) + "]";
}

struct Size {
  const char* what;
  float w, h;
};

class TouchLayoutAtSizes : public ::testing::TestWithParam<Size> {
 protected:
  void SetUp() override { engine::SetPlatform(engine::Platform::Android); }
  void TearDown() override {
    engine::SetPlatform(engine::Platform::EditorWindows);
    engine::SetScreenSize({1280, 720});
  }
  void CheckLayout(float hudScale);
};

// At each HUD scale the player may choose, the read-outs grow and the
// controls make room.
TEST_P(TouchLayoutAtSizes, ControlsKeepClearOfTheReadOutsAndEachOther) {
  // CheckLayout builds a new world each time, so no scale inherits the layout of the one before. A
  // fatal assertion leaves only that call, and the remaining scales still run.
  for (float hudScale : {1.0f, 0.75f, 1.5f}) {
    SCOPED_TRACE("HUD scale " + std::to_string(hudScale));
    CheckLayout(hudScale);
  }
}

// The screen size, the input service and the HUD scale are all set before Load, because the
// components' Start runs inside it. Moving one of them below Load would test a change at run time
// instead of a fresh start.
void TouchLayoutAtSizes::CheckLayout(float hudScale) {
  const Size size = GetParam();
  const engine::Vec2 screen{size.w, size.h};
  engine::SetScreenSize(screen);
  flowtest::MissionWorld world;
  engine::InputSystem input;
  input.SetScreenSize(screen);
  world.engine->SetService<engine::InputSystem>(&input);
  AccessOptions::SetHudScale(hudScale);
  ASSERT_TRUE(world.Load(1));
  world.Frames(2);
  // Steps the input system with no time passing before the stick's base and radius are read
  // further down.
  input.Update(0);

  std::vector<engine::UIElement> elements;
  engine::UILayout::LayoutScene(*world.engine->activeScene(), screen, elements);
  std::map<std::string, UIRect> rects;
  std::map<std::string, float> textPixels;
  for (const auto& e : elements) {
    rects[e.node->Path()] = e.rect;
    // The size on the screen is the font size times the element's scale: size 20 at a scale of
    // 0.75 would be 15, just over the limit of 14 used below.
    if (e.text) textPixels[e.node->Path()] = float(e.text->fontSize) * e.unitScale;
  }
  std::vector<std::pair<std::string, UIRect>> readOuts, controls;
  for (const char* r : {"Time", "Health", "HealthImage", "Targets", "Level", "Bullets", "Pause", "Captions"}) {
    // Checked first because operator[] on a map adds an empty rect for a missing name instead of
    // failing.
    ASSERT_TRUE(rects.count(std::string("/HUD/") + r)) << r;
    readOuts.push_back({r, rects["/HUD/" + std::string(r)]});
    const UIRect ro = readOuts.back().second;
    EXPECT_TRUE(ro.x >= 0 && ro.y >= 0 && ro.x + ro.width <= size.w && ro.y + ro.height <= size.h)
        << r << " " << Str(ro) << " lies on the screen";
  }
  for (const char* c : {"Fire", "Zoom", "Weapon", "Jump", "Crouch", "Sprint"}) {
    const std::string path = std::string("/HUD/Controls/") + c;
    ASSERT_TRUE(rects.count(path)) << c << " is shown on a touch screen";
    const UIRect b = rects[path];
    // The lower limit is fixed, since fingers do not shrink with the screen, while the upper one
    // follows the height: at 800x480 a button must be between 56 and 120 high.
    EXPECT_GE(std::min(b.width, b.height), 56.0f) << c << " is big enough for a finger";
    EXPECT_LE(b.height, size.h * 0.25f) << c << " is not a giant";
    controls.push_back({c, b});
    ASSERT_TRUE(rects.count(path + "/Label"));
    // The label goes in as a control of its own, right after its button, so it too must stay on
    // the screen and clear of the rest.
    controls.push_back({std::string(c) + " label", rects[path + "/Label"]});
    EXPECT_GE(textPixels[path + "/Label"], 14.0f) << c << "'s label is readable";
  }
  const auto& stick = input.touch().stick();
  controls.push_back({"joystick", {stick.base.x - stick.radius, stick.base.y - stick.radius, 2 * stick.radius,
                                   2 * stick.radius}});
  EXPECT_GE(stick.radius, 50.0f);

  const UIRect whole{0, 0, size.w, size.h};
  for (size_t i = 0; i < controls.size(); ++i) {
    const auto& [name, r] = controls[i];
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= whole.width && r.y + r.height <= whole.height)
        << name << " " << Str(r) << " lies on the screen";
    for (const auto& [readOut, ro] : readOuts)
      EXPECT_FALSE(Overlap(r, ro)) << name << " " << Str(r) << " covers " << readOut << " " << Str(ro);
    for (size_t j = i + 1; j < controls.size(); ++j) {
      // A button may touch its own label. The label always comes later in the list, so looking at
      // the name of j is enough.
      const bool ownLabel = controls[j].first == name + " label";
      if (!ownLabel)
        EXPECT_FALSE(Overlap(r, controls[j].second)) << name << " " << Str(r) << " covers " << controls[j].first << " "
                                                     << Str(controls[j].second);
    }
  }
}

// Each size runs at all three HUD scales, which makes fifteen layouts.
INSTANTIATE_TEST_SUITE_P(Screens, TouchLayoutAtSizes,
                         ::testing::Values(Size{"phone 5:3", 800, 480}, Size{"16:9", 1280, 720},
                                           Size{"16:9 full HD", 1920, 1080}, Size{"18:9", 1440, 720},
                                           Size{"4:3", 1024, 768}),
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores in these names, so
                           // they are built from the size, as in 800x480, and not from the text
                           // with its colons and spaces. Two entries of the same size would clash.
                           return std::to_string(int(info.param.w)) + "x" + std::to_string(int(info.param.h));
                         });

}  // namespace
