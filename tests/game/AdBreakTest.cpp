/*
 * Plays the level flow against a fake ad SDK and checks when an interstitial appears, when the
 * character is replaced, and how the ad counter and the analytics events move. The fixture plugs
 * the fake into the ad service and leaves the flow one break short of an ad. Three tests end a
 * level by damage or by moving the body to x 36, then run 64 frames to get past the 2 s delay. The
 * last one calls the break directly, once for each condition that holds an ad back.
 */
#include <gtest/gtest.h>

#include "game/LevelFixture.h"
#include "platform/ads/FakeAdService.h"
#include "services/AdController.h"
#include "settings/GameConfiguration.h"

namespace tw {
namespace {

using test::kFrame;

// The session flow over the fake ad SDK, with both ads loaded and an ad due at the next
// break (two levels played since the last one; the break itself adds the third).
class AdBreakTest : public test::LevelTest {
protected:
    void SetUp() override {
        // Installed before the base setup and removed after the base teardown, so the fake is in
        // place while both run.
        AdService::Install(&sdk);
        LevelTest::SetUp();
        sdk.loaded[AdType::Interstitial] = true;
        sdk.loaded[AdType::NonSkippableVideo] = true;
        PlayerProfile::SetDefaultCharacterName("Hero");
        AddFlow();
        engine.Frame(kFrame);
        PlayerProfile::SetLevelsPlayedAfterAd(2);
    }
    void TearDown() override {
        LevelTest::TearDown();
        AdService::Install(nullptr);
    }
    void StartPlaying() {
        Touch(true);
        engine.Frame(kFrame);
        Touch(false);
    }
    int Characters() const {
        int n = 0;
        // Counts spawned characters in the scene rather than the one the manager points to, so a
        // double respawn would show up as 2.
        for (GameObject* o : engine.RootObjects())
            n += o->GetComponent<BreakableCharacter>() != nullptr;
        return n;
    }

    FakeAdService sdk;
};

TEST_F(AdBreakTest, ADeathShowsTheAdAndTheCharacterComesBackWhenItCloses) {
    StartPlaying();
    BreakableCharacter* first = Character();
    first->PassDamage(1000);
    engine.RunFrames(64, kFrame);
    ASSERT_EQ(sdk.shown.size(), 1u);
    EXPECT_EQ(sdk.shown[0].placement, "LevelInterstitial");
    EXPECT_EQ(PlayerProfile::LevelsPlayedAfterAd(), 0);
    EXPECT_TRUE(lobby->activeSelf());
    engine.RunFrames(100, kFrame);
    EXPECT_EQ(Character(), first);  // waits for the ad
    sdk.CloseInterstitial();
    EXPECT_NE(Character(), first);
    EXPECT_EQ(Character()->Name, "Hero");
    sdk.CloseInterstitial();  // once only
    engine.Frame(kFrame);
    EXPECT_EQ(Characters(), 1);
    EXPECT_EQ(Events("levelAdStart"), 1);
    EXPECT_EQ(Events("levelAdFinish"), 1);
}

TEST_F(AdBreakTest, TheOldCharacterDoesNotPassTheNextLevelWhileTheAdIsUp) {
    StartPlaying();
    MoveTo(36);
    engine.RunFrames(64, kFrame);
    ASSERT_EQ(sdk.shown.size(), 1u);
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 1);
    // The old body has already passed the finish and stays in the scene while the ad is up. A
    // second pass in these 100 frames would raise both counts below to 2.
    engine.RunFrames(100, kFrame);
    EXPECT_EQ(PlayerProfile::LevelsPassedCount(), 1);
    EXPECT_EQ(Events("levelComplete"), 1);
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 1);
    EXPECT_FALSE(level->LevelPassed);
    sdk.CloseInterstitial();
    EXPECT_EQ(level->character.get(), Character());
    StartPlaying();
    EXPECT_EQ(Events("levelStarted"), 2);
}

TEST_F(AdBreakTest, AnAdThatClosesWhileItOpensRespawnsOnce) {
    sdk.closeWhileShowing = true;
    StartPlaying();
    BreakableCharacter* first = Character();
    first->PassDamage(1000);
    engine.RunFrames(64, kFrame);
    ASSERT_EQ(sdk.shown.size(), 1u);
    EXPECT_NE(Character(), first);
    EXPECT_EQ(level->character.get(), Character());
    engine.Frame(kFrame);
    EXPECT_EQ(Characters(), 1);
    EXPECT_EQ(PlayerProfile::LevelsPlayedAfterAd(), 0);
}

TEST_F(AdBreakTest, NoAdAfterAQuestRewardOrTheRatingPopupOrWithAdsOff) {
    const char* cases[] = {"quest", "rate us", "ads off"};
    for (const char* c : cases) {
        // Every round sets all three switches, so just one of them blocks the ad. In the "quest"
        // round the popup flag is false and video ads are on.
        manager->questCompletedLastLevel = std::string(c) == "quest";
        manager->rateUsPopupShownLastLevel = std::string(c) == "rate us";
        game->GameConfiguration->SetVideoAdsEnabled(std::string(c) != "ads off");
        // The stored 5 is already more than the 3 that bring up an ad in the tests above. Reading
        // 5 again afterwards shows that a blocked break neither counts a level nor resets the
        // counter.
        PlayerProfile::SetLevelsPlayedAfterAd(5);
        BreakableCharacter* before = Character();
        manager->TryShowAdAndRespawnCharacter();
        EXPECT_TRUE(sdk.shown.empty()) << c;
        EXPECT_NE(Character(), before) << c;  // at once
        EXPECT_EQ(PlayerProfile::LevelsPlayedAfterAd(), 5) << c;
    }
}

}  // namespace
}  // namespace tw
