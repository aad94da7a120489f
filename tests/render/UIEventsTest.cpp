/*
 * Feeds pointer presses, moves and releases to UIEvents over a small canvas built in code, then
 * checks which handlers ran and what state the widgets were left in. The canvas node also carries
 * the recording component. Buttons and the slider get event entries naming that node, the
 * component and a method, so a click or value change comes back as a recorded name or number. The
 * screen size is set before any pointer event.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIEvents.h"

using namespace engine;

namespace {

// A panel's click handler, as the game's panels have: it records the name
// of every clicked node it is handed.
class ClickLog : public Component {
  LONGSHOT_COMPONENT_TYPE(ClickLog)
 public:
  std::vector<std::string> clicked;
  std::vector<float> values;
  void Awake() override {
    // A message that carries no node is recorded as "?", so a lost sender shows up as a wrong
    // entry instead of a null dereference.
    OnMessage("OnClick", [this](const MessageArg& a) { clicked.push_back(ArgNode(a) ? ArgNode(a)->name() : "?"); });
    OnMessage("OnValue", [this](const MessageArg& a) { values.push_back(ArgFloat(a, -1)); });
  }
};

class UIDispatch : public ::testing::Test {
 protected:
  rendertest::World w;
  UIEvents events;
  Node* canvas = nullptr;
  ClickLog* panel = nullptr;

  void SetUp() override {
    canvas = w.Add("Canvas");
    // With scaling off, widget rectangles and pointer positions can be written in the same pixels.
    canvas->AddComponent<Canvas>()->scaleWithScreen = false;
    panel = canvas->AddComponent<ClickLog>();
    events.SetScreenSize({1280, 720});
  }

  // A widget at window pixels (x, y) top-left, w x h.
  Node* Widget(const std::string& name, Node* parent, float x, float y, float wdt, float hgt) {
    Node* n = w.Add(name, parent ? parent : canvas);
    auto* rt = n->AddComponent<RectTransform>();
    // Anchors and pivot sit on the parent's top-left corner and the layout's y points up, so a
    // window offset of 100 down becomes -100. The offset counts from the parent, not the window.
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {x, -y};
    rt->sizeDelta = {wdt, hgt};
    return n;
  }
  Button* AddButton(const std::string& name, float x, float y, Node* parent = nullptr) {
    Node* n = Widget(name, parent, x, y, 100, 50);
    n->AddComponent<Image>();
    auto* b = n->AddComponent<Button>();
    EventEntry e;
    e.target = canvas;
    e.component = "ClickLog";
    e.method = "OnClick";
    // The button's own node becomes the argument, which is how one shared handler tells the
    // buttons apart.
    e.argIsSender = true;
    b->onClick.Add(e);
    return b;
  }
  void Tap(Vec2 p, int64_t id = 1) {
    events.PointerDown(*w.scene, id, p);
    events.PointerUp(*w.scene, id, p);
  }
};

TEST_F(UIDispatch, TheClickedButtonReachesItsPanelsOnClick) {
  AddButton("Play", 100, 100);
  AddButton("Shop", 300, 100);
  // Play spans x 100 to 200 and Shop 300 to 400, so x = 250 falls in the gap.
  Tap({150, 120});
  Tap({350, 120});
  Tap({250, 120});  // between them: nothing
  EXPECT_EQ(panel->clicked, (std::vector<std::string>{"Play", "Shop"}));
}

TEST_F(UIDispatch, ANonInteractableButtonDoesNothingAndBlocksWhatIsBelow) {
  AddButton("Below", 100, 100);
  Button* top = AddButton("Disabled", 100, 100);
  top->interactable = false;
  EXPECT_TRUE(events.PointerDown(*w.scene, 1, {150, 120})) << "the pointer is still the UI's";
  EXPECT_FALSE(top->pressed());
  events.PointerUp(*w.scene, 1, {150, 120});
  EXPECT_TRUE(panel->clicked.empty());
}

TEST_F(UIDispatch, TopMostWinsAndAModalBackgroundShieldsTheHud) {
  AddButton("Under", 100, 100);
  AddButton("Over", 120, 110);  // later sibling: drawn on top, overlapping
  Tap({130, 120});
  EXPECT_EQ(panel->clicked, (std::vector<std::string>{"Over"}));

  // A full-screen pause panel with its own button over everything else.
  Node* pause = Widget("GamePause", nullptr, 0, 0, 1280, 720);
  pause->AddComponent<Image>()->color = {0, 0, 0, 0.6f};
  AddButton("Resume", 600, 300, pause);
  // This point lies in Under but outside Over, which starts at (120, 110), so only the panel's
  // image can be stopping the tap.
  Tap({110, 105});
  Tap({650, 320});
  EXPECT_EQ(panel->clicked, (std::vector<std::string>{"Over", "Resume"}));
  // Closing the panel lets the HUD's buttons through again.
  pause->SetActive(false);
  Tap({110, 105});
  EXPECT_EQ(panel->clicked.back(), "Under");
}

TEST_F(UIDispatch, AChildLabelPassesTheClickToItsButtonAndReleasingOutsideCancels) {
  Button* b = AddButton("Next", 100, 100);
  Node* labelNode = Widget("Label", &b->node(), 0, 0, 100, 50);
  labelNode->AddComponent<Image>();  // even a catching child hands over to the button
  Tap({150, 120});
  EXPECT_EQ(panel->clicked, (std::vector<std::string>{"Next"}));

  events.PointerDown(*w.scene, 2, {150, 120});
  EXPECT_TRUE(b->pressed());
  events.PointerMove(*w.scene, 2, {600, 600});
  // The release carries the same pointer id as the press, which ties it to the held button.
  events.PointerUp(*w.scene, 2, {600, 600});
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(panel->clicked.size(), 1u) << "a release away from the button is no click";
}

TEST_F(UIDispatch, TwoFingersHoldTwoButtons) {
  Button* fire = AddButton("Fire", 1000, 500);
  Button* jump = AddButton("Jump", 800, 500);
  events.PointerDown(*w.scene, 7, {1050, 520});
  events.PointerDown(*w.scene, 8, {850, 520});
  EXPECT_TRUE(fire->pressed());
  EXPECT_TRUE(jump->pressed());
  events.PointerUp(*w.scene, 7, {1050, 520});
  EXPECT_FALSE(fire->pressed());
  EXPECT_TRUE(jump->pressed());
}

TEST_F(UIDispatch, SliderFollowsTheDragAndReportsValues) {
  Node* s = Widget("Sensitivity", nullptr, 100, 300, 400, 20);
  auto* slider = s->AddComponent<Slider>();
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  EventEntry e;
  e.target = canvas;
  e.component = "ClickLog";
  e.method = "OnValue";
  slider->onValueChanged.Add(e);
  Node* fill = Widget("Fill", s, 0, 0, 0, 0);
  slider->fillRect = fill;

  // The track runs from x 100 to 500: (200 - 100) / 400 = 0.25, times 10 gives 2.5.
  events.PointerDown(*w.scene, 1, {200, 310});  // a quarter along
  EXPECT_FLOAT_EQ(slider->value, 3);  // 2.5 rounds to the nearest whole number
  events.PointerMove(*w.scene, 1, {500, 310});
  events.PointerMove(*w.scene, 1, {900, 310});  // past the end: clamped
  events.PointerUp(*w.scene, 1, {900, 310});
  events.PointerMove(*w.scene, 1, {100, 310});  // no longer dragging
  EXPECT_FLOAT_EQ(slider->value, 10);
  // The moves to 500 and 900 both give 10, and the unchanged value is reported only once.
  EXPECT_EQ(panel->values, (std::vector<float>{3, 10}));
  EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->anchorMax.x, 1);
}

}  // namespace
