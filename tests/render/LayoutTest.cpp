/*
 * Checks the UI layout arithmetic at three levels: placing one rectangle in its parent, deriving a
 * canvas's scale from the window size, and laying out a whole node tree. The table cases call
 * RectTransform::Place directly, while the scene tests build nodes in a World, run
 * UILayout::LayoutScene and read its element list and the screenRect left on the widgets. Offsets
 * and anchors measure y upwards, but the resulting rectangles measure it down from the window's
 * top.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayout.h"

using namespace engine;

namespace {

struct PlaceCase {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  // Multiplies offset and size alike: at 2, an offset of 10 moves the widget 20 pixels and a 100 x
  // 40 size becomes 200 x 80.
  float unitScale;
  // Scales the size about the pivot: with a bottom-left pivot at (600, 300) and a scale of 0.5, a
  // 100 x 40 widget keeps that corner and its top lies at 280.
  Vec2 nodeScale;
  UIRect expected;  // window pixels, origin top-left
};

class PlaceCases : public ::testing::TestWithParam<PlaceCase> {};

// The parent: a 1000 x 500 rectangle whose top-left corner is at (100, 50).
const UIRect kParent{100, 50, 1000, 500};

TEST_P(PlaceCases, PlacesRelativeToTheParent) {
  const PlaceCase& c = GetParam();
  RectTransform rt;
  rt.anchorMin = c.anchorMin;
  rt.anchorMax = c.anchorMax;
  rt.pivot = c.pivot;
  rt.anchoredPosition = c.anchoredPosition;
  rt.sizeDelta = c.sizeDelta;
  const UIRect r = RectTransform::Place(rt, kParent, c.unitScale, c.nodeScale);
  EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.what;
  EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.what;
  EXPECT_NEAR(r.width, c.expected.width, 1e-3) << c.what;
  EXPECT_NEAR(r.height, c.expected.height, 1e-3) << c.what;
}

// On a stretched axis sizeDelta is added to the span between the anchors, so -20 gives 1000 - 20 =
// 980. In the bottom stretch the anchors lie at y 550, the offset lifts the lower edge to 540, and
// a height of 40 puts the top at 500.
INSTANTIATE_TEST_SUITE_P(
    Layout, PlaceCases,
    ::testing::Values(
        PlaceCase{"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, 1, {1, 1}, {550, 280, 100, 40}},
        // y is up: a positive offset moves the widget towards the top.
        PlaceCase{"offset up and right", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 40}, 1, {1, 1}, {560, 260, 100, 40}},
        // The HUD's countdown: top-centre, 40 below the edge.
        PlaceCase{"top anchor", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -40}, {220, 56}, 1, {1, 1}, {490, 62, 220, 56}},
        PlaceCase{"bottom-left corner with corner pivot", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 30}, 1, {1, 1}, {100, 520, 50, 30}},
        PlaceCase{"stretch fills the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 1, {1, 1}, kParent},
        PlaceCase{"stretch with a margin of 10", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, 1, {1, 1}, {110, 60, 980, 480}},
        PlaceCase{"horizontal stretch along the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 40}, 1, {1, 1}, {100, 500, 1000, 40}},
        PlaceCase{"reference pixels scale", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {100, 40}, 2, {1, 1}, {520, 260, 200, 80}},
        PlaceCase{"node scale about the pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 40}, 1, {0.5f, 0.5f}, {600, 280, 50, 20}}));

TEST(Layout, CanvasScaleBlendsWidthAndHeight) {
  Canvas c;
  c.referenceResolution = {1280, 720};
  c.matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(c.ScaleFor({2560, 720}), 2);
  c.matchWidthOrHeight = 1;
  EXPECT_FLOAT_EQ(c.ScaleFor({2560, 720}), 1);
  c.matchWidthOrHeight = 0.5f;
  // Width alone gives 2 and height alone gives 1; the even blend is their geometric mean, about
  // 1.414, not the average 1.5.
  EXPECT_NEAR(c.ScaleFor({2560, 720}), std::sqrt(2.0f), 1e-5);
  EXPECT_FLOAT_EQ(c.ScaleFor({1920, 1080}), 1.5f);
  c.scaleWithScreen = false;
  EXPECT_FLOAT_EQ(c.ScaleFor({1920, 1080}), 1);
}

TEST(Layout, HierarchyIsLaidOutInDrawingOrderWithRectsOnEachWidget) {
  rendertest::World w;
  Node* root = w.Add("HUD");
  root->AddComponent<Canvas>();
  Node* bar = w.Add("HealthImage", root);
  auto* barRt = bar->AddComponent<RectTransform>();
  barRt->anchorMin = barRt->anchorMax = {0, 0};
  barRt->anchoredPosition = {170, 110};
  barRt->sizeDelta = {250, 24};
  Node* seg = w.Add("Segment 1", bar);
  auto* segRt = seg->AddComponent<RectTransform>();
  // With the anchors left at their default, the offset counts from the centre of the bar: -100 x
  // 1.5 = -150 window pixels.
  segRt->anchoredPosition = {-100, 0};
  segRt->sizeDelta = {46, 20};
  seg->AddComponent<Image>();
  Node* hidden = w.Add("Hidden", bar);
  hidden->AddComponent<RectTransform>();
  // An inactive node yields no element, so the five nodes here give four entries.
  hidden->SetActive(false);
  Node* last = w.Add("Last", root);
  last->AddComponent<Image>();  // no RectTransform: fills its parent

  std::vector<UIElement> out;
  UILayout::LayoutScene(*w.scene, {1920, 1080}, out);  // scale 1.5
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].node, root);
  EXPECT_EQ(out[1].node, bar);
  EXPECT_EQ(out[2].node, seg);
  EXPECT_EQ(out[3].node, last);
  // The bar's centre sits 170 x 110 reference pixels from the bottom-left.
  EXPECT_NEAR(barRt->screenRect().Center().x, 255, 1e-3);
  EXPECT_NEAR(barRt->screenRect().Center().y, 1080 - 165, 1e-3);
  EXPECT_NEAR(segRt->screenRect().width, 69, 1e-3);
  EXPECT_NEAR(segRt->screenRect().Center().x, 255 - 150, 1e-3);
  EXPECT_EQ(out[3].rect, (UIRect{0, 0, 1920, 1080}));
}

TEST(Layout, WidgetsWithoutACanvasGetADefaultOneAndOneWarning) {
  rendertest::World w;
  rendertest::LogCapture log;
  Node* hud = w.Add("HUD");
  Node* t = w.Add("Time", hud);
  auto* rt = t->AddComponent<RectTransform>();
  rt->sizeDelta = {200, 50};
  std::vector<UIElement> out;
  UILayout::LayoutScene(*w.scene, {1280, 720}, out);
  // A second pass over the same scene shows that the warning is not repeated each frame.
  UILayout::LayoutScene(*w.scene, {1280, 720}, out);
  EXPECT_EQ(rt->screenRect(), (UIRect{540, 335, 200, 50}));
  EXPECT_EQ(log.Count("/HUD"), 1);
}

}  // namespace
