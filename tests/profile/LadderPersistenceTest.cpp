#include "platform/engine/Random.h"
#include "profile/ProfileFixture.h"

namespace tw {
namespace {

using test::ProfileTest;

std::vector<LadderPlayer> Ladder(int rivals, DateTime start) {
    std::vector<LadderPlayer> out;
    for (int i = 0; i < rivals; ++i)
        out.emplace_back("Rival " + std::to_string(i + 1), 10 + i, start.AddMinutes(i * 7.25),
                         start.AddMinutes(600 + i * 3.5));
    out.emplace_back(LadderPlayer::kPlayerName, true);
    return out;
}

TEST_F(ProfileTest, ALadderReadsBackAsTheSameRivalsToTheSecondThenThePlayer) {
    DateTime start = *DateTime::FromParts(2026, 12, 23, 7, 0, 0, 400000);
    PlayerProfile::SetLevelsCompletedInLastRankingEvent(6);
    PlayerProfile::SetRatingEventPlayers(Ladder(7, start));
    EXPECT_EQ(store->GetString("EnemyPlayer1Name"), "Rival 1");
    EXPECT_EQ(store->GetInt("EnemyPlayer7TargetRating"), 16);
    EXPECT_EQ(store->GetString("EnemyPlayer2StartActivity"), "12/23/2026 07:07:15");
    EXPECT_FALSE(store->HasKey("EnemyPlayer8Name"));

    Relaunch();
    const auto& ladder = PlayerProfile::RatingEventPlayers();
    ASSERT_EQ(ladder.size(), 8u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(ladder[static_cast<size_t>(i)].Name, "Rival " + std::to_string(i + 1));
        EXPECT_EQ(ladder[static_cast<size_t>(i)].TargetRating, 10 + i);
        EXPECT_FALSE(ladder[static_cast<size_t>(i)].IsPlayer);
        TimeSpan off = ladder[static_cast<size_t>(i)].StartActitity - start.AddMinutes(i * 7.25);
        EXPECT_LE(std::abs(off.TotalSeconds()), 1.0);
    }
    EXPECT_EQ(ladder.back().Name, "You");
    EXPECT_TRUE(ladder.back().IsPlayer);
    EXPECT_EQ(ladder.back().Rating(), 6);
}

TEST_F(ProfileTest, ARivalNamedLikeThePlayerIsStillSavedAsARival) {
    std::vector<LadderPlayer> ladder = Ladder(7, *DateTime::FromParts(2026, 12, 23, 7));
    ladder[2].Name = LadderPlayer::kPlayerName;
    PlayerProfile::SetRatingEventPlayers(ladder);
    EXPECT_EQ(store->GetString("EnemyPlayer3Name"), "You");
    EXPECT_EQ(store->GetString("EnemyPlayer7Name"), "Rival 7");
    Relaunch();
    ASSERT_EQ(PlayerProfile::RatingEventPlayers().size(), 8u);
    EXPECT_FALSE(PlayerProfile::RatingEventPlayers()[2].IsPlayer);
    EXPECT_EQ(PlayerProfile::RatingEventPlayers()[3].Name, "Rival 4");
}

TEST_F(ProfileTest, ALadderWithAnyTimeMissingOrUnreadableIsDroppedWhole) {
    PlayerProfile::SetRatingEventPlayers(Ladder(7, *DateTime::FromParts(2026, 12, 23, 7)));
    struct Case {
        const char* key;
        const char* text;  // null: removed
    };
    for (Case c :
         {Case{"EnemyPlayer5StartActivity", nullptr}, Case{"EnemyPlayer7EndActivity", "soon"},
          Case{"EnemyPlayer1StartActivity", ""}}) {
        SCOPED_TRACE(c.key);
        auto saved = store->GetString(c.key);
        if (c.text)
            store->SetString(c.key, c.text);
        else
            store->DeleteKey(c.key);
        Relaunch();
        store->SetInt("Coins", 3);
        EXPECT_TRUE(PlayerProfile::RatingEventPlayers().empty());
        EXPECT_EQ(PlayerProfile::Coins(), 3);  // the rest of the profile loads
        store->SetString(c.key, saved);
    }
    Relaunch();
    EXPECT_EQ(PlayerProfile::RatingEventPlayers().size(), 8u);
}

TEST_F(ProfileTest, AShorterOrEmptyLadderLeavesTheOlderKeysInPlace) {
    PlayerProfile::SetRatingEventPlayers(Ladder(7, *DateTime::FromParts(2026, 12, 23, 7)));
    PlayerProfile::SetRatingEventPlayers(Ladder(3, *DateTime::FromParts(2026, 12, 24, 7)));
    EXPECT_EQ(store->GetString("EnemyPlayer3StartActivity"), "12/24/2026 07:14:30");
    EXPECT_EQ(store->GetString("EnemyPlayer4StartActivity"), "12/23/2026 07:21:45");
    PlayerProfile::SetRatingEventPlayers({});
    EXPECT_EQ(store->GetString("EnemyPlayer1Name"), "Rival 1");
    EXPECT_TRUE(PlayerProfile::RatingEventPlayers().empty());
    // Read back, all seven slots are taken whatever was written last.
    Relaunch();
    EXPECT_EQ(PlayerProfile::RatingEventPlayers().size(), 8u);
}

TEST_F(ProfileTest, NoStoredLadderMeansAnEmptyOneAndNothingWritten) {
    PlayerProfile::SetCoins(1);
    EXPECT_TRUE(PlayerProfile::RatingEventPlayers().empty());
    EXPECT_FALSE(store->HasKey("EnemyPlayer1Name"));
}

TEST(LadderPlayerTest, ARivalsRatingGrowsThroughItsWindow) {
    auto clock = std::make_shared<FakeClock>();
    Clock::Install(clock);
    using namespace std::chrono;
    auto at = [&](int h, int m) {
        clock->SetUtc(Clock::UtcTime{sys_days{year{2026} / 12 / 23} + hours{h} + minutes{m}});
    };
    LadderPlayer rival("Punk", 20, *DateTime::FromParts(2026, 12, 23, 8),
                       *DateTime::FromParts(2026, 12, 23, 18));
    struct Case {
        int h, m, rating;
    };
    for (Case c : {Case{7, 0, 0}, Case{8, 0, 0}, Case{13, 0, 10}, Case{13, 17, 10},
                   Case{17, 59, 19}, Case{18, 0, 20}, Case{23, 0, 20}}) {
        at(c.h, c.m);
        EXPECT_EQ(rival.Rating(), c.rating) << c.h << ":" << c.m;
    }
    // A random window opens 07:00..11:59 and closes 20:01..24:00 of today.
    Random::Global().Seed(5);
    at(3, 0);
    for (int i = 0; i < 200; ++i) {
        LadderPlayer r("x", 5, true);
        EXPECT_GE(r.StartActitity, *DateTime::FromParts(2026, 12, 23, 7));
        EXPECT_LE(r.StartActitity, *DateTime::FromParts(2026, 12, 23, 11, 59));
        EXPECT_GE(r.EndActitity, *DateTime::FromParts(2026, 12, 23, 20, 1));
        EXPECT_LE(r.EndActitity, *DateTime::FromParts(2026, 12, 24));
    }
    LadderPlayer whole("y", 5, false);
    EXPECT_EQ(whole.StartActitity, *DateTime::FromParts(2026, 12, 23));
    EXPECT_EQ(whole.EndActitity, *DateTime::FromParts(2026, 12, 24));
    Clock::Install(nullptr);
}

}  // namespace
}  // namespace tw
