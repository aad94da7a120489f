// Draw order and pointer routing between canvases and render overlays: a
// panel in a nested canvas that overrides sorting rises above a canvas drawn
// later (the player's crosshair), overlays sit between canvases by layer,
// and a pointer goes to whatever is drawn on top where it lands.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/render/Batch2D.h"
#include "engine/render/Font.h"
#include "engine/render/OverlayStack.h"
#include "engine/render/Picture.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvents.h"

using namespace engine;

namespace {

class OverlayClicks : public Component {
  LONGSHOT_COMPONENT_TYPE(OverlayClicks)
 public:
  std::vector<std::string> clicked;
  void Awake() override {
    OnMessage("OnClick", [this](const MessageArg& a) { clicked.push_back(ArgNode(a) ? ArgNode(a)->name() : "?"); });
  }
};
LONGSHOT_COMPONENT(OverlayClicks);

// Fills a rectangle with its colour, takes the pointers over it.
class Swatch : public Overlay {
 public:
  Swatch(Color c, UIRect r) : colour(c), rect(r) {}
  void Draw(UIRenderer&, Vec2, Batch2D& out) override { out.Rect(rect.Min(), rect.Max(), colour); }
  bool PointerDown(int64_t, Vec2 pos, Vec2) override {
    if (!rect.Contains(pos)) return false;
    ++downs;
    return true;
  }
  void PointerUp(int64_t, Vec2, Vec2) override { ++ups; }
  Color colour;
  UIRect rect;
  int downs = 0, ups = 0;
};

constexpr Color kHud{1, 0, 0, 1}, kCrosshair{1, 1, 0, 1}, kPanel{0, 0, 1, 1}, kStick{0, 1, 0, 1}, kAd{1, 0, 1, 1};

class OverlayOrder : public ::testing::Test {
 protected:
  rendertest::World w;
  PictureLibrary pictures{rendertest::TempDir("overlay").path};
  FontSet fonts;
  UIRenderer ui{pictures, fonts};
  UIEvents events;
  OverlayStack stack;
  Node* hud = nullptr;
  Node* panel = nullptr;
  OverlayClicks* clicks = nullptr;

  Node* Widget(const std::string& name, Node* parent, UIRect r, Color c) {
    Node* n = w.Add(name, parent);
    auto* rt = n->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {r.x, -r.y};
    rt->sizeDelta = {r.width, r.height};
    n->AddComponent<Image>()->color = c;
    return n;
  }

  // The mission's arrangement: the HUD canvas (order 0) holding the pause
  // panel, and the player's own canvas (order 5) with the crosshair over the
  // middle of the screen, where the panel's Resume button is.
  void SetUp() override {
    events.SetScreenSize({1280, 720});
    hud = w.Add("HUD");
    hud->AddComponent<Canvas>()->scaleWithScreen = false;
    clicks = hud->AddComponent<OverlayClicks>();
    Widget("Time", hud, {600, 0, 80, 40}, kHud);
    panel = Widget("GamePause", hud, {0, 0, 1280, 720}, kPanel);
    auto* own = panel->AddComponent<Canvas>();
    own->overrideSorting = true;
    own->sortingOrder = 20;
    Node* resume = Widget("Resume", panel, {540, 300, 200, 120}, kPanel);
    auto* b = resume->AddComponent<Button>();
    EventEntry e;
    e.target = hud;
    e.component = "OverlayClicks";
    e.method = "OnClick";
    e.argIsSender = true;
    b->onClick.Add(e);
    Node* player = w.Add("Player HUD");
    auto* pc = player->AddComponent<Canvas>();
    pc->scaleWithScreen = false;
    pc->sortingOrder = 5;
    Widget("Crosshair", player, {630, 350, 20, 20}, kCrosshair);  // catches pointers too
  }

  // The colours of the batch's quads in drawing order.
  std::vector<Color> DrawnColours() {
    Batch2D out;
    stack.Draw(ui, w.scene, {1280, 720}, out);
    std::vector<Color> colours;
    const auto& v = out.vertices();
    for (size_t i = 0; i < v.size(); i += 4) colours.push_back({v[i].r / 255.0f, v[i].g / 255.0f, v[i].b / 255.0f, 1});
    return colours;
  }
};

TEST_F(OverlayOrder, APanelDrawsAboveTheCrosshairAndTheOverlaysOfPlay) {
  Swatch stick(kStick, {0, 400, 300, 300}), screenAd(kAd, {0, 0, 1280, 720});
  stack.Add(&stick, DrawLayer::kTouchControls);
  stack.Add(&screenAd, DrawLayer::kFullScreenAd);
  // HUD read-out, crosshair, joystick, then the panel (background, button),
  // and a full-screen ad above it all.
  EXPECT_EQ(DrawnColours(), (std::vector<Color>{kHud, kCrosshair, kStick, kPanel, kPanel, kAd}));

  panel->SetActive(false);
  EXPECT_EQ(DrawnColours(), (std::vector<Color>{kHud, kCrosshair, kStick, kAd}));
}

TEST_F(OverlayOrder, ThePointerGoesToWhatIsDrawnOnTop) {
  Swatch stick(kStick, {0, 0, 1280, 720});
  stack.Add(&stick, DrawLayer::kTouchControls);
  // The crosshair lies over the Resume button, but the panel is above it.
  EXPECT_TRUE(stack.PointerDown(events, w.scene, 1, {640, 360}));
  EXPECT_TRUE(stack.PointerUp(events, w.scene, 1, {640, 360}));
  EXPECT_EQ(clicks->clicked, (std::vector<std::string>{"Resume"}));
  EXPECT_EQ(stick.downs, 0) << "the panel covers the overlays of play";

  // Without the panel the overlay above the HUD takes the pointer and keeps
  // it until it lifts, wherever it moves.
  panel->SetActive(false);
  EXPECT_TRUE(stack.PointerDown(events, w.scene, 2, {100, 100}));
  EXPECT_TRUE(stack.PointerMove(events, w.scene, 2, {2000, 2000}));
  EXPECT_TRUE(stack.PointerUp(events, w.scene, 2, {2000, 2000}));
  EXPECT_EQ(stick.downs, 1);
  EXPECT_EQ(stick.ups, 1);

  // An overlay above the panel gets it first; one that declines passes it on.
  panel->SetActive(true);
  Swatch corner(kAd, {0, 0, 100, 100});
  stack.Add(&corner, DrawLayer::kFullScreenAd);
  EXPECT_TRUE(stack.PointerDown(events, w.scene, 3, {50, 50}));
  stack.PointerUp(events, w.scene, 3, {50, 50});
  EXPECT_EQ(corner.downs, 1);
  stack.PointerDown(events, w.scene, 4, {640, 360});
  stack.PointerUp(events, w.scene, 4, {640, 360});
  EXPECT_EQ(clicks->clicked.size(), 2u);
}

TEST_F(OverlayOrder, RemovedOverlaysNeitherDrawNorHoldPointers) {
  Swatch stick(kStick, {0, 0, 1280, 720});
  panel->SetActive(false);
  stack.Add(&stick, DrawLayer::kTouchControls);
  stack.Add(&stick, DrawLayer::kTouchControls);  // again: still once
  EXPECT_EQ(DrawnColours(), (std::vector<Color>{kHud, kCrosshair, kStick}));
  stack.PointerDown(events, w.scene, 1, {10, 10});
  stack.Remove(&stick);
  EXPECT_FALSE(stack.PointerUp(events, w.scene, 1, {10, 10}));
  EXPECT_EQ(stick.ups, 0);
  EXPECT_EQ(DrawnColours(), (std::vector<Color>{kHud, kCrosshair}));
}

}  // namespace
