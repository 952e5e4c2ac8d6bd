/*
 * Tests how the lobby flow drives the daily ladder: when its entry appears, and how the prize of a
 * finished event is offered and collected. The fixture extends the usual flow with an entry under
 * the lobby, a result screen and a reward giver, all wired to the manager before the first frame
 * runs. The tests then write profile values, run frames and read back which objects are active.
 * Game state passes through PlayerProfile, so each test sets the values it depends on before
 * running a frame.
 */
#include <gtest/gtest.h>

#include "game/LevelFixture.h"
#include "meta/CoinsCounter.h"
#include "meta/MetaTypes.h"
#include "meta/RankingManager.h"
#include "meta/RatingEventRewardGiver.h"
#include "profile/LadderPlayer.h"
#include "settings/GameConfiguration.h"

namespace tw {
namespace {

using test::kFrame;

// The flow with the daily ladder: its lobby entry and its result screen.
class LadderFlowTest : public test::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        RegisterMetaTypes();
        game->GameConfiguration->SetRatingEventEnabled(true);
        PlayerProfile::SetDefaultCharacterName("Hero");
        AddFlow();
        GameObject* entry = engine.CreateGameObject("Ladder", lobby);
        // Hidden at first, so that an active entry later can be put down to the flow having
        // switched it on.
        entry->SetActive(false);
        ladder = entry->AddComponent<RankingManager>();
        ladder->configuration = game->GameConfiguration;
        result = Screen("Ladder Result");
        result->SetActive(false);
        giver = result->AddComponent<RatingEventRewardGiver>();
        giver->rankingManager = ladder;
        // Collecting adds this amount to the coins: 7 + 100 gives the 107 expected below.
        giver->RewardAmount = 100;
        manager->RatingEvent = ladder;
        manager->RatingEventRewardScreen = result;
        manager->ratingEventRewardGiver = giver;
    }
    // Yesterday's event, with the player ahead of every rival.
    void WinYesterday() {
        DateTime yesterday = DateTime::Today().AddDays(-1);
        std::vector<LadderPlayer> players;
        // Rival 0 gets 10 and Rival 6 gets 16, all below the player's 40 levels. The times are
        // minutes after midnight, so 480 is 08:00 and 1300 is 21:40.
        for (int i = 0; i < 7; ++i)
            players.emplace_back("Rival " + std::to_string(i), 10 + i, yesterday.AddMinutes(480),
                                 yesterday.AddMinutes(1300));
        // The player's own entry makes the list eight long.
        players.emplace_back(LadderPlayer::kPlayerName, true);
        PlayerProfile::SetRatingEventPlayers(players);
        PlayerProfile::SetLastRankingEventDate(yesterday);
        PlayerProfile::SetLevelsCompletedInLastRankingEvent(40);
        PlayerProfile::SetRank(4);
    }

    RankingManager* ladder = nullptr;
    GameObject* result = nullptr;
    RatingEventRewardGiver* giver = nullptr;
};

TEST_F(LadderFlowTest, TheEntryShowsOnceEnoughLevelsWerePassedTodayOrAPrizeWasTaken) {
    // The limit lies between 5 and 6: five levels leave the entry hidden, the sixth shows it.
    PlayerProfile::SetLevelsPassedToday(5);
    engine.RunFrames(3, kFrame);
    EXPECT_FALSE(ladder->gameObject().activeSelf());
    PlayerProfile::SetLevelsPassedToday(6);
    engine.Frame(kFrame);
    EXPECT_TRUE(ladder->gameObject().activeSelf());
    PlayerProfile::SetLevelsPassedToday(0);
    engine.Frame(kFrame);
    EXPECT_TRUE(ladder->gameObject().activeSelf());  // nothing switches it off

    // Hidden by hand while the level count is still 0, so the reward time alone has to bring the
    // entry back.
    ladder->gameObject().SetActive(false);
    PlayerProfile::SetLastRankingEventRewardTime(DateTime::Now());
    engine.Frame(kFrame);
    EXPECT_TRUE(ladder->gameObject().activeSelf());

    ladder->gameObject().SetActive(false);
    game->GameConfiguration->SetRatingEventEnabled(false);
    // The reward time set above still stands and 50 is far over the limit. Both conditions hold,
    // and the disabled setting must win over them.
    PlayerProfile::SetLevelsPassedToday(50);
    engine.RunFrames(3, kFrame);
    EXPECT_FALSE(ladder->gameObject().activeSelf());
}

// A won event's prize waits: its screen comes back with every lobby until it is collected,
// and collecting pays once and starts today's event.
TEST_F(LadderFlowTest, AWonPrizeReopensItsScreenUntilCollected) {
    WinYesterday();
    PlayerProfile::SetCoins(7);
    engine.Frame(kFrame);
    EXPECT_TRUE(result->activeSelf());
    EXPECT_FALSE(lobby->activeSelf());

    // Imitates a return to the lobby without collecting. The prize is still pending, so one frame
    // must swap the screens again.
    result->SetActive(false);
    lobby->SetActive(true);
    engine.Frame(kFrame);
    EXPECT_TRUE(result->activeSelf());
    EXPECT_FALSE(lobby->activeSelf());

    manager->ReleaseRatingEventReward();
    EXPECT_FALSE(result->activeSelf());
    EXPECT_TRUE(lobby->activeSelf());
    EXPECT_EQ(PlayerProfile::Rank(), 6);
    EXPECT_EQ(PlayerProfile::Coins(), 107);
    EXPECT_EQ(PlayerProfile::LastRankingEventDate(), DateTime::Today());
    EXPECT_EQ(PlayerProfile::RatingEventPlayers().size(), 8u);
    EXPECT_EQ(PlayerProfile::LevelsCompletedInLastRankingEvent(), 0);
    // Further frames in the lobby must neither reopen the screen nor pay again, now that the event
    // is dated today.
    engine.RunFrames(5, kFrame);
    EXPECT_FALSE(result->activeSelf());
    EXPECT_EQ(PlayerProfile::Coins(), 107);
}

}  // namespace
}  // namespace tw
