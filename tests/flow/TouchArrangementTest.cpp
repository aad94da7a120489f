// The rules of a control layout the player arranges: what a placement may
// not cover, the saved text and its damage, and a layout edited on one
// screen shown on another (the real mission HUD, its widgets read back).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "MissionWorld.h"
#include "contracts/PrefKeys.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Platform.h"
#include "engine/input/TouchControls.h"
#include "engine/render/Screen.h"
#include "engine/ui/UILayout.h"
#include "flow/TouchArrangement.h"
#include "flow/TouchEditOverlay.h"
#include "flow/TouchLayout.h"
#include "flow/TouchLayoutEditor.h"

namespace {

using engine::UIRect;

// A 1280x720 screen with a health read-out bottom left and two buttons.
TouchArrangement Fixture() {
  // Every test gets a fresh copy, so it may edit the controls freely. Their order matters as well:
  // it gives the indexes Stick 0, Fire 1, Jump 2, and it is the order in which Serialize and
  // Conflicts list them.
  TouchArrangement a;
  a.screen = {1280, 720};
  // The label strip hangs under each button and counts as part of what it covers. Fire, with its
  // bottom at 670, really reaches down to 694.
  a.labelHeight = 24;
  a.controls = {{"Stick", {20, 450, 230, 230}, 1}, {"Fire", {1100, 520, 150, 150}, 1}, {"Jump", {950, 520, 120, 120}, 1}};
  return a;
}
const std::vector<NamedRect> kReadOuts = {{"Health", {300, 640, 200, 48}}, {"Time", {530, 90, 220, 56}}};

TEST(TouchArrangement, APlacementKeepsToTheScreenAndClearOfEverything) {
  struct Case {
    const char* what;
    UIRect fire;
    std::string conflict;
  };
  // The strip decides several rows. Fire at y 560 ends at 710 but its label at 734, past 720. In
  // the two health rows the button ends at 620 and 632, above the read-out's top of 640, while the
  // label reaches 644 and 656. Over the joystick the button stops at 450, just where the stick
  // begins, and the label goes on to 474.
  const Case cases[] = {
      {"where it is", {1100, 520, 150, 150}, ""},
      {"high on the right", {1100, 200, 150, 150}, ""},
      {"past the right edge", {1200, 300, 150, 150}, "the screen's edge"},
      {"label strip below the bottom", {1100, 560, 150, 150}, "the screen's edge"},
      {"over the health read-out", {320, 470, 150, 150}, "Health"},
      {"its label over the read-out", {320, 470 + 12, 150, 150}, "Health"},
      {"touching the neighbour", {1000, 520, 150, 150}, "Jump"},
      {"over the joystick", {100, 300, 150, 150}, "Stick"},
  };
  for (const Case& c : cases) {
    TouchArrangement a = Fixture();
    // Find hands out the control itself, so writing its rect moves it with no check; only the
    // Conflict call below judges the placement. The index 1 there has to stay Fire's place in the
    // fixture.
    a.Find("Fire")->rect = c.fire;
    EXPECT_EQ(a.Conflict(1, kReadOuts), c.conflict) << c.what;
  }
  EXPECT_EQ(Fixture().Conflicts(kReadOuts), "none");
  TouchArrangement bad = Fixture();
  // Jump now spans 1080 to 1200 and Fire starts at 1100. Each of the two finds the other in its
  // way, so the pair is listed twice, once from each side.
  bad.Find("Jump")->rect.x = 1080;
  EXPECT_EQ(bad.Conflicts(kReadOuts), "Fire/Jump,Jump/Fire");
}

TEST(TouchArrangement, MirrorSwapsSidesOnTheSameScreen) {
  const TouchArrangement m = Fixture().Mirrored();
  EXPECT_TRUE(m.leftHanded);
  // The mirrored x is the screen width less x less the control's width: 1280 - 20 - 230 = 1030 for
  // the stick, 1280 - 1100 - 150 = 30 for Fire. y and size stay, and mirroring again gives the
  // first rect back.
  EXPECT_EQ(m.Find("Stick")->rect, (UIRect{1030, 450, 230, 230}));
  EXPECT_EQ(m.Find("Fire")->rect, (UIRect{30, 520, 150, 150}));
  EXPECT_EQ(m.Mirrored().Find("Fire")->rect, Fixture().Find("Fire")->rect);
}

TEST(TouchArrangement, SavedTextRoundTripsAndDamageIsNamed) {
  TouchArrangement a = Fixture();
  a.leftHanded = true;
  a.Find("Jump")->opacity = 0.45f;
  const std::string text = a.Serialize();
  // The text holds the screen size, L1 or L0 for the hand, then NAME:x,y,w,h,opacity with the
  // opacity in whole percent, so 0.45 is written as 45. Players' saved layouts are in this form,
  // so a change to it must still read the old text.
  EXPECT_EQ(text, "1280x720 L1 Stick:20,450,230,230,100 Fire:1100,520,150,150,100 Jump:950,520,120,120,45");
  std::string error;
  auto back = TouchArrangement::Parse(text, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->Serialize(), text);

  // Each row pairs a text with a piece of the message it must cause. The rows break one part at a
  // time, from the screen size to the list of controls.
  const std::pair<const char*, const char*> damaged[] = {
      {"", "no screen size"},
      {"1280x L0 Fire:1,2,3,4,100", "no screen size"},
      {"1280x720 Fire:1,2,3,4,100", "no handedness"},
      {"1280x720 L0", "no controls"},
      {"1280x720 L0 Fire:1,2,3,100", "control Fire: expected x,y,w,h,opacity"},
      {"1280x720 L0 Fire:1,2,nan,4,100", "control Fire: expected"},
      {"1280x720 L0 Fire:1,2,0,4,100", "size or opacity out of range"},
      {"1280x720 L0 Fire:1,2,3,4,100 Fire:5,6,7,8,100", "listed twice"},
      {"1280x720 L0 :1,2,3,4,100", "has no NAME:x,y,w,h,opacity form"},
  };
  for (auto [text, why] : damaged) {
    // Cleared for each row, or the message of the row before could satisfy the search below.
    error.clear();
    EXPECT_FALSE(TouchArrangement::Parse(text, &error)) << text;
    EXPECT_NE(error.find(why), std::string::npos) << text << ": " << error;
  }
}

TEST(TouchArrangement, ScreensFallInTheNearestShape) {
  // The bucket comes from the long side over the short one: 800x480 is 1.67, thus 5x3, and
  // 720x1280 held upright is the same 16x9 as 1280x720.
  const std::pair<engine::Vec2, const char*> cases[] = {
      {{1280, 720}, "16x9"}, {{1920, 1080}, "16x9"}, {{800, 480}, "5x3"}, {{1024, 768}, "4x3"},
      {{1440, 720}, "18x9"}, {{2400, 1080}, "20x9"}, {{720, 1280}, "16x9"}, {{960, 640}, "3x2"}};
  for (auto [screen, bucket] : cases) EXPECT_EQ(AspectBucketFor(screen), bucket) << screen.x << "x" << screen.y;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap.
bool Overlap(const UIRect& a, const UIRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The mission HUD on a touch screen, laid out at a given size.
class EditedLayout : public ::testing::Test {
 protected:
  // The order counts: platform, screen size and input system are all in place before Load runs the
  // components' Start. If an assertion fails here, gtest skips the test body but still runs
  // TearDown.
  void SetUp() override {
    engine::SetPlatform(engine::Platform::Android);
    Resize({1280, 720});
    world.engine->SetService<engine::InputSystem>(&input);
    ASSERT_TRUE(world.Load(1));
    world.Frames(2);
    layout = world.Get<TouchLayout>("/HUD/Controls");
    ASSERT_NE(layout, nullptr);
  }
  void TearDown() override {
    // The platform and the screen size belong to the whole process, not to this fixture, so they
    // are put back for the tests that run after it.
    engine::SetPlatform(engine::Platform::EditorWindows);
    engine::SetScreenSize({1280, 720});
  }
  // The engine and the input system each keep their own screen size, so both are told. No frame
  // runs here: tests step the world afterwards before they read the new layout.
  void Resize(engine::Vec2 s) {
    engine::SetScreenSize(s);
    input.SetScreenSize(s);
  }
  // What is drawn: the widgets' rectangles, the stick from the input system.
  std::map<std::string, UIRect> Drawn(engine::Vec2 screen) {
    std::vector<engine::UIElement> elements;
    engine::UILayout::LayoutScene(*world.engine->activeScene(), screen, elements);
    std::map<std::string, UIRect> r;
    for (const auto& e : elements) r[e.node->Path()] = e.rect;
    // The stick is a circle with no widget of its own, so its bounding square is built from base
    // and radius. The key has no leading slash and cannot clash with a node path.
    const auto& st = input.touch().stick();
    r["stick"] = {st.base.x - st.radius, st.base.y - st.radius, 2 * st.radius, 2 * st.radius};
    return r;
  }
  // Checks the drawn result rather than the arrangement's own idea of it, so a layout that is
  // right on paper but never applied to the widgets fails here.
  void ExpectClear(engine::Vec2 screen) {
    auto r = Drawn(screen);
    std::vector<std::pair<std::string, UIRect>> controls{{"stick", r["stick"]}}, readOuts;
    for (const char* c : {"Fire", "Zoom", "Weapon", "Jump", "Crouch", "Sprint"}) {
      const std::string p = std::string("/HUD/Controls/") + c;
      ASSERT_TRUE(r.count(p)) << c;
      UIRect f = r[p];
      f.height += r[p + "/Label"].height;  // the label hangs under the button
      controls.push_back({c, f});
      EXPECT_GE(r[p].width, 56.0f) << c << " stays big enough for a finger";
    }
    for (const char* o : {"Time", "Health", "HealthImage", "Targets", "Level", "Bullets", "Pause"})
      readOuts.push_back({o, r[std::string("/HUD/") + o]});
    for (size_t i = 0; i < controls.size(); ++i) {
      const auto& [name, c] = controls[i];
      // Half a unit of slack allows for rounding when a layout is scaled to another screen.
      EXPECT_TRUE(c.x >= -0.5f && c.y >= -0.5f && c.x + c.width <= screen.x + 0.5f && c.y + c.height <= screen.y + 0.5f)
          << name << " on the screen";
      for (const auto& [o, ro] : readOuts) EXPECT_FALSE(Overlap(c, ro)) << name << " covers " << o;
      // Overlap gives the same answer either way round, so starting at i + 1 tests each pair once.
      for (size_t j = i + 1; j < controls.size(); ++j)
        EXPECT_FALSE(Overlap(c, controls[j].second)) << name << " covers " << controls[j].first;
    }
  }

  flowtest::MissionWorld world;
  engine::InputSystem input;
  // Borrowed from the loaded scene, which owns the component; after loading a scene again it would
  // have to be fetched anew.
  TouchLayout* layout = nullptr;
};

TEST_F(EditedLayout, EditedAt720IsAdaptedToASmallerPhoneWithoutOverlaps) {
  // The player's own arrangement: weapon swap over on the left beside
  // sprint, fire in towards the middle, a bigger stick, jump faded.
  ASSERT_EQ(layout->Place("Weapon", {420, 429, 122, 122}), "");
  // Place answers with the name of what is in the way, and the empty string means the control was
  // moved.
  ASSERT_EQ(layout->Place("Fire", {700, 400, 159, 159}), "");
  ASSERT_EQ(layout->Place("Stick", {18, 340, 240, 240}), "");
  ASSERT_EQ(layout->SetOpacity("Jump", 0.4f), "");
  layout->Save();
  EXPECT_FALSE(world.prefs().GetString(PrefKeys::TouchLayoutKey("16x9"), "").empty());
  ExpectClear({1280, 720});

  // Nothing is saved for 5x3 yet, so the layout saved for 16x9 is the one to adapt.
  Resize({800, 480});
  world.Frames(2);
  ASSERT_EQ(layout->bucket(), "5x3");
  ExpectClear({800, 480});
  // The arrangement survives (not the default), each control on its side,
  // sized by the screen's height.
  const auto& a = layout->arrangement();
  // Without this check a silent fall back to the default could pass for a successful adaptation.
  EXPECT_NE(a.Serialize(), layout->defaults().Serialize());
  EXPECT_LT(a.Find("Weapon")->rect.Center().x, 400) << "the swap button stays on the left";
  EXPECT_GT(a.Find("Fire")->rect.Center().x, 400);
  // Sizes follow the height alone: 240 * 480 / 720 = 160. Scaling by width would give 150.
  EXPECT_NEAR(a.Find("Stick")->rect.width, 240 * 480.0f / 720, 1);
  EXPECT_NEAR(a.Find("Jump")->opacity, 0.4f, 1e-4f);
  EXPECT_EQ(a.Conflicts(layout->readOuts()), "none");
}

TEST_F(EditedLayout, AShapesOwnLayoutWinsOverTheNearestOne) {
  ASSERT_EQ(layout->Place("Weapon", {420, 429, 122, 122}), "");
  ASSERT_EQ(layout->Place("Fire", {700, 400, 159, 159}), "");
  layout->Save();
  Resize({800, 480});
  world.Frames(2);
  // Saved under the 5x3 key, next to the 16x9 one, so the two shapes can be switched between below
  // without either changing the other.
  ASSERT_EQ(layout->Place("Fire", {420, 250, 100, 100}), "");
  layout->Save();
  Resize({1280, 720});
  world.Frames(2);
  EXPECT_EQ(layout->arrangement().Find("Fire")->rect, (UIRect{700, 400, 159, 159}));
  Resize({800, 480});
  world.Frames(2);
  EXPECT_EQ(layout->arrangement().Find("Fire")->rect, (UIRect{420, 250, 100, 100}));
  // Called on the 800x480 screen, yet the 16x9 text is gone too: Reset clears more than the shape
  // now shown.
  layout->Reset();
  EXPECT_EQ(world.prefs().GetString(PrefKeys::TouchLayoutKey("16x9"), ""), "");
  EXPECT_EQ(layout->arrangement().Serialize(), layout->defaults().Serialize());
}

TEST_F(EditedLayout, DamagedOrCrowdedSavedLayoutsFallBackToTheDefault) {
  const std::string defaults = layout->defaults().Serialize();
  // Damaged: named in the log, defaults shown.
  {
    flowtest::LogCapture log;
    world.prefs().SetString(PrefKeys::TouchLayoutKey("16x9"), "1280x720 L0 Fire:oops");
    // Relayout reads the preferences again at once, so no frame is needed between storing the text
    // and checking the result.
    layout->Relayout();
    EXPECT_EQ(log.Count("TouchLayout16x9"), 1);
    EXPECT_EQ(layout->arrangement().Serialize(), defaults);
  }
  // Every control piled on the health read-out's corner at a big size: no
  // rescue by moving a control up works for all, so the default it is.
  world.prefs().SetString(PrefKeys::TouchLayoutKey("16x9"),
                          "1280x720 L0 Stick:0,0,1280,720,100 Fire:0,0,1280,720,100 Jump:0,0,1280,720,100");
  layout->Relayout();
  EXPECT_EQ(layout->arrangement().Conflicts(layout->readOuts()), "none");
  ExpectClear({1280, 720});
}

TEST_F(EditedLayout, LeftHandedMirrorsAndSwapsTheStickSide) {
  layout->SetLeftHanded(true);
  world.Frames(1);
  EXPECT_GT(layout->arrangement().Find("Stick")->rect.x, 640);
  EXPECT_LT(layout->arrangement().Find("Fire")->rect.x, 640);
  // Zones are fractions of the screen. Left-handed, the joystick zone starts at the middle and the
  // look pad at the left edge.
  EXPECT_EQ(input.touch().settings().joystickZone.x, 0.5f);
  EXPECT_EQ(input.touch().settings().touchPadZone.x, 0.0f);
  ExpectClear({1280, 720});
  Resize({800, 480});
  world.Frames(2);
  ExpectClear({800, 480});
  // The hand is stored by SetLeftHanded itself; the test never calls Save.
  EXPECT_EQ(world.prefs().GetInt("TouchLeftHanded", 0), 1);
}

TEST_F(EditedLayout, TheEditorSnapsARefusedDropBack) {
  auto* editor = world.Get<TouchLayoutEditor>("/HUD");
  ASSERT_NE(editor, nullptr);
  editor->Open();
  EXPECT_EQ(world.engine->clock().timeScale, 0);
  const UIRect before = layout->arrangement().Find("Weapon")->rect;
  // The last argument picks the kind of drag: false moves the control, true resizes it by its
  // handle.
  ASSERT_TRUE(editor->Grab("Weapon", before.Center(), false));
  editor->DragCentreTo({200, 600});  // onto the health read-out
  EXPECT_EQ(editor->heldConflict(), "Health");
  // A held control is only a proposal. Drop names the conflict and leaves the arrangement as it
  // was, or returns the empty string and commits.
  EXPECT_EQ(editor->Drop(), "Health");
  EXPECT_EQ(layout->arrangement().Find("Weapon")->rect, before);
  // A good drag lands; a resize is held within finger limits.
  ASSERT_TRUE(editor->Grab("Weapon", before.Center(), false));
  editor->DragCentreTo({before.Center().x, before.Center().y + 30});
  EXPECT_EQ(editor->heldConflict(), "");
  EXPECT_EQ(editor->Drop(), "");
  EXPECT_EQ(layout->arrangement().Find("Weapon")->rect.y, before.y + 30);
  const UIRect moved = layout->arrangement().Find("Weapon")->rect;
  ASSERT_TRUE(editor->Grab("Weapon", TouchLayoutEditor::HandleOf(moved).Center(), true));
  // Pulling the handle back by 500 would turn the button inside out; the size stops at 64 instead.
  editor->DragCentreTo(TouchLayoutEditor::HandleOf(moved).Center() - engine::Vec2(500));
  EXPECT_EQ(editor->Drop(), "");
  EXPECT_EQ(layout->arrangement().Find("Weapon")->rect.width, 64);
  // Undoes both drops accepted since Open, the move and the resize, and starts the game clock
  // again.
  editor->Close(false);
  EXPECT_EQ(layout->arrangement().Find("Weapon")->rect, before) << "cancel drops unsaved changes";
  EXPECT_EQ(world.engine->clock().timeScale, 1);
}

// The edit overlay is how a finger or the mouse reaches the editor: a drag
// that would cover a read-out snaps back, one that keeps clear stays, and
// the buttons are where it says they are and clear of every control.
TEST_F(EditedLayout, TheOverlayMovesControlsByPointer) {
  auto* editor = world.Get<TouchLayoutEditor>("/HUD");
  ASSERT_NE(editor, nullptr);
  TouchEditOverlay overlay;
  const engine::Vec2 screen{1280, 720};
  EXPECT_FALSE(overlay.PointerDown(1, {640, 360}, screen)) << "closed, it leaves pointers to the game";
  editor->Open();
  const UIRect weapon = layout->arrangement().Find("Weapon")->rect;
  ASSERT_TRUE(overlay.PointerDown(1, weapon.Center(), screen));
  EXPECT_EQ(editor->state(), TouchLayoutEditor::State::Moving);
  overlay.PointerMove(2, {200, 600}, screen);  // another finger moves nothing
  EXPECT_EQ(editor->heldConflict(), "");
  overlay.PointerMove(1, {200, 600}, screen);
  EXPECT_EQ(editor->heldConflict(), "Health");
  overlay.PointerUp(1, {200, 600}, screen);
  EXPECT_EQ(layout->arrangement().Find("Weapon")->rect, weapon);
  ASSERT_TRUE(overlay.PointerDown(1, weapon.Center(), screen));
  // No move comes first: the position given with the release counts by itself, so the control
  // lands 30 lower.
  overlay.PointerUp(1, weapon.Center() + engine::Vec2(0, 30), screen);
  EXPECT_EQ(layout->arrangement().Find("Weapon")->rect.y, weapon.y + 30);

  const auto tools = TouchEditOverlay::Toolbar(*editor, screen);
  for (const auto& t : tools)
    for (const auto& c : layout->arrangement().controls) {
      const UIRect f = layout->arrangement().Footprint(c);
      EXPECT_FALSE(t.rect.x < f.x + f.width && f.x < t.rect.x + t.rect.width && t.rect.y < f.y + f.height &&
                   f.y < t.rect.y + t.rect.height)
          << t.label << " covers " << c.name;
    }
  const auto done = std::find_if(tools.begin(), tools.end(),
                                 [](const auto& t) { return t.tool == TouchEditOverlay::Tool::Done; });
  ASSERT_NE(done, tools.end());
  // The press alone triggers the tool, with no release needed. Done saves and closes; the y of 291
  // in the saved text already includes the 30 from the drag above.
  EXPECT_TRUE(overlay.PointerDown(3, done->rect.Center(), screen));
  EXPECT_FALSE(editor->isOpen());
  EXPECT_NE(world.prefs().GetString(PrefKeys::TouchLayoutKey("16x9"), "").find("Weapon:842,291"), std::string::npos)
      << world.prefs().GetString(PrefKeys::TouchLayoutKey("16x9"), "");
}

}  // namespace
