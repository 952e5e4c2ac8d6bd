/*
 * Builds levels from tile templates and checks the result: tile order and positions, finish line,
 * saw count, difficulty after a break, progress, colours and the prebuilt layout table. Most tests
 * call AddLevel(), set what they need, then run one frame, in which the level builds its tiles.
 * Later builds are started by hand with LoadCurrentLevel() or LoadNextLevel(). Tests that read the
 * player's profile or the game configuration set those values before the level is built.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/LevelFixture.h"
#include "game/LevelTile.h"

namespace tw {
namespace {

using test::kFrame;
using test::LevelTest;

// An empty reference gives a readable text, so a missing tile fails the name comparison instead of
// being dereferenced.
std::string TileName(const Ref<GameObject>& tile) {
    return tile ? tile->name() : "(gone)";
}

TEST_F(LevelTest, ALevelIsFiveTilesStartingAndEndingWithTheStartTileAndAFinishLine) {
    AddLevel();
    engine.Frame(kFrame);
    std::set<std::string> drawn;
    // Forty builds give 120 middle tiles, enough draws for both pool templates to turn up and for
    // a stray one to be noticed.
    for (int build = 0; build < 40; ++build) {
        // Asserted, not just expected, because the loop below indexes five entries.
        ASSERT_EQ(level->levelsLoaded.size(), 5u);
        EXPECT_EQ(TileName(level->levelsLoaded.front()), "Start");
        EXPECT_EQ(TileName(level->levelsLoaded.back()), "Start");
        for (size_t i = 0; i < 5; ++i) {
            GameObject* tile = level->levelsLoaded[i].get();
            // Tiles stand 10 apart from -4.5, so the fifth is at 35.5 and the finish line at 35.9
            // lies 0.4 beyond it.
            EXPECT_EQ(tile->transform().position(), (Vec3{10.0f * i - 4.5f, 0.4f, 0}));
            EXPECT_EQ(tile->transform().parent(), &level->transform());
            if (i > 0 && i < 4) drawn.insert(tile->name());
        }
        EXPECT_FLOAT_EQ(level->levelLength, 35.9f);
        EXPECT_TRUE(finish->activeSelf());
        EXPECT_FLOAT_EQ(finish->transform().position().x, 35.9f);
        level->LoadCurrentLevel();
        engine.Frame(kFrame);  // the old tiles go at the end of the frame
    }
    // Both pool tiles turn up; the last template never does.
    EXPECT_EQ(drawn, (std::set<std::string>{"Sawy", "Plain"}));
    int tiles = 0;
    // After forty rebuilds five children remain, so replaced tiles do not pile up under the level.
    for (Transform* child : level->transform().children()) tiles += child != nullptr;
    EXPECT_EQ(tiles, 5);
}

TEST_F(LevelTest, AComplexityKeepsItsTenthOfTheSawsRoundingHalvesToEven) {
    // Halves show the rounding: 25 gives 2.5 and keeps 2, 35 gives 3.5 and keeps 4, 5 gives 0.5
    // and keeps none.
    const std::pair<int, int> table[] = {{25, 2}, {35, 4}, {15, 2},   {5, 0}, {6, 1},
                                         {30, 3}, {0, 0},  {100, 10}, {94, 9}};
    for (auto [complexity, kept] : table) {
        EXPECT_EQ(LevelTile::SawsKept(complexity), kept) << complexity;
        GameObject* tile = engine.Instantiate(*Tile("sawy"), {0, 0, 0});
        // Complexity has to be set before the frame, since that is when the tile switches its
        // saws.
        tile->GetComponent<LevelTile>()->Complexity = complexity;
        engine.Frame(kFrame);
        const auto& saws = tile->GetComponent<LevelTile>()->Saws;
        // The saws kept are the first in the list: at complexity 25, saws 0 and 1 stay on and 2 to
        // 9 go off.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(saws[i]->activeSelf(), i < kept) << complexity << " saw " << i;
        engine.Destroy(tile);
    }
}

TEST_F(LevelTest, TheFirstLevelAfterABreakIsEasierOnlyOnce) {
    struct Case {
        const char* what;
        bool everPlayed;
        // A negative value puts the last play time in the future, as a clock set back would.
        double minutesAway;
        int average;
        int first;
    };
    // The sum is floored at 30: 80 - 30 gives 50, but 45 - 30 gives 15 and is raised to 30.
    const Case cases[] = {
        {"never played: 30 - 30 is raised to the default 30", false, 0, 30, 30},
        {"back after exactly 15 minutes: no change", true, 15, 80, 80},
        {"back after 15.01 minutes: 30 easier", true, 15.01, 80, 50},
        {"never below the default", true, 60, 45, 30},
        {"a clock set back is no break", true, -600, 80, 80},
        {"a remote delta of the whole int range stops at the default", true, 60, 80, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The description also picks the delta: a case whose text starts with "a remote" gets
        // INT32_MIN, so rewording it changes the test.
        game->GameConfiguration->SetLevelCompexity_lastSessionAfterDelayDelta(
            std::string(c.what).starts_with("a remote") ? INT32_MIN : -30);
        PlayerProfile::SetAveragePerformance(c.average);
        // The case of exactly 15 minutes needs Now() to give the same time here and when the level
        // is built.
        PlayerProfile::SetLastPlayTime(c.everPlayed ? DateTime::Now().AddMinutes(-c.minutesAway)
                                                    : DateTime::MinValue());
        AddLevel();
        engine.Frame(kFrame);
        EXPECT_EQ(level->currentLevelComplexity, c.first);
        EXPECT_EQ(level->levelsLoaded[1]->GetComponent<LevelTile>()->Complexity, c.first);
        // The easier value is not written back to the profile, which is why the next level returns
        // to the full average.
        EXPECT_EQ(PlayerProfile::AveragePerformance(), c.average);

        int before = PlayerProfile::CurrentLevel();
        level->LoadNextLevel();
        EXPECT_EQ(level->currentLevelComplexity, c.average);
        EXPECT_EQ(PlayerProfile::CurrentLevel(), before + 1);
        // The level goes before the next case adds its own; the frame lets the removal take
        // effect.
        engine.Destroy(&level->gameObject());
        engine.Frame(kFrame);
    }
}

TEST_F(LevelTest, ProgressIsTheFollowedBodysShareOfTheWayAndPassingLatches) {
    AddLevel();
    engine.Frame(kFrame);
    GameObject* hero = engine.Instantiate(*Tile("hero"));
    level->character = hero->GetComponent<BreakableCharacter>();
    // Progress follows this child, not the hero's root object, so the test moves the child alone.
    GameObject* body = &hero->transform().Find("Body")->gameObject();
    // 35.89 falls just short and 35.9 passes; going back to 3 keeps the pass. At -3.59 the
    // progress is -0.1, so it is not clamped at zero.
    const std::pair<float, bool> walk[] = {
        {-3.59f, false}, {17.95f, false}, {35.89f, false}, {35.9f, true}, {3.0f, true}};
    for (auto [x, passedSoFar] : walk) {
        body->transform().SetPosition({x, 2, 0});
        level->UpdateLevelProgress();
        EXPECT_FLOAT_EQ(level->LevelProgress, x / 35.9f) << x;
        EXPECT_EQ(level->LevelPassed, passedSoFar) << x;
    }
    // Resetting clears the pass but leaves the last measured progress in place.
    level->ResetLevel();
    EXPECT_FALSE(level->LevelPassed);
    EXPECT_FLOAT_EQ(level->LevelProgress, 3.0f / 35.9f);  // until the next measurement

    // Killed short of the line, the body may still fly over it: that is no pass.
    level->character->PassDamage(1000);
    body->transform().SetPosition({40, 2, 0});
    level->UpdateLevelProgress();
    EXPECT_GT(level->LevelProgress, 1.0f);
    EXPECT_FALSE(level->LevelPassed);
}

TEST_F(LevelTest, TheLevelTakesTheSkyAndRocksOfTheCurrentDesign) {
    AddLevel();
    level->LevelDesignConfig.BackgroundTop = Color{0.5f, 0.25f, 0.125f, 1};
    level->LevelDesignConfig.RocksColorBottom = Color{0, 0.5f, 1, 1};
    // The first template makes the ends and the last is not drawn, so with three templates tile 1
    // is certain to be "plain", whose rock is checked below.
    level->levelsPrefabs = {Tile("start"), Tile("plain"), Tile("never")};
    engine.Frame(kFrame);
    EXPECT_EQ(sky->topColor, (Color{0.5f, 0.25f, 0.125f, 1}));
    GameObject* rock = &level->levelsLoaded[1]->transform().Find("Rock")->gameObject();
    EXPECT_EQ(rock->GetComponent<SpriteRenderer>()->color, (Color{0, 0.5f, 1, 1}));
}

TEST_F(LevelTest, TooFewTileTemplatesAreReportedAndNeverReadPastTheList) {
    AddLevel();
    test::LogCapture log;
    // A single template still has to fill five places, with a report in the log.
    level->levelsPrefabs = {Tile("start")};
    engine.Frame(kFrame);
    EXPECT_EQ(level->levelsLoaded.size(), 5u);
    EXPECT_TRUE(log.Contains("fewer than three tile templates"));
    // With an empty list both calls below must stop before reading template 0; the build leaves no
    // tiles.
    level->levelsPrefabs.clear();
    level->LoadCurrentLevel();
    level->LoadConfiguration();
    EXPECT_TRUE(level->levelsLoaded.empty());
    EXPECT_TRUE(log.Contains("no tile templates"));
}

TEST_F(LevelTest, ThePrebuiltTableHoldsAHundredLayoutsOfFour) {
    AddLevel();
    level->LoadConfiguration();
    ASSERT_EQ(level->levelsConfig.size(), 100u);
    // Each layout has three open places and closes with template 0, much as a built level ends
    // with its start tile.
    for (const LevelsConfig& layout : level->levelsConfig) {
        ASSERT_EQ(layout.LevelTilesConfig.size(), 4u);
        EXPECT_EQ(layout.LevelTilesConfig.back(), level->levelsPrefabs[0]);
    }
    // The first ten drawn layouts use only the first half's opening (here: template 0).
    for (int i = 1; i <= 10; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(level->levelsConfig[i].LevelTilesConfig[k], level->levelsPrefabs[0]);
}

}  // namespace
}  // namespace tw
