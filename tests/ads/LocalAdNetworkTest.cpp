// The local ad network's rules, on the manual clock: time moves only when the
// test ticks, and notifications are delivered from inside Tick.
#include "engine/ads/LocalAdNetwork.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "engine/ads/NullAdNetwork.h"
#include "engine/core/Log.h"
#include "AdRecorder.h"

namespace {

using engine::AdUnit;
using engine::AdViewState;
using engine::BannerPosition;
using engine::BannerSize;
using engine::LocalAdNetwork;
using testing::ElementsAre;
using testing::HasSubstr;
using Kind = AdViewState::Kind;

const std::vector<AdUnit> kAllUnits = {AdUnit::Banner, AdUnit::Interstitial, AdUnit::RewardedVideo,
                                       AdUnit::Offerwall};
constexpr char kKey[] = "9b2d07ea";

// Collects log lines and ad notifications so that tests can check both. The fixture's address also
// serves as the owner key for most subscriptions.
class LocalAdNetworkTest : public testing::Test {
 protected:
  void SetUp() override {
    // The sink captures the fixture, so TearDown has to remove it before the fixture is destroyed;
    // a later log line would otherwise write into a dead object.
    engine::Log::SetSink([this](engine::LogLevel level, const std::string& line) {
      std::lock_guard lock(logMutex);
      logged.push_back({level, line});
    });
  }
  void TearDown() override { engine::Log::SetSink({}); }

  // With the manual clock these are seconds of Tick time, not real time. A load time of 0 makes a
  // load complete at the next Tick, even Tick(0).
  LocalAdNetwork::Options Manual(float loadSeconds = 0.5f, float videoSeconds = 5.0f) {
    LocalAdNetwork::Options options;
    options.loadSeconds = loadSeconds;
    options.rewardedVideoSeconds = videoSeconds;
    options.manualClock = true;
    return options;
  }

  // Returns the text of lines at exactly this level, in the order logged; more severe levels are
  // not included.
  std::vector<std::string> Lines(engine::LogLevel level) {
    std::lock_guard lock(logMutex);
    std::vector<std::string> lines;
    for (auto& [l, line] : logged) {
      if (l == level) lines.push_back(line);
    }
    return lines;
  }

  std::mutex logMutex;
  std::vector<std::pair<engine::LogLevel, std::string>> logged;
  adtest::AdRecorder recorder;
};

// Checks each key twice: through the validator alone, and through what a network initialised with
// it will then serve. Both must agree.
TEST_F(LocalAdNetworkTest, AppKeyMustBeEightLowercaseHexDigits) {
  struct Case {
    const char* key;
    bool valid;
  };
  // The bad keys each break one rule: letter case, length, or a character outside 0-9 and a-f.
  // "0x2d07ea" has the right length and fails only on its x.
  const Case cases[] = {
      {"9b2d07ea", true},  {"00000000", true},  {"abcdef19", true},
      {"9B2D07EA", false},  // upper case
      {"9b2d07e", false},   {"9b2d07ea0", false}, {"", false},
      {"9b2d07eg", false},  {"9b2d 7ea", false},  {"0x2d07ea", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key \"") + c.key + "\"");
    EXPECT_EQ(engine::IsValidAdAppKey(c.key), c.valid);

    // The log and the recorder belong to the fixture and outlive each case's network, so they are
    // emptied here to keep one case's results out of the next.
    logged.clear();
    recorder.Clear();
    LocalAdNetwork ads(Manual(0, 1));
    ads.Subscribe(this, recorder.Handlers());
    EXPECT_EQ(ads.Init(c.key, kAllUnits), c.valid);
    ads.LoadBanner(BannerSize::Standard, BannerPosition::Top);
    ads.LoadInterstitial();
    ads.Tick(10);
    EXPECT_EQ(ads.IsInterstitialReady(), c.valid);
    EXPECT_EQ(ads.IsRewardedVideoAvailable(), c.valid);
    EXPECT_EQ(ads.ViewState().bannerVisible, c.valid);
    // No call asks for a video: a successful Init with the rewarded unit starts that load by
    // itself, hence exactly one notification.
    EXPECT_EQ(recorder.Count("available"), c.valid ? 1 : 0);
    if (c.valid) {
      EXPECT_TRUE(Lines(engine::LogLevel::Error).empty());
    } else {
      // Exactly one error, quoting the rejected key. Lines at other levels, such as warnings about
      // the requests that follow, do not affect this match.
      EXPECT_THAT(Lines(engine::LogLevel::Error),
                  ElementsAre(HasSubstr(std::string("\"") + c.key + "\"")));
      ads.ShowInterstitial();
      ads.ShowRewardedVideo();
      EXPECT_EQ(ads.ViewState().kind, Kind::None);
    }
  }
}

// A failed Init leaves the network open to another attempt. After a success, the same key is
// accepted silently, while a different one still returns true but logs a warning that quotes it.
TEST_F(LocalAdNetworkTest, BadKeyCanBeCorrectedButAGoodOneIsNotReplaced) {
  LocalAdNetwork ads(Manual(0));
  EXPECT_FALSE(ads.Init("nope", kAllUnits));
  EXPECT_TRUE(ads.Init(kKey, kAllUnits));
  EXPECT_TRUE(ads.Init(kKey, kAllUnits)) << "every scene initialises again";
  EXPECT_TRUE(Lines(engine::LogLevel::Warning).empty());
  EXPECT_TRUE(ads.Init("0123abcd", kAllUnits));
  EXPECT_THAT(Lines(engine::LogLevel::Warning), ElementsAre(HasSubstr("\"0123abcd\"")));
}

TEST_F(LocalAdNetworkTest, InterstitialLoadsShowsClosesAndTheNextOneLoads) {
  LocalAdNetwork ads(Manual(0.5f));
  // What the game's ad service does: load the next one when one closes.
  ads.Subscribe(this, {.interstitialClosed = [&] {
                         recorder.Handlers().interstitialClosed();
                         ads.LoadInterstitial();
                       }});
  ASSERT_TRUE(ads.Init(kKey, kAllUnits));
  ads.LoadInterstitial();
  ads.ShowInterstitial();
  EXPECT_EQ(ads.ViewState().kind, Kind::None) << "not loaded yet: showing does nothing";

  ads.Tick(0.4f);
  EXPECT_FALSE(ads.IsInterstitialReady());
  // 0.4 + 0.1 reaches the 0.5 second load time, so the ad becomes ready on this tick and not on
  // the one before.
  ads.Tick(0.1f);
  ASSERT_TRUE(ads.IsInterstitialReady());

  ads.ShowInterstitial();
  // Kept as a copy, because its title is compared with the next ad's after this one is gone.
  AdViewState shown = ads.ViewState();
  EXPECT_EQ(shown.kind, Kind::Interstitial);
  EXPECT_TRUE(shown.closable);
  EXPECT_FALSE(shown.title.empty());
  EXPECT_FALSE(ads.IsInterstitialReady()) << "showing consumes the loaded ad";
  ads.Tick(60);
  EXPECT_EQ(ads.ViewState().kind, Kind::Interstitial) << "an interstitial waits for the user";
  EXPECT_EQ(recorder.Count("closed"), 0);

  // Close changes the view at once but only queues the notification, which the next Tick delivers.
  ads.Close();
  EXPECT_EQ(ads.ViewState().kind, Kind::None);
  EXPECT_EQ(recorder.Count("closed"), 0) << "delivered by the network's clock, not by Close";
  // Delivers "closed", and the handler then starts the next load. That load needs its own 0.5
  // seconds, so nothing is ready until the later tick.
  ads.Tick(0);
  EXPECT_EQ(recorder.Count("closed"), 1);

  EXPECT_FALSE(ads.IsInterstitialReady());
  ads.Tick(0.5f);
  ASSERT_TRUE(ads.IsInterstitialReady()) << "the closed handler's load completed";
  ads.ShowInterstitial();
  EXPECT_NE(ads.ViewState().title, shown.title) << "house ads rotate";
  ads.Finish();
  ads.Tick(0);
  EXPECT_EQ(recorder.Count("closed"), 2) << "Finish on an interstitial closes it";
  EXPECT_EQ(recorder.Count("rewarded"), 0);
}

TEST_F(LocalAdNetworkTest, LoadingAgainWhileLoadingOrReadyKeepsTheFirstLoad) {
  LocalAdNetwork ads(Manual(1.0f));
  ASSERT_TRUE(ads.Init(kKey, kAllUnits));
  ads.LoadInterstitial();
  ads.Tick(0.6f);
  // The first load is due at 1.0. Restarted here at 0.6 it would be due at 1.6, and the check
  // after the next 0.4 seconds would fail.
  ads.LoadInterstitial();  // must not restart the one-second load
  ads.Tick(0.4f);
  EXPECT_TRUE(ads.IsInterstitialReady());
  // Asking again with an ad already loaded must not discard it and start over.
  ads.LoadInterstitial();
  EXPECT_TRUE(ads.IsInterstitialReady());
}

TEST_F(LocalAdNetworkTest, HouseAdsRotateRoundRobin) {
  LocalAdNetwork ads(Manual(0));
  ASSERT_TRUE(ads.Init(kKey, {AdUnit::Interstitial}));
  const auto houseAds = LocalAdNetwork::HouseAds();
  // With a single house ad every title would match and the test would prove nothing about
  // rotation.
  ASSERT_GE(houseAds.size(), 2u);
  std::vector<std::string> titles;
  // Shows one more ad than there are: with three house ads, the fourth title must be the first
  // again.
  for (std::size_t i = 0; i < houseAds.size() + 1; ++i) {
    ads.LoadInterstitial();
    ads.Tick(0);
    ads.ShowInterstitial();
    titles.push_back(ads.ViewState().title);
    ads.Close();
  }
  for (std::size_t i = 0; i < houseAds.size(); ++i) EXPECT_EQ(titles[i], houseAds[i].title);
  EXPECT_EQ(titles.back(), titles.front());
}

TEST_F(LocalAdNetworkTest, RewardedVideoBecomesAvailableAfterInit) {
  LocalAdNetwork ads(Manual(0.5f));
  ads.Subscribe(this, recorder.Handlers());
  // Time passed before Init does not count towards the load: after Init it still takes 0.25 + 0.25
  // seconds to reach the 0.5 set above.
  ads.Tick(1);
  EXPECT_FALSE(ads.IsRewardedVideoAvailable());
  ASSERT_TRUE(ads.Init(kKey, kAllUnits));
  ads.Tick(0.25f);
  EXPECT_FALSE(ads.IsRewardedVideoAvailable());
  ads.ShowRewardedVideo();
  EXPECT_EQ(ads.ViewState().kind, Kind::None) << "no video available: nothing shown";
  ads.Tick(0.25f);
  EXPECT_TRUE(ads.IsRewardedVideoAvailable());
  // The match is on the whole list, so neither the early tick nor the refused show may have sent
  // anything.
  EXPECT_THAT(recorder.Events(), ElementsAre("available"));
}

// How a shown rewarded video can end, and whether it pays.
TEST_F(LocalAdNetworkTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  enum class Ending { RunsOut, Finish, CloseEarly };
  struct Case {
    const char* name;
    Ending ending;
    bool pays;
  };
  const Case cases[] = {
      {"countdown runs out", Ending::RunsOut, true},
      {"Finish", Ending::Finish, true},
      {"closed early", Ending::CloseEarly, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.Clear();
    LocalAdNetwork ads(Manual(0.5f, 5.0f));
    ASSERT_TRUE(ads.Init(kKey, kAllUnits));
    ads.Tick(0.5f);
    ASSERT_TRUE(ads.IsRewardedVideoAvailable());
    // Subscribed only after the first video is ready, so its "available" is not recorded and the
    // list starts with the show.
    ads.Subscribe(this, recorder.Handlers());

    ads.ShowRewardedVideo();
    AdViewState shown = ads.ViewState();
    EXPECT_EQ(shown.kind, Kind::Rewarded);
    EXPECT_FLOAT_EQ(shown.secondsLeft, 5.0f);
    EXPECT_FLOAT_EQ(shown.duration, 5.0f);
    EXPECT_TRUE(shown.closable);
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    ads.ShowRewardedVideo();  // a second press while it plays changes nothing
    ads.Tick(4.0f);
    // 5 seconds less the 4 ticked leaves 1, which the countdown case below then uses up.
    EXPECT_NEAR(ads.ViewState().secondsLeft, 1.0f, 1e-4);
    EXPECT_EQ(recorder.Count("rewarded"), 0);

    switch (c.ending) {
      // A countdown that runs out is delivered by the same Tick that ends it. Finish and Close are
      // calls from outside the clock, so they need a zero tick to deliver their result.
      case Ending::RunsOut: ads.Tick(1.0f); break;
      case Ending::Finish: ads.Finish(); ads.Tick(0); break;
      case Ending::CloseEarly: ads.Close(); ads.Tick(0); break;
    }
    EXPECT_EQ(ads.ViewState().kind, Kind::None);
    ads.Tick(0.5f);  // the next video loads
    // A long extra wait with the next video ready: any repeated reward or availability would show
    // up in the exact lists below.
    ads.Tick(30);
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
    if (c.pays) {
      // The order is part of the rule: showing uses up the video, the reward follows at its end,
      // and the next load then reports availability.
      EXPECT_THAT(recorder.Events(), ElementsAre("unavailable", "rewarded", "available"));
      EXPECT_THAT(recorder.Placements(), ElementsAre(testing::Not(testing::IsEmpty())));
    } else {
      // Closing early still brings a new video; only the reward is lost.
      EXPECT_THAT(recorder.Events(), ElementsAre("unavailable", "available"));
    }
    EXPECT_EQ(recorder.Count("closed"), 0) << "a rewarded video is not an interstitial";
  }
}

TEST_F(LocalAdNetworkTest, ApplicationPauseFreezesTheCountdown) {
  LocalAdNetwork ads(Manual(0, 5.0f));
  ads.Subscribe(this, recorder.Handlers());
  ASSERT_TRUE(ads.Init(kKey, kAllUnits));
  ads.Tick(0);
  ads.ShowRewardedVideo();
  ads.Tick(2);
  ads.OnApplicationPause(true);
  // Far longer than the 3 seconds left, so a countdown that ignored the pause would end and pay
  // here.
  ads.Tick(100);
  EXPECT_NEAR(ads.ViewState().secondsLeft, 3.0f, 1e-4);
  EXPECT_EQ(recorder.Count("rewarded"), 0);
  ads.OnApplicationPause(false);
  // 2 seconds before the pause and 2.9 after make 4.9 of 5, still unpaid; the last 0.1 completes
  // the video.
  ads.Tick(2.9f);
  EXPECT_EQ(recorder.Count("rewarded"), 0);
  ads.Tick(0.1f);
  EXPECT_EQ(recorder.Count("rewarded"), 1);
}

TEST_F(LocalAdNetworkTest, BannerShowsOnceLoadedAndFollowsDisplayHideDestroy) {
  LocalAdNetwork ads(Manual(0.5f));
  ASSERT_TRUE(ads.Init(kKey, kAllUnits));
  ads.LoadBanner(BannerSize::Standard, BannerPosition::Top);
  EXPECT_FALSE(ads.ViewState().bannerVisible);
  // The banner appears as soon as its load completes, with no DisplayBanner call.
  ads.Tick(0.5f);
  AdViewState state = ads.ViewState();
  EXPECT_TRUE(state.bannerVisible);
  EXPECT_EQ(state.bannerPosition, BannerPosition::Top);
  EXPECT_FALSE(state.bannerTitle.empty());
  EXPECT_EQ(engine::BannerSizeDp(state.bannerSize), engine::Vec2(320, 50));

  ads.HideBanner();
  EXPECT_FALSE(ads.ViewState().bannerVisible);
  // Hiding keeps the loaded banner, so it returns without another load or tick. Destroying drops
  // it, and DisplayBanner alone then has no effect.
  ads.DisplayBanner();
  EXPECT_TRUE(ads.ViewState().bannerVisible);
  ads.DestroyBanner();
  EXPECT_FALSE(ads.ViewState().bannerVisible);
  ads.DisplayBanner();
  EXPECT_FALSE(ads.ViewState().bannerVisible) << "a destroyed banner needs a new load";
  ads.LoadBanner(BannerSize::Large, BannerPosition::Bottom);
  ads.Tick(0.5f);
  EXPECT_TRUE(ads.ViewState().bannerVisible);
  EXPECT_EQ(ads.ViewState().bannerPosition, BannerPosition::Bottom);
}

TEST_F(LocalAdNetworkTest, RequestsBeforeInitOrForUnitsNotInitialisedAreIgnoredWithAWarning) {
  LocalAdNetwork ads(Manual(0));
  ads.LoadInterstitial();
  ads.LoadInterstitial();
  ads.Tick(1);
  EXPECT_FALSE(ads.IsInterstitialReady());
  // Two early requests but one line: the matcher accepts exactly one warning, so a repeat of the
  // same mistake must stay silent.
  EXPECT_THAT(Lines(engine::LogLevel::Warning), ElementsAre(HasSubstr("before Init")));

  // Emptied so that the next match sees only the warning for the unit left out of Init, not the
  // one above.
  logged.clear();
  ASSERT_TRUE(ads.Init(kKey, {AdUnit::Banner}));
  ads.LoadInterstitial();
  ads.Tick(1);
  EXPECT_FALSE(ads.IsInterstitialReady());
  EXPECT_FALSE(ads.IsRewardedVideoAvailable());
  EXPECT_THAT(Lines(engine::LogLevel::Warning), ElementsAre(HasSubstr("interstitial")));
}

// The owner pointer is the key of a subscription: subscribing with it again swaps the handlers
// instead of adding a second listener.
TEST_F(LocalAdNetworkTest, SubscribingAnOwnerAgainReplacesItsHandlers) {
  LocalAdNetwork ads(Manual(0));
  adtest::AdRecorder second;
  ads.Subscribe(this, recorder.Handlers());
  ads.Subscribe(this, recorder.Handlers());
  ASSERT_TRUE(ads.Init(kKey, kAllUnits));
  ads.Tick(0);
  EXPECT_EQ(recorder.Count("available"), 1) << "the same owner twice is still one listener";

  ads.Subscribe(this, second.Handlers());
  // Uses the video loaded by the earlier tick. Everything from the show onwards must reach the new
  // handlers only.
  ads.ShowRewardedVideo();
  ads.Finish();
  ads.Tick(0);
  EXPECT_EQ(recorder.Count("rewarded"), 0) << "replaced handlers are not called";
  EXPECT_EQ(second.Count("rewarded"), 1);
}

TEST_F(LocalAdNetworkTest, UnsubscribedOwnerGetsNothingOthersStillDo) {
  LocalAdNetwork ads(Manual(0));
  adtest::AdRecorder other;
  // Only the address matters, as a second owner distinct from the fixture.
  int otherOwner = 0;
  ads.Subscribe(this, recorder.Handlers());
  ads.Subscribe(&otherOwner, other.Handlers());
  ads.Unsubscribe(this);
  ads.Unsubscribe(this);  // harmless
  EXPECT_FALSE(ads.IsSubscribed(this));
  EXPECT_TRUE(ads.IsSubscribed(&otherOwner));
  ASSERT_TRUE(ads.Init(kKey, kAllUnits));
  ads.LoadInterstitial();
  ads.Tick(0);
  ads.ShowInterstitial();
  ads.Close();
  ads.Tick(0);
  EXPECT_TRUE(recorder.Events().empty());
  // "available" comes from the video that loads after Init, "closed" from the interstitial; the
  // remaining owner receives both.
  EXPECT_THAT(other.Events(), ElementsAre("available", "closed"));
}

TEST_F(LocalAdNetworkTest, HandlerMayUnsubscribeAnotherOwnerMidDelivery) {
  LocalAdNetwork ads(Manual(0));
  int first = 0, second = 0;
  int secondCalls = 0;
  // Unsubscribing from inside a handler must neither deadlock nor upset the delivery in progress.
  // The test also depends on owners being called in the order they subscribed: if the second went
  // first, its count would be 1.
  ads.Subscribe(&first, {.rewardedVideoAvailabilityChanged = [&](bool) { ads.Unsubscribe(&second); }});
  ads.Subscribe(&second, {.rewardedVideoAvailabilityChanged = [&](bool) { ++secondCalls; }});
  ASSERT_TRUE(ads.Init(kKey, kAllUnits));
  ads.Tick(0);
  EXPECT_EQ(secondCalls, 0) << "removed before its turn in the same delivery";
}

// The null network refuses even a well-formed key, and every later request must be a harmless
// no-op.
TEST_F(LocalAdNetworkTest, NullNetworkNeverServes) {
  engine::NullAdNetwork ads;
  ads.Subscribe(this, recorder.Handlers());
  EXPECT_FALSE(ads.Init(kKey, kAllUnits));
  EXPECT_FALSE(ads.Init(kKey, kAllUnits));
  // Two Init calls, one info line.
  EXPECT_EQ(Lines(engine::LogLevel::Info).size(), 1u) << "announced once, not per scene";
  ads.LoadBanner(BannerSize::Standard, BannerPosition::Top);
  ads.LoadInterstitial();
  ads.ShowInterstitial();
  ads.ShowRewardedVideo();
  EXPECT_FALSE(ads.IsInterstitialReady());
  EXPECT_FALSE(ads.IsRewardedVideoAvailable());
  AdViewState state = ads.ViewState();
  EXPECT_EQ(state.kind, Kind::None);
  EXPECT_FALSE(state.bannerVisible);
  // Subscribing is accepted, but no handler is called for any of the requests above.
  EXPECT_TRUE(recorder.Events().empty());
}

}  // namespace
