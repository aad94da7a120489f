// Keyboard and pad focus: moves by direction to the nearest usable widget,
// skips disabled ones, follows the top-most panel, presses and goes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/input/FocusNavigator.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "tests/menus/MenuWorld.h"

namespace {

using engine::Node;

// A canvas whose panels are built by each test, with input and navigator stepped by hand. Members
// are destroyed in reverse order, so the navigator goes before the world that owns the nodes it
// focuses.
struct Panels {
  menutest::MenuWorld world;
  engine::InputSystem input;
  engine::FocusNavigator nav;
  engine::Scene* scene = nullptr;
  Node* canvas = nullptr;
  int clicks = 0;
  std::string lastClicked;

  Panels() {
    // The "UI ..." names that the tests press come from this content file, so renaming them there
    // breaks these tests.
    input.LoadConfig(std::string(LONGSHOT_CONTENT_DIR) + "/input/input.cfg");
    auto s = std::make_unique<engine::Scene>("panels", 0);
    scene = world.engine->SetScene(std::move(s));
    canvas = scene->CreateNode("Canvas");
    canvas->AddComponent<engine::Canvas>();
    nav.SetScreenSize({1280, 720});
  }

  // Anchors from 0 to 1 with no size difference make the panel fill the canvas. Panels are
  // siblings, so one created later lies over those before it.
  Node* Panel(const std::string& name) {
    Node* p = scene->CreateNode(name, canvas);
    auto* rt = p->AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    p->AddComponent<engine::Image>();
    p->AddComponent<engine::FocusScope>();
    return p;
  }
  // Positive y is up: a button at y 100 is above one at y -100.
  Node* Button(Node* panel, const std::string& name, float x, float y, bool interactable = true) {
    Node* b = scene->CreateNode(name, panel);
    auto* rt = b->AddComponent<engine::RectTransform>();
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {120, 60};
    b->AddComponent<engine::Image>();
    auto* button = b->AddComponent<engine::Button>();
    button->interactable = interactable;
    return b;
  }
  // One frame: the key goes down, the navigator acts.
  void Press(const char* input_name) {
    input.Tap(input_name);
    Step();
    Step();  // and back up
  }
  // Input is updated first so that the navigator sees this frame's edges. Panels shown, hidden or
  // clicked by a test take effect on the focus only at the next Step.
  void Step() {
    input.BeginFrame();
    input.Update(menutest::kFrame);
    nav.Update(*scene, input);
  }
  std::string Focused() const { return nav.focused() ? nav.focused()->name() : "none"; }
};

TEST(FocusNavigator, ArrowsMoveToTheNearestUsableWidgetInThatDirection) {
  Panels p;
  Node* menu = p.Panel("Menu");
  p.Button(menu, "A", -200, 100);
  p.Button(menu, "B", 0, 100);
  p.Button(menu, "C", 200, 100, false);  // disabled: never focused
  p.Button(menu, "D", 210, 0);
  p.Button(menu, "E", 0, -100);
  p.Step();
  EXPECT_EQ(p.Focused(), "A") << "no first widget named: the first in drawing order";
  p.Press("UI Right");
  EXPECT_EQ(p.Focused(), "B");
  // D lies 100 lower than B but still counts as being to the right.
  p.Press("UI Right");
  EXPECT_EQ(p.Focused(), "D") << "C is disabled; D is the next one to the right";
  p.Press("UI Right");
  EXPECT_EQ(p.Focused(), "D") << "nothing further right: the focus stays";
  p.Press("UI Down");
  EXPECT_EQ(p.Focused(), "E");
  // From E, D is only 100 higher but 210 to the side, while B is 200 higher with no sideways
  // offset.
  p.Press("UI Up");
  EXPECT_EQ(p.Focused(), "B") << "straight up beats the nearer widget to the side";
  p.Press("UI Next");
  EXPECT_EQ(p.Focused(), "D");
  // The order is that of creation without the disabled C, so from D the two presses go to E and
  // then to A.
  p.Press("UI Next");
  p.Press("UI Next");
  EXPECT_EQ(p.Focused(), "A") << "Tab wraps round";
  // The ring sits on the focused widget, drawn last of its children.
  Node* a = p.scene->Find("/Canvas/Menu/A");
  // Guards the lookup below, which would ask for child -1 if there were none.
  ASSERT_GT(a->childCount(), 0);
  EXPECT_EQ(a->child(a->childCount() - 1)->name(), engine::FocusNavigator::kRingName);
  EXPECT_TRUE(a->child(a->childCount() - 1)->activeInHierarchy());
}

TEST(FocusNavigator, SubmitPressesTheFocusedButtonAndCancelTheScopesWayBack) {
  Panels p;
  Node* menu = p.Panel("Menu");
  Node* play = p.Button(menu, "Play", 0, 0);
  Node* back = p.Button(menu, "Back", -500, 300);
  menu->GetComponent<engine::FocusScope>()->firstSelected = play;
  // Cancel clicks this button wherever the focus is: below, the focus stays on Play while Back's
  // count goes up.
  menu->GetComponent<engine::FocusScope>()->cancelButton = back;
  int plays = 0, backs = 0;
  p.Step();
  EXPECT_EQ(p.Focused(), "Play");
  // Each button's click is counted by a message handler on it.
  struct Counter : engine::Component {
    LONGSHOT_COMPONENT_TYPE(Counter)
   public:
    int* count = nullptr;
    void Awake() override {
      OnMessage("Hit", [this](const engine::MessageArg&) { ++*count; });
    }
  };
  auto* pc = play->AddComponent<Counter>();
  pc->count = &plays;
  auto* bc = back->AddComponent<Counter>();
  bc->count = &backs;
  p.Step();
  // The entry finds its receiver by name, so "Counter" and "Hit" must match the component type and
  // the message registered in Awake.
  play->GetComponent<engine::Button>()->onClick.Add({engine::Ref<Node>(play), "Counter", "Hit", {}, false});
  back->GetComponent<engine::Button>()->onClick.Add({engine::Ref<Node>(back), "Counter", "Hit", {}, false});
  p.Press("UI Submit");
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(backs, 0);
  p.Press("UI Cancel");
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(plays, 1);
  // A disabled button ignores Submit.
  play->GetComponent<engine::Button>()->interactable = false;
  // Whether a disabled button takes the focus is not checked; either way the count must stay at 1.
  p.nav.Focus(play);
  p.Press("UI Submit");
  EXPECT_EQ(plays, 1);
}

TEST(FocusNavigator, ThePanelOnTopTakesTheKeysAndGivesThemBack) {
  Panels p;
  Node* menu = p.Panel("Menu");
  p.Button(menu, "Play", 0, 0);
  p.Step();
  EXPECT_EQ(p.Focused(), "Play");
  Node* popup = p.Panel("Popup");
  p.Button(popup, "Yes", 100, 0);
  p.Button(popup, "No", -100, 0);
  // Names the second button added, so the focus on No cannot come from drawing order.
  popup->GetComponent<engine::FocusScope>()->firstSelected = popup->FindChild("No");
  p.Step();
  EXPECT_EQ(p.Focused(), "No");
  p.Press("UI Left");
  EXPECT_EQ(p.Focused(), "No") << "Play lies under the pop-up and cannot be reached";
  popup->SetActive(false);
  p.Step();
  EXPECT_EQ(p.Focused(), "Play");
  // Without any panel there is no focus and no ring.
  menu->SetActive(false);
  p.Step();
  EXPECT_EQ(p.Focused(), "none");
}

TEST(FocusNavigator, APanelComeBackToFocusesTheWidgetThatLeftIt) {
  Panels p;
  Node* menu = p.Panel("Menu");
  p.Button(menu, "Play", 0, 100);
  // The checks for "Settings" below mean this button, although the panel it opens has the same
  // name.
  Node* settingsButton = p.Button(menu, "Settings", 0, 0);
  Node* settings = p.Panel("Settings");
  p.Button(settings, "Music", 0, 100);
  Node* more = p.Button(settings, "More", 0, 0);
  Node* page = p.Panel("Page");
  p.Button(page, "Row", 0, 0);
  // Both must be hidden before the first Step, or a panel above the menu would take the focus.
  settings->SetActive(false);
  page->SetActive(false);
  p.Step();
  ASSERT_EQ(p.Focused(), "Play");
  // Hides one panel and shows the other before stepping, so the navigator sees a single change and
  // never a moment without a panel.
  const auto go = [&](Node* from, Node* to) {
    from->SetActive(false);
    to->SetActive(true);
    p.Step();
  };
  p.Press("UI Down");
  go(menu, settings);
  EXPECT_EQ(p.Focused(), "Music") << "a panel opened anew starts on its first widget";
  p.Press("UI Down");
  go(settings, page);
  go(page, settings);
  EXPECT_EQ(p.Focused(), "More");
  go(settings, menu);
  EXPECT_EQ(p.Focused(), "Settings");
  // Opened again, the settings start over; the pointer's click moves the focus.
  go(menu, settings);
  EXPECT_EQ(p.Focused(), "Music");
  // The click itself does not move the focus; the navigator picks it up in the next Step.
  more->GetComponent<engine::Button>()->Click();
  p.Step();
  EXPECT_EQ(p.Focused(), "More");
  // Coming straight back to the menu from the page forgets the settings.
  go(settings, page);
  go(page, menu);
  EXPECT_EQ(p.Focused(), "Settings");
  // The settings were left on More, but going from the page directly to the menu dropped that, so
  // they open on Music.
  go(menu, settings);
  EXPECT_EQ(p.Focused(), "Music");
  // A pop-up over the menu, the menu staying shown beneath it.
  go(settings, menu);
  p.nav.Focus(settingsButton);
  // Here the menu is never hidden; the settings merely cover it, and its own focus has to return
  // once they go.
  settings->SetActive(true);
  p.Step();
  settings->SetActive(false);
  p.Step();
  EXPECT_EQ(p.Focused(), "Settings");
}

TEST(FocusNavigator, LeftAndRightMoveAFocusedSlider) {
  Panels p;
  Node* settings = p.Panel("Settings");
  Node* s = p.scene->CreateNode("Sensitivity", settings);
  s->AddComponent<engine::RectTransform>()->sizeDelta = {300, 40};
  auto* slider = s->AddComponent<engine::Slider>();
  slider->minValue = 0.05f;
  slider->maxValue = 0.95f;
  slider->value = 0.5f;
  p.Step();
  ASSERT_EQ(p.Focused(), "Sensitivity");
  p.Press("UI Right");
  // One press moves the slider by a twentieth of its range: 0.9 / 20 is 0.045, taking 0.5 to
  // 0.545.
  EXPECT_NEAR(slider->value, 0.545f, 1e-5f);
  // Eleven presses already cover the 0.495 down to the minimum; the others must leave the value
  // there.
  for (int i = 0; i < 30; ++i) p.Press("UI Left");
  EXPECT_FLOAT_EQ(slider->value, 0.05f) << "held to the slider's range";
}

TEST(FocusNavigator, AWidgetGoneFromUnderTheFocusHandsItToTheNearestOne) {
  Panels p;
  Node* shop = p.Panel("Shop");
  Node* rifle = p.Button(shop, "Rifle", -400, 200);
  Node* pistol = p.Button(shop, "Pistol", -400, 0);
  Node* buy = p.Button(shop, "Buy", 300, -200);
  Node* back = p.Button(shop, "Back", 330, -280);  // nearest, but the way out
  p.Button(shop, "GetCash", 100, -200);
  auto* scope = shop->GetComponent<engine::FocusScope>();
  scope->firstSelected = rifle;
  scope->cancelButton = back;
  p.Step();
  // Puts the focus on the button about to vanish. Back is about 85 away from it and GetCash 200,
  // so plain distance would choose Back.
  ASSERT_TRUE(p.nav.Focus(buy));
  p.Step();
  buy->SetActive(false);  // pressed with the keys, and gone once bought
  p.Step();
  EXPECT_EQ(p.Focused(), "GetCash") << "the nearest widget that is not the way back, not the panel's first";
  // A pointer click on a button that hides itself in its own handler does
  // not take the focus: it stays where it was.
  pistol->GetComponent<engine::Button>()->Click();
  pistol->SetActive(false);
  p.Step();
  EXPECT_EQ(p.Focused(), "GetCash");
}

}  // namespace
