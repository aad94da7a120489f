// The ad network's views as render overlays: a full-screen ad takes every
// pointer and its close button closes it; the banner takes the pointers on
// it and lays its text out once, not every frame.
#include <gtest/gtest.h>

#include "engine/ads/AdOverlay.h"
#include "engine/ads/AdOverlayLayout.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/render/Batch2D.h"
#include "engine/render/Font.h"
#include "engine/render/OverlayStack.h"
#include "engine/render/Picture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvents.h"
#include "tests/render/RenderTestSupport.h"

using namespace engine;

namespace {

// Counts the "OnClick" messages its node receives, which is how a test tells whether a tap got
// through the overlays to the button.
class AdTestClicks : public Component {
  LONGSHOT_COMPONENT_TYPE(AdTestClicks)
 public:
  int count = 0;
  void Awake() override {
    OnMessage("OnClick", [this](const MessageArg&) { ++count; });
  }
};
LONGSHOT_COMPONENT(AdTestClicks);

class AdViews : public ::testing::Test {
 protected:
  rendertest::World w;
  // With the manual clock a load completes only inside Tick. The network is declared before the
  // overlays because they are constructed from it, and it must also be destroyed after them.
  LocalAdNetwork ads{[] {
    LocalAdNetwork::Options o;
    o.manualClock = true;
    return o;
  }()};
  AdOverlay banner{ads, AdOverlay::Part::Banner};
  AdOverlay screen{ads, AdOverlay::Part::FullScreen};
  OverlayStack stack;
  UIEvents events;
  Button* play = nullptr;
  AdTestClicks* clicks = nullptr;

  void SetUp() override {
    ASSERT_TRUE(ads.Init("0123abcd", {AdUnit::Banner, AdUnit::Interstitial}));
    stack.Add(&banner, DrawLayer::kBanner);
    stack.Add(&screen, DrawLayer::kFullScreenAd);
    events.SetScreenSize({1280, 720});
    Node* canvas = w.Add("Canvas");
    // Without scaling, canvas units equal screen pixels, so the tests can tap at plain pixel
    // positions.
    canvas->AddComponent<Canvas>()->scaleWithScreen = false;
    Node* n = w.Add("Play", canvas);
    auto* rt = n->AddComponent<RectTransform>();
    // Anchored by its top left corner, the button covers x 100 to 300 and y 300 to 400 counted
    // down from the top, so a tap at (150, 320) lands inside it.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    rt->anchoredPosition = {100, -300};
    rt->sizeDelta = {200, 100};
    n->AddComponent<Image>();
    play = n->AddComponent<Button>();
    clicks = canvas->AddComponent<AdTestClicks>();
    // The click is routed by component and method name to the counter on the canvas, not on the
    // button's own node.
    EventEntry e;
    e.target = canvas;
    e.component = "AdTestClicks";
    e.method = "OnClick";
    play->onClick.Add(e);
  }
  // Presses and releases at one point with the same pointer id, which makes a full click. The
  // result tells whether the stack took the press; the release is not reported.
  bool Tap(Vec2 p) {
    const bool taken = stack.PointerDown(events, w.scene, 1, p);
    stack.PointerUp(events, w.scene, 1, p);
    return taken;
  }
};

TEST_F(AdViews, AFullScreenAdTakesEveryPointerAndItsCloseButtonCloses) {
  ads.LoadInterstitial();
  ads.Tick(1);
  ASSERT_TRUE(ads.IsInterstitialReady());
  ads.ShowInterstitial();
  ads.Tick(0);
  ASSERT_NE(ads.ViewState().kind, AdViewState::Kind::None);

  EXPECT_TRUE(Tap({150, 320}));
  EXPECT_EQ(clicks->count, 0) << "the ad covers the button";
  const AdOverlayLayout l = AdOverlayLayout::For(ads.ViewState(), {1280, 720});
  ASSERT_TRUE(l.closable);
  Tap(l.closeButton.Center());
  ads.Tick(0);
  EXPECT_EQ(ads.ViewState().kind, AdViewState::Kind::None);
  // The same point as the first tap: now that it counts, the earlier miss can only have come from
  // the ad covering the button.
  Tap({150, 320});
  EXPECT_EQ(clicks->count, 1);
}

TEST_F(AdViews, TheBannerTakesItsPointersAndLaysItsTextOutOnce) {
  ads.LoadBanner(BannerSize::Standard, BannerPosition::Top);
  ads.DisplayBanner();
  ads.Tick(1);
  const AdViewState state = ads.ViewState();
  ASSERT_TRUE(state.bannerVisible);
  const AdOverlayLayout l = AdOverlayLayout::For(state, {1280, 720});
  EXPECT_TRUE(Tap(l.banner.Center()));
  // Ten pixels left of the banner but within its height, so only the horizontal bound can reject
  // the point.
  EXPECT_FALSE(Tap({l.banner.x - 10, l.banner.y + 5})) << "beside the banner nothing is hit";

  PictureLibrary pictures{rendertest::TempDir("ads").path};
  FontSet fonts;
  // The pointer checks above need no font, so they have already run when the rest is skipped.
  if (!fonts.regular()) GTEST_SKIP() << "no system font to lay text out with";
  UIRenderer ui(pictures, fonts);
  Batch2D out;
  stack.Draw(ui, nullptr, {1280, 720}, out);
  const long first = ui.layoutCount();
  EXPECT_GT(first, 0);
  const size_t vertices = out.vertices().size();
  for (int frame = 0; frame < 5; ++frame) {
    // Draw appends to the batch, so it is emptied before each frame; otherwise the vertex count
    // below would cover several frames.
    out.Clear();
    stack.Draw(ui, nullptr, {1280, 720}, out);
  }
  EXPECT_EQ(ui.layoutCount(), first) << "the same banner is not laid out again";
  EXPECT_EQ(out.vertices().size(), vertices) << "and still draws all of its text";
  // A new size (a rotated phone) lays it out again.
  out.Clear();
  stack.Draw(ui, nullptr, {800, 480}, out);
  EXPECT_GT(ui.layoutCount(), first);
}

}  // namespace
