/*
 * Plays whole sessions through the game flow: lobby, play, then a pass or a death, and back to the
 * lobby. Tests steer with touches, by moving the character's body or by dealing damage, then run
 * frames and read the screens, the profile and the analytics events. Timing is counted in frames
 * of 1/32 s, so the 2 s delay after a pass or a death is 64 frames, including the one in which it
 * happens. The difficulty rules are tested directly, without playing.
 */
#include <gtest/gtest.h>

#include "character/FlipCounter.h"
#include "game/LevelFixture.h"
#include "meta/CoinsCounter.h"
#include "meta/MetaTypes.h"
#include "platform/device/VibrationDevice.h"
#include "services/Vibrator.h"

namespace tw {
namespace {

using test::kFrame;

class SessionFlowTest : public test::LevelTest {
protected:
    // The recording device is installed before the flow is added, and the vibrator is reset so
    // that no instance from an earlier test is reused. The character name is also set first, since
    // the flow picks its character by it.
    void SetUp() override {
        LevelTest::SetUp();
        RegisterMetaTypes();
        VibrationDevice::Install(&vibrations);
        Vibrator::ResetInstanceForTesting();
        PlayerProfile::SetDefaultCharacterName("Hero");
        AddFlow();
        engine.Frame(kFrame);
    }
    // The device is a member of this fixture, so the vibrator and the global pointer let go of it
    // here, before it is destroyed.
    void TearDown() override {
        Vibrator::ResetInstanceForTesting();
        VibrationDevice::Install(nullptr);
        LevelTest::TearDown();
    }
    // Which screens are on, in the order lobby, playing, failed, passed.
    std::string Screens() const {
        // One digit per screen: "0011" means failed and passed are both on.
        std::string s;
        for (GameObject* o : {lobby, playing, failed, passed}) s += o->activeSelf() ? "1" : "0";
        return s;
    }
    // The touch is held for one frame, which starts the level. The release is seen in the next
    // frame the test runs.
    void StartPlaying() {
        Touch(true);
        engine.Frame(kFrame);
        Touch(false);
    }
    // Reads the first event of that name, so later ones are not looked at; -1 means there is no
    // such event or it has no level index.
    int LevelIndexOf(const char* event) const {
        for (const auto& e : analytics.Events())
            if (e.name == event)
                for (const auto& [k, v] : e.params)
                    if (k == "levelIndex") return std::get<int>(v);
        return -1;
    }

    RecordingVibrationDevice vibrations;
};

TEST_F(SessionFlowTest, ThePlayersCharacterWaitsInTheLobbyWiredToTheLevel) {
    EXPECT_EQ(Character()->Name, "Hero");  // by name, not the first of the list
    EXPECT_EQ(level->character.get(), Character());
    EXPECT_EQ(level->LevelDesignConfig.BackgroundTop, Character()->LevelDesign.BackgroundTop);
    // The first level was built before the character existed, yet in its colours.
    EXPECT_EQ(sky->topColor, Character()->LevelDesign.BackgroundTop);
    EXPECT_EQ(Character()->blinkPanel.get(), manager->damageBlinkPanel.get());
    EXPECT_EQ(Screens(), "1000");
    EXPECT_EQ(manager->levelNumberText->text, "Level 1");
    EXPECT_EQ(manager->LevelStartText->text, "1");
    EXPECT_EQ(manager->LevelFinishText->text, "2");
    EXPECT_EQ(Events("login"), 1);
    EXPECT_EQ(Events("levelStarted"), 0);

    // An unknown name falls back to the first template.
    PlayerProfile::SetDefaultCharacterName("Nobody");
    // Respawning looks the name up again, so the changed profile takes effect at once.
    manager->RespawnCharacter();
    EXPECT_EQ(Character()->Name, "Other");
    EXPECT_EQ(manager->GetCharacterByName("hero"), nullptr);  // exact match only
}

TEST_F(SessionFlowTest, TheLastLevelTheIntHoldsIsShownAsItselfAndTheNextStaysThere) {
    // Levels count from 0 and are shown plus one, so the largest int would overflow; the labels
    // and the stored level stay at 2147483647 instead.
    PlayerProfile::SetCurrentLevel(INT32_MAX);
    manager->RespawnCharacter();
    EXPECT_EQ(manager->levelNumberText->text, "Level 2147483647");
    EXPECT_EQ(manager->LevelStartText->text, "2147483647");
    EXPECT_EQ(manager->LevelFinishText->text, "2147483647");
    level->LoadNextLevel();
    EXPECT_EQ(PlayerProfile::CurrentLevel(), INT32_MAX);
}

TEST_F(SessionFlowTest, APassedLevelCountsOnceAndTheNextLoadsWhenTwoSecondsAddUp) {
    StartPlaying();
    EXPECT_EQ(Screens(), "0100");
    EXPECT_EQ(PlayerProfile::CurrentLevelTriesCount(), 1);
    EXPECT_EQ(LevelIndexOf("levelStarted"), 0);
    EXPECT_EQ(PlayerProfile::LastPlayTime(), DateTime::Now());
    // Further frames in play must not report the start again.
    engine.RunFrames(5, kFrame);
    EXPECT_EQ(Events("levelStarted"), 1);

    // 17.95 is half of the finish line's 35.9.
    MoveTo(17.95f);
    engine.Frame(kFrame);
    EXPECT_NEAR(manager->LevelProgressImage->fillAmount, 0.5f, 0.02f);  // the rope pulls a bit

    BreakableCharacter* first = Character();
    // Taken before the pass, because passing changes it.
    int average = PlayerProfile::AveragePerformance();
    MoveTo(36);
    engine.Frame(kFrame);  // the finishing frame counts toward the delay
    EXPECT_EQ(Screens(), "0001");
    EXPECT_EQ(manager->LevelPassedText->text, "Level 1 passed");
    EXPECT_FALSE(first->Rope->controlByPlayer);
    EXPECT_EQ(PlayerProfile::AveragePerformance(), average + 10);  // a first-try pass
    EXPECT_EQ(PlayerProfile::CurrentLevelTriesCount(), 0);
    EXPECT_EQ(PlayerProfile::LevelsPassedToday(), 1);
    EXPECT_EQ(PlayerProfile::LevelsPlayedAfterAd(), 1);
    EXPECT_EQ(PlayerProfile::LevelsCompletedInLastRankingEvent(), 1);
    EXPECT_EQ(LevelIndexOf("levelComplete"), 0);
    EXPECT_EQ(vibrations.calls().size(), 1u);
    EXPECT_TRUE(manager->levelPassedBlinkPanel->blinking());

    // With the finishing frame this makes 63, one short of the delay: still level 0, and the pass
    // is not counted again.
    engine.RunFrames(62, kFrame);
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 0);
    EXPECT_EQ(Events("levelComplete"), 1);
    EXPECT_EQ(PlayerProfile::LevelsPassedToday(), 1);
    engine.Frame(kFrame);  // 64 frames of 1/32 s
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 1);
    EXPECT_EQ(Screens(), "1000");
    EXPECT_EQ(manager->levelNumberText->text, "Level 2");
    // The next level is built with the average already raised by the pass.
    EXPECT_EQ(level->currentLevelComplexity, average + 10);
    EXPECT_FALSE(level->LevelPassed);
    engine.Frame(kFrame);
    EXPECT_NE(Character(), nullptr);
    EXPECT_NE(Character(), first);
    EXPECT_EQ(Screens(), "1000");

    StartPlaying();
    EXPECT_EQ(LevelIndexOf("levelStarted"), 0);
    EXPECT_EQ(Events("levelStarted"), 2);
    EXPECT_EQ(PlayerProfile::CurrentLevelTriesCount(), 1);
}

TEST_F(SessionFlowTest, ADeathIsReportedOnceAndTheSameTilesComeBackWithANewCharacter) {
    // Kept to show later that a death reuses the built tiles instead of drawing new ones.
    Ref<GameObject> firstTile = level->levelsLoaded[1];
    StartPlaying();
    BreakableCharacter* first = Character();
    first->PassDamage(1000);
    engine.Frame(kFrame);
    EXPECT_EQ(Screens(), "0010");
    EXPECT_EQ(Events("levelFailed"), 1);
    EXPECT_EQ(LevelIndexOf("levelFailed"), 0);
    EXPECT_EQ(PlayerProfile::LevelsPlayedAfterAd(), 1);

    // The same count as after a pass: 1 + 62 frames change nothing, and the next one respawns the
    // character.
    engine.RunFrames(62, kFrame);
    EXPECT_EQ(Character(), first);
    EXPECT_EQ(Events("levelFailed"), 1);
    EXPECT_EQ(PlayerProfile::LevelsPlayedAfterAd(), 1);
    engine.Frame(kFrame);
    EXPECT_EQ(Screens(), "1000");
    EXPECT_NE(Character(), first);
    // The delay is back at its full length, ready for the next death.
    EXPECT_EQ(manager->respawnDelay, 2.0f);
    EXPECT_EQ(level->levelsLoaded[1].get(), firstTile.get());
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 0);

    StartPlaying();
    EXPECT_EQ(PlayerProfile::CurrentLevelTriesCount(), 2);
    MoveTo(36);
    engine.Frame(kFrame);
    // Failures are booked on the pass, from the tries: two tries give one failure.
    EXPECT_EQ(PlayerProfile::LevelsFailedCount(), 1);  // tries - 1
    EXPECT_EQ(PlayerProfile::LevelsPassedCount(), 1);
    // The death and the pass each add one toward the next ad.
    EXPECT_EQ(PlayerProfile::LevelsPlayedAfterAd(), 2);
}

// The passed screen counts up what the try that passed earned: the coins since its character
// came (pickups and flips alike; the dead try's do not count), its flips, and the tries.
TEST_F(SessionFlowTest, ThePassedScreenCountsUpTheTrysCoinsFlipsAndTries) {
    CoinsAnimatedCounter* counters[3];
    for (int i = 0; i < 3; ++i) {
        counters[i] = Label(passed, "Figure")->gameObject().AddComponent<CoinsAnimatedCounter>();
        counters[i]->CountTime = 0.5f;
    }
    manager->PassedCoinsCounter = counters[0];
    manager->PassedFlipsCounter = counters[1];
    manager->PassedTriesCounter = counters[2];
    StartPlaying();
    // Added before the death, so these coins fall outside the passing try and must not be counted.
    PlayerProfile::SetCoins(PlayerProfile::Coins() + 5);  // earned by a try that dies
    Character()->PassDamage(1000);
    // Runs out the 2 s delay, so the new character is there before the baseline below is read.
    engine.RunFrames(64, kFrame);
    ASSERT_EQ(Screens(), "1000");

    const int coins = PlayerProfile::Coins();
    auto* flips = Character()->gameObject().AddComponent<FlipCounter>();
    flips->target = Body();
    StartPlaying();
    PlayerProfile::SetCoins(PlayerProfile::Coins() + 3);  // three coins picked up
    // 37 steps of 10 degrees make 370, just over one full turn, and so a single flip.
    for (int i = 0; i < 37; ++i) {  // and one turn of the body, which pays one more
        Body()->transform().Rotate(10);
        engine.Frame(kFrame);
    }
    ASSERT_EQ(flips->flips(), 1);
    MoveTo(36);
    engine.Frame(kFrame);
    ASSERT_EQ(Screens(), "0001");
    EXPECT_EQ(counters[0]->Amount, PlayerProfile::Coins() - coins);
    // Three picked up plus one for the flip. The line above compares with the balance; this one
    // fixes the number.
    EXPECT_EQ(counters[0]->Amount, 4);
    EXPECT_EQ(counters[1]->Amount, 1);
    // The dead try counts here, unlike its coins.
    EXPECT_EQ(counters[2]->Amount, 2);
    engine.Frame(kFrame);
    EXPECT_LT(counters[0]->counter, 4);  // counting up
    // Twenty frames last 0.625 s, longer than the 0.5 s count, so the texts show their final
    // values.
    engine.RunFrames(20, kFrame);
    EXPECT_EQ(counters[0]->GetComponent<Text>()->text, "4");
    EXPECT_EQ(counters[2]->GetComponent<Text>()->text, "2");
}

TEST_F(SessionFlowTest, ADeathAfterTheFinishLineIsHandledAlongsideThePass) {
    StartPlaying();
    MoveTo(36);
    engine.RunFrames(10, kFrame);
    Character()->PassDamage(1000);
    engine.Frame(kFrame);
    // Both screens are on: the pass does not keep the later death from being handled.
    EXPECT_EQ(Screens(), "0011");
    EXPECT_EQ(Events("levelFailed"), 1);
    EXPECT_EQ(Events("levelComplete"), 1);
    // The pass's delay, begun first, runs out first and moves on to the next level.
    engine.RunFrames(53, kFrame);
    // The pass has had 10 + 1 + 53 = 64 frames, exactly 2 s, while the death's delay has had 54.
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 1);
    EXPECT_EQ(Events("levelFailed"), 1);
}

TEST_F(SessionFlowTest, ATouchOverTheInterfaceDoesNotStartTheLevel) {
    // Stretches the lobby over its whole parent and gives it an image to catch touches, so the
    // touch lands on the interface and not on the game.
    auto* rect = lobby->GetComponent<RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    lobby->AddComponent<Image>();
    StartPlaying();
    EXPECT_EQ(Screens(), "1000");
    EXPECT_EQ(Events("levelStarted"), 0);
    EXPECT_EQ(PlayerProfile::CurrentLevelTriesCount(), 0);
}

TEST_F(SessionFlowTest, TheDifficultyMovesByTheTriesAndIsClampedAfterEveryRule) {
    struct Case {
        int average, tries, after, failedAdded;
    };
    // One try adds 10, two add 2, three take 10 away; results stay within 0 to 100, so 95 + 10
    // ends at 100. Failures grow by tries - 1, which is -1 for zero tries.
    const Case cases[] = {{30, 1, 40, 0}, {95, 1, 100, 0}, {30, 2, 32, 1}, {30, 3, 20, 2},
                          {30, 4, 10, 3}, {10, 5, 0, 4},   {30, 0, 30, -1}};
    for (const Case& c : cases) {
        PlayerProfile::SetAveragePerformance(c.average);
        PlayerProfile::SetCurrentLevelTriesCount(c.tries);
        // The counts add up over the cases, so each case compares with its own starting values.
        int failed = PlayerProfile::LevelsFailedCount();
        int passedCount = PlayerProfile::LevelsPassedCount();
        manager->UpdatePlayerPerformanceByCompletedLevel();
        EXPECT_EQ(PlayerProfile::AveragePerformance(), c.after) << c.average << "/" << c.tries;
        EXPECT_EQ(PlayerProfile::LevelsFailedCount() - failed, c.failedAdded);
        EXPECT_EQ(PlayerProfile::LevelsPassedCount(), passedCount + 1);
        EXPECT_EQ(PlayerProfile::CurrentLevelTriesCount(), 0);
    }
    // Rules that overlap all apply, in order, each clamped: 95 + 10 -> 100, then - 50.
    game->GameConfiguration->SetLevelCompexity_tries2(1);
    // Both rules now match one try. Clamping after each gives 100 - 50 = 50; clamping once at the
    // end would give 55.
    game->GameConfiguration->SetLevelCompexity_delta2(-50);
    PlayerProfile::SetAveragePerformance(95);
    PlayerProfile::SetCurrentLevelTriesCount(1);
    manager->UpdatePlayerPerformanceByCompletedLevel();
    EXPECT_EQ(PlayerProfile::AveragePerformance(), 50);
    // Remote deltas may be any 32-bit value; the sum saturates, then the scale clamps.
    for (int delta : {INT32_MAX, INT32_MIN}) {
        // 50 + INT32_MAX does not fit an int; saturating keeps it positive, so the clamp gives 100
        // instead of 0.
        game->GameConfiguration->SetLevelCompexity_delta1(delta);
        // Moves the second rule back to two tries, so its -50 does not apply to the single try
        // tested here.
        game->GameConfiguration->SetLevelCompexity_tries2(2);
        PlayerProfile::SetAveragePerformance(50);
        PlayerProfile::SetCurrentLevelTriesCount(1);
        manager->UpdatePlayerPerformanceByCompletedLevel();
        EXPECT_EQ(PlayerProfile::AveragePerformance(), delta > 0 ? 100 : 0);
    }
}

}  // namespace
}  // namespace tw
