/*
 * Checks the desktop ad service from outside, through its callbacks, its queries and what the
 * engine's input and UI report, while frames of fixed length stand in for real time. Each test
 * builds a World, whose service reports into one shared list of event lines, and starts with loads
 * already pending. An ad has to load before it can be shown, so the tests first run past the load
 * time, then call Show, and run on for the callbacks, which arrive with later frames. Touch
 * blocking and removal by Hide take effect at once, so those are checked with no frame in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/DesktopAdService.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/input/Input.h"
#include "platform/render/Button.h"
#include "platform/render/RectTransform.h"
#include "platform/render/UiSystem.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The types combine as bits. BannerTop is not listed because it is a code for showing a banner,
// and the Banner bit is enough to allow it.
constexpr int kAllTypes = AdType::Interstitial | AdType::Banner | AdType::NonSkippableVideo;

using Events = std::vector<std::string>;

// Every callback as a line, in order.
struct Recorder final : InterstitialCallbacks, BannerCallbacks, NonSkippableVideoCallbacks {
    // Tests compare this list whole, so an extra, missing or reordered callback fails them. The
    // bool passed to the loaded callbacks is dropped.
    Events events;
    void onInterstitialLoaded(bool) override { events.push_back("interstitial loaded"); }
    void onInterstitialFailedToLoad() override { events.push_back("interstitial failed"); }
    void onInterstitialShown() override { events.push_back("interstitial shown"); }
    void onInterstitialClosed() override { events.push_back("interstitial closed"); }
    void onInterstitialClicked() override { events.push_back("interstitial clicked"); }
    void onInterstitialExpired() override { events.push_back("interstitial expired"); }
    void onBannerLoaded(bool) override { events.push_back("banner loaded"); }
    void onBannerFailedToLoad() override { events.push_back("banner failed"); }
    void onBannerShown() override { events.push_back("banner shown"); }
    void onBannerClicked() override { events.push_back("banner clicked"); }
    void onBannerExpired() override { events.push_back("banner expired"); }
    void onNonSkippableVideoLoaded(bool) override { events.push_back("video loaded"); }
    void onNonSkippableVideoFailedToLoad() override { events.push_back("video failed"); }
    void onNonSkippableVideoShown() override { events.push_back("video shown"); }
    // The flag goes into the text so that a video closed early cannot pass for one watched to its
    // end.
    void onNonSkippableVideoClosed(bool finished) override {
        events.push_back(finished ? "video closed finished" : "video closed early");
    }
    void onNonSkippableVideoFinished() override { events.push_back("video finished"); }
    void onNonSkippableVideoExpired() override { events.push_back("video expired"); }
};

// A fill rate of 1 makes each load succeed and a gap of 0 lets a placement repeat at once, so a
// test changes only what it is about. Some tests wait a literal 2.1 seconds for the 2 second load,
// so a longer loadSeconds here would break them.
AdSettings TestSettings() {
    AdSettings s;
    s.loadSeconds = 2;
    s.fillRate = 1;
    s.interstitialCloseAfter = 3;
    s.interstitialSeconds = 8;
    s.videoSeconds = 5;
    s.placementGapSeconds = 0;
    return s;
}

// Spots all over the screen, the top-right corner of the close button among them.
const Vec2 kEverywhere[] = {{40, 40},    {640, 40}, {1240, 40}, {40, 360},   {640, 360},
                            {1240, 360}, {40, 680}, {640, 680}, {1240, 680}, {1216, 656}};

// A headless engine with the service started, frames of a fixed length.
struct World {
    explicit World(AdSettings settings = TestSettings(), int mask = kAllTypes, uint64_t seed = 7)
        : ads(engine, settings, seed) {
        // The callbacks are registered before Initialize starts the loading, so no event can come
        // before there is a listener.
        ads.SetInterstitialCallbacks(&recorder);
        ads.SetBannerCallbacks(&recorder);
        ads.SetNonSkippableVideoCallbacks(&recorder);
        ads.Initialize("key", mask, false);
    }
    void Run(double seconds) {
        // Rounds to whole frames: 1.95 seconds is 117 frames, kFrame is exactly one, and less than
        // half a frame runs none.
        for (long i = std::lround(seconds / kFrame); i > 0; --i) engine.Frame(kFrame);
    }
    // Press and lift, as the window does for a click, then the frame that takes it.
    void Tap(Vec2 at) {
        UiSystem& ui = UiSystem::Of(engine);
        ui.PointerDown(TouchTracker::kMouseId, at);
        ui.PointerUp(TouchTracker::kMouseId, at);
        engine.Frame(kFrame);
    }
    void TapEverywhere() {
        // Each tap runs a frame, so one pass over the ten spots also moves the clock by 10/60,
        // about 0.17 seconds.
        for (Vec2 at : kEverywhere) Tap(at);
    }
    // The list replaces the whole set of touches, so a finger left out of the next call counts as
    // lifted.
    void Hold(const std::vector<int>& fingers) {
        std::vector<Touch> touches;
        for (int id : fingers) touches.push_back({id, {300, 300}, TouchPhase::Stationary});
        Input::Of(engine).SetTouches(touches);
    }
    size_t GameTouches() { return Input::Of(engine).touches().size(); }
    double now() const { return engine.time().unscaledTime(); }

    // Members are destroyed in reverse order, so the service goes first, while the recorder and
    // the engine it was given still exist. The log capture is declared first to cover the life of
    // all the others.
    test::LogCapture log;
    Engine engine;
    Recorder recorder;
    DesktopAdService ads;
};

TEST(DesktopAdServiceTest, AdsLoadLoadSecondsAfterStartAtTheFillRateAndOnlyForTheMask) {
    struct Case {
        const char* what;
        float fillRate;
        int mask;
        std::vector<int> loaded;  // after three load periods
        Events events;
    };
    const Case cases[] = {
        {"every fill comes",
         1,
         kAllTypes,
         {AdType::Interstitial, AdType::Banner, AdType::NonSkippableVideo},
         {"interstitial loaded", "banner loaded", "video loaded"}},
        {"no fill ever comes, and each failed load tries again",
         0,
         kAllTypes,
         {},
         {"interstitial failed", "banner failed", "video failed", "interstitial failed",
          "banner failed", "video failed", "interstitial failed", "banner failed", "video failed"}},
        {"only the types asked for",
         1,
         AdType::Interstitial,
         {AdType::Interstitial},
         {"interstitial loaded"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdSettings settings = TestSettings();
        settings.fillRate = c.fillRate;
        World w(settings, c.mask);
        // Stops three frames short of the first load, at 1.95 of 2 seconds.
        w.Run(settings.loadSeconds - 0.05);
        for (int type : {AdType::Interstitial, AdType::Banner, AdType::NonSkippableVideo})
            EXPECT_FALSE(w.ads.IsLoaded(type)) << type;
        EXPECT_TRUE(w.recorder.events.empty());
        // Brings the total to 6.05 seconds, just past the third load period. A type that fails
        // reports at about 2, 4 and 6 seconds, while a filled one reports once, because its ad
        // stays loaded until it is shown.
        w.Run(2 * settings.loadSeconds + 0.1);
        for (int type : {AdType::Interstitial, AdType::Banner, AdType::NonSkippableVideo}) {
            bool expected = std::count(c.loaded.begin(), c.loaded.end(), type) > 0;
            EXPECT_EQ(w.ads.IsLoaded(type), expected) << type;
        }
        EXPECT_EQ(w.recorder.events, c.events);
    }
}

TEST(DesktopAdServiceTest, FillsRepeatWithTheSeedAndLeaveTheGlobalRandomSourceAlone) {
    auto run = [](uint64_t seed) {
        AdSettings settings = TestSettings();
        // At one half the outcome of each load depends on the random draws, which is what makes
        // the seed visible in the events.
        settings.fillRate = 0.5f;
        World w(settings, kAllTypes, seed);
        // Each show takes the ad, so loading goes on for the whole run.
        for (int i = 0; i < 40; ++i) {
            w.Run(settings.loadSeconds);
            if (w.ads.IsLoaded(AdType::Banner))
                w.ads.Show(AdType::BannerTop, "b" + std::to_string(i));
            // Called whether or not a banner went up. Without it the first banner would stay and
            // every later Show would be refused.
            w.ads.Hide(AdType::Banner);
        }
        return w.recorder.events;
    };
    Random::Global().Seed(99);
    Events first = run(3);
    Random expected(99);
    // If the service had drawn from the global source during the run, its next value would no
    // longer be the first one of a fresh generator with the same seed.
    EXPECT_EQ(Random::Global().NextU64(), expected.NextU64());
    EXPECT_EQ(run(3), first);
    EXPECT_NE(run(4), first);
    // Both outcomes must turn up in the 40 rounds, or the equal runs above would prove little.
    EXPECT_GT(std::count(first.begin(), first.end(), "banner failed"), 5);
    EXPECT_GT(std::count(first.begin(), first.end(), "banner shown"), 5);
}

TEST(DesktopAdServiceTest, ShowNeedsALoadedAdAndThePlacementRules) {
    struct Case {
        const char* what;
        std::function<void(World&)> before;
        int type;
        const char* placement;
        // The two differ when nothing is loaded yet: CanShow looks at the mask, the screen and the
        // placement gap, while Show also needs a loaded ad.
        bool canShow, shows;
        int mask = kAllTypes;
    };
    auto settle = [](World& w) { w.Run(2.1); };
    // Shows a first ad and waits, to set up the state the second Show meets. With a gap of 20
    // seconds, a wait of 8.5 outlasts the 8 second interstitial but not the gap, and 20.5 outlasts
    // both. The inner lambda copies its arguments because it runs after this call has returned.
    auto after = [](int type, const char* placement, double wait) {
        return [=](World& w) {
            w.Run(2.1);
            ASSERT_TRUE(w.ads.Show(type, placement));
            w.Run(wait);
        };
    };
    const Case cases[] = {
        {"nothing loaded yet", [](World&) {}, AdType::Interstitial, "A", true, false},
        {"loaded and allowed", settle, AdType::Interstitial, "A", true, true},
        {"the banner by its top code", settle, AdType::BannerTop, "LobbyBanner", true, true},
        {"a type outside the mask", settle, AdType::NonSkippableVideo, "A", false, false,
         AdType::Interstitial | AdType::Banner},
        {"an ad already on screen", after(AdType::NonSkippableVideo, "V", 1), AdType::Interstitial,
         "A", false, false},
        {"a banner already up", after(AdType::BannerTop, "LobbyBanner", 3), AdType::Banner,
         "LevelBanner", false, false},
        {"the same placement within the gap", after(AdType::Interstitial, "A", 8.5),
         AdType::Interstitial, "A", false, false},
        {"another placement within the gap", after(AdType::Interstitial, "A", 8.5),
         AdType::Interstitial, "B", true, true},
        {"the same placement after the gap", after(AdType::Interstitial, "A", 20.5),
         AdType::Interstitial, "A", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdSettings settings = TestSettings();
        settings.placementGapSeconds = 20;
        World w(settings, c.mask);
        c.before(w);
        Events before = w.recorder.events;
        int onScreen = w.ads.OnScreen();
        EXPECT_EQ(w.ads.CanShow(c.type, c.placement), c.canShow);
        EXPECT_EQ(w.ads.Show(c.type, c.placement), c.shows);
        if (!c.shows) {
            EXPECT_EQ(w.ads.OnScreen(), onScreen);
            // A refused show must stay silent too, and a wrongly queued callback would only come
            // out in a later frame.
            w.Run(0.1);
            EXPECT_EQ(w.recorder.events, before);
            continue;
        }
        // A show takes the loaded ad; the next one is ready a load later.
        EXPECT_FALSE(w.ads.IsLoaded(c.type));
        // Loading goes on under the ad: the interstitial is still on screen at this point.
        w.Run(settings.loadSeconds + 0.05);
        EXPECT_TRUE(w.ads.IsLoaded(c.type));
    }
}

TEST(DesktopAdServiceTest, AFullScreenAdEndsOnceByItsCloseButtonOrByItsClock) {
    struct Case {
        const char* what;
        int type;
        bool tapClose;  // as soon as it shows
        double endsAt;  // seconds after the show
        Events events;
    };
    const AdSettings s = TestSettings();
    const Case cases[] = {
        {"interstitial closed by its button",
         AdType::Interstitial,
         true,
         s.interstitialCloseAfter,
         {"interstitial shown", "interstitial closed"}},
        {"interstitial left alone",
         AdType::Interstitial,
         false,
         s.interstitialSeconds,
         {"interstitial shown", "interstitial closed"}},
        {"video, whatever is tapped",
         AdType::NonSkippableVideo,
         true,
         s.videoSeconds,
         {"video shown", "video finished", "video closed finished"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.Run(s.loadSeconds + 0.1);
        w.recorder.events.clear();
        ASSERT_TRUE(w.ads.Show(c.type, "P"));
        const double shownAt = w.now();
        double endedAt = -1;
        // The 20 second limit ends the loop for an ad that never closes. endedAt then stays at -1
        // and the time check below fails.
        while (w.now() - shownAt < 20 && endedAt < 0) {
            double shown = w.now() - shownAt;
            // The close button is there exactly from its time on, and only on an interstitial.
            bool button = c.type == AdType::Interstitial && shown >= s.interstitialCloseAfter;
            EXPECT_EQ(w.ads.CloseButton() != nullptr, button) << shown;
            // Until the button exists, a tapping case taps all over the screen, the button's
            // corner included, so an ad that could be closed too soon would end early here.
            if (c.tapClose && w.ads.CloseButton())
                w.Tap(w.ads.CloseButton()->GetComponent<RectTransform>()->ScreenRect().center());
            else if (c.tapClose)
                w.TapEverywhere();
            else
                w.Run(kFrame);
            if (!w.ads.OnScreen()) endedAt = w.now() - shownAt;
        }
        // The tolerance has to cover a whole pass of TapEverywhere, since the end is noticed only
        // after its ten frames.
        EXPECT_NEAR(endedAt, c.endsAt, 0.2);
        w.Run(s.interstitialSeconds + 1);  // nothing more comes
        // The next ad loads meanwhile; that is not what this is about.
        std::erase_if(w.recorder.events,
                      [](const std::string& e) { return e.ends_with(" loaded"); });
        EXPECT_EQ(w.recorder.events, c.events);
    }
}

TEST(DesktopAdServiceTest, TheGameReadsNoTouchesWhileAFullScreenAdIsUpNorTheFingerHeldThrough) {
    const AdSettings s = TestSettings();
    struct Case {
        int type;
        bool blocks;
        double lasts;
    };
    const Case cases[] = {{AdType::Interstitial, true, s.interstitialSeconds},
                          {AdType::NonSkippableVideo, true, s.videoSeconds},
                          {AdType::BannerTop, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        World w;
        w.Run(s.loadSeconds + 0.1);
        w.Hold({1});
        EXPECT_EQ(w.GameTouches(), 1u);
        ASSERT_TRUE(w.ads.Show(c.type, "P"));
        EXPECT_EQ(w.GameTouches(), c.blocks ? 0u : 1u);
        w.Hold({1, 2});  // another finger lands on the ad
        w.Run(1);
        EXPECT_EQ(w.GameTouches(), c.blocks ? 0u : 2u);
        // Together with the second already run, this outlasts either full-screen ad. The banner
        // has no clock, so the Hide that follows is what removes it.
        w.Run(c.lasts);
        w.ads.Hide(AdType::Banner);
        w.Run(kFrame);
        EXPECT_EQ(w.ads.OnScreen(), 0);
        // Held through the ad, the fingers stay the ad's until they lift.
        EXPECT_EQ(w.GameTouches(), c.blocks ? 0u : 2u);
        // Finger 1 lifts but finger 2 was down during the ad, so it is still withheld.
        w.Hold({2});
        EXPECT_EQ(w.GameTouches(), c.blocks ? 0u : 1u);
        // With every finger up the hold ends, and the same id pressed again counts as a new touch.
        w.Hold({});
        w.Hold({2});
        EXPECT_EQ(w.GameTouches(), 1u);
    }
}

TEST(DesktopAdServiceTest, TheBannerIsAStripAtTheTopUntilHidden) {
    World w;
    w.Run(2.1);
    // y grows upwards, so 700 is near the top edge.
    const Vec2 top{640, 700}, middle{640, 360};
    ASSERT_TRUE(w.ads.Show(AdType::BannerTop, "LobbyBanner"));
    w.Run(kFrame);
    UiSystem& ui = UiSystem::Of(w.engine);
    EXPECT_FALSE(ui.RaycastAll(top).empty());
    EXPECT_TRUE(ui.RaycastAll(middle).empty());
    w.ads.Hide(AdType::Banner);
    EXPECT_TRUE(ui.RaycastAll(top).empty());
    // Hiding a banner adds no event: the list ends with its being shown.
    EXPECT_EQ(w.recorder.events,
              (Events{"interstitial loaded", "banner loaded", "video loaded", "banner shown"}));
}

TEST(DesktopAdServiceTest, ASceneChangeTakesTheAdAwaySilentlyAndTheNextStartGoesOn) {
    const AdSettings s = TestSettings();
    World w;
    w.Run(s.loadSeconds + 0.1);
    w.Hold({1});
    w.recorder.events.clear();
    // Gone before its first frame: not even its shown callback comes.
    ASSERT_TRUE(w.ads.Show(AdType::Interstitial, "P"));
    w.engine.UnloadScene();
    EXPECT_EQ(w.ads.OnScreen(), 0);
    EXPECT_FALSE(w.ads.Show(AdType::NonSkippableVideo, "V"));  // no scene to draw in
    // The unload must also end the touch blocking, so a finger that lands afterwards reaches the
    // game.
    w.Hold({});
    w.Hold({3});
    EXPECT_EQ(w.GameTouches(), 1u);
    w.Run(s.loadSeconds + 1);
    EXPECT_TRUE(w.recorder.events.empty());
    EXPECT_FALSE(w.ads.IsLoaded(AdType::Interstitial));  // loading waits for a new host

    w.ads.Initialize("key", kAllTypes, false);
    w.Run(s.loadSeconds);
    // Only the interstitial was used up by its show. The banner and the video loaded before the
    // unload are kept, so they do not report again, and the video can be shown right away.
    EXPECT_EQ(w.recorder.events, Events{"interstitial loaded"});
    EXPECT_TRUE(w.ads.Show(AdType::NonSkippableVideo, "V"));
}

}  // namespace
}  // namespace tw
