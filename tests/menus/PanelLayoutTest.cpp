// Every panel at the two screen sizes the game is checked on: each text fits
// its rectangle (a button's label on one line inside its button) and no
// widget reaches outside the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/render/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/Markup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILayout.h"
#include "flow/KeyBindings.h"
#include "tests/menus/MenuWorld.h"

namespace {

using engine::UIElement;
using engine::UIRect;
using engine::Vec2;

constexpr Vec2 kSizes[] = {{1280, 720}, {800, 480}};

engine::FontSet& Fonts() {
  static engine::FontSet fonts;
  return fonts;
}

// The laid-out block of a text: its size, and how far its quads reach
// outside `rect`.
struct Measured {
  Vec2 block;
  float overflow = 0;
};

Measured Measure(const engine::Text& t, const UIRect& rect, float unitScale, bool wrap) {
  std::vector<engine::GlyphQuad> quads;
  engine::TextStyle style{float(t.fontSize) * unitScale, t.alignment, wrap, t.lineSpacing, unitScale};
  Measured m;
  m.block = engine::LayoutText(engine::ParseMarkup(t.text, t.color, t.bold), *Fonts().regular(), *Fonts().bold(),
                               rect, style, quads);
  for (const auto& q : quads) {
    m.overflow = std::max({m.overflow, rect.x - q.p0.x, q.p1.x - (rect.x + rect.width), rect.y - q.p0.y,
                           q.p1.y - (rect.y + rect.height)});
  }
  return m;
}

engine::Button* OwningButton(engine::Node* n) {
  for (; n; n = n->parent())
    if (auto* b = n->GetComponent<engine::Button>()) return b;
  return nullptr;
}

// Checks the widgets under `root` on one screenful; `what` names it in
// failures.
void CheckScreen(const engine::Scene& scene, Vec2 size, const std::string& what, const engine::Node* root) {
  std::vector<UIElement> elements;
  engine::UILayout::LayoutScene(scene, size, elements);
  std::erase_if(elements, [root](const UIElement& e) { return !e.node->IsDescendantOf(root); });
  ASSERT_FALSE(elements.empty()) << what;
  for (const UIElement& e : elements) {
    const UIRect& r = e.rect;
    const std::string where = what + " " + e.node->Path();
    EXPECT_GE(r.x, -0.5f) << where << " reaches past the left edge";
    EXPECT_GE(r.y, -0.5f) << where;
    EXPECT_LE(r.x + r.width, size.x + 0.5f) << where;
    EXPECT_LE(r.y + r.height, size.y + 0.5f) << where;
    if (!e.text || e.text->text.empty()) continue;
    engine::Button* button = OwningButton(e.node);
    // Button labels stay on one line; other texts may wrap within their box.
    const bool wrap = button ? false : e.text->wrap;
    const Measured m = Measure(*e.text, r, e.unitScale, wrap);
    EXPECT_LE(m.block.x, r.width + 1) << where << " \"" << e.text->text << "\" is too wide";
    EXPECT_LE(m.block.y, r.height + 1) << where << " \"" << e.text->text << "\" is too tall";
    // Glyph quads carry the distance field's margin beyond the ink.
    const engine::Font& font = *Fonts().regular();
    const float margin = font.spread() * float(e.text->fontSize) * e.unitScale / font.bakeSize();
    EXPECT_LE(m.overflow, margin + 1) << where << " \"" << e.text->text << "\" spills out";
    if (button) {
      const UIRect& b = button->node().GetComponent<engine::RectTransform>()->screenRect();
      EXPECT_LE(m.block.x, b.width + 1) << where << " label wider than its button";
      EXPECT_LE(m.block.y, b.height + 1) << where << " label taller than its button";
    }
  }
}

// Shows one panel of a container alone (its siblings hidden), lets it settle.
void ShowOnly(menutest::MenuWorld& w, engine::Node& container, const std::string& name, int frames) {
  for (int i = 0; i < container.childCount(); ++i) container.child(i)->SetActive(container.child(i)->name() == name);
  w.Frames(frames);
}

class PanelLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Fonts().regular() || !Fonts().bold()) GTEST_SKIP() << "DejaVu fonts are not installed (fonts-dejavu-core)";
  }
};

TEST_F(PanelLayout, MenuPanelsFitBothScreens) {
  menutest::MenuWorld w;
  ASSERT_TRUE(w.Load(0));
  engine::Node* canvas = w.Find("/Canvas");
  ASSERT_NE(canvas, nullptr);
  // The longest texts a panel can show: a late level's terms and big cash.
  w.engine->prefs().SetInt("UnlockedLevels", 23);
  w.engine->prefs().SetInt("Cash", 123456789);
  for (int i = 0; i < canvas->childCount(); ++i) {
    const std::string name = canvas->child(i)->name();
    // Each of these loads the mission on its next frame (the edit mode of
    // the touch controls lives there).
    if (name == "Loading" || name == "TouchLayout") continue;
    ShowOnly(w, *canvas, name, 40);
    for (Vec2 size : kSizes) CheckScreen(w.scene(), size, name, canvas);
  }
  // The shop's widest weapon labels and the exit's promotion.
  ShowOnly(w, *canvas, "WeaponSelection", 2);
  for (const char* weapon : {"AMRifle", "Slugger"}) {
    w.Find("/Canvas/WeaponSelection/" + std::string(weapon))->GetComponent<engine::Button>()->Click();
    for (Vec2 size : kSizes) CheckScreen(w.scene(), size, std::string("WeaponSelection ") + weapon, canvas);
  }
}

// Every page of the key bindings, with the shipped bindings: the longest
// lists of keys (the pause key's four) still fit their buttons.
TEST_F(PanelLayout, EveryKeyBindingsPageFitsBothScreens) {
  menutest::MenuWorld w;
  engine::InputSystem input;
  ASSERT_TRUE(input.LoadConfig(std::string(LONGSHOT_CONTENT_DIR) + "/input/input.cfg"));
  w.engine->SetService<engine::InputSystem>(&input);
  ASSERT_TRUE(w.Load(0));
  engine::Node* canvas = w.Find("/Canvas");
  ShowOnly(w, *canvas, "KeyBindings", 2);
  engine::Node* page = w.Find("/Canvas/KeyBindings");
  auto* bindings = page->GetComponent<KeyBindings>();
  ASSERT_NE(bindings, nullptr);
  ASSERT_GT(bindings->pageCount(), 1);
  for (int i = 0; i < bindings->pageCount(); ++i) {
    EXPECT_EQ(bindings->page(), i);
    EXPECT_TRUE(w.Find("/Canvas/KeyBindings/Row1")->activeSelf());
    for (Vec2 size : kSizes) CheckScreen(w.scene(), size, "KeyBindings page " + std::to_string(i + 1), page);
    w.Find("/Canvas/KeyBindings/Next")->GetComponent<engine::Button>()->Click();
    w.Frames(1);
  }
  w.engine->SetService<engine::InputSystem>(nullptr);
}

// The mission's panels: the results, the pause panel and the controls and
// view page behind it.
TEST_F(PanelLayout, MissionPanelsFitBothScreens) {
  menutest::MenuWorld w;
  ASSERT_TRUE(w.Load(1));
  for (const char* panel : {"MissionSuccess", "MissionFail", "RateUs", "GamePause", "MoreSettings"}) {
    engine::Node* p = w.Find(std::string("/HUD/") + panel);
    ASSERT_NE(p, nullptr) << panel;
    p->SetActive(true);
    w.Frames(2);
    for (Vec2 size : kSizes) CheckScreen(w.scene(), size, panel, p);
    p->SetActive(false);
  }
}

}  // namespace
