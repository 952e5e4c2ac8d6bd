/*
 * Checks how the rating-event ladder is stored under numbered keys, read back after a relaunch,
 * and rewritten only when a rival changes. The helper builds a ladder of rivals followed by the
 * player; tests hand it to the profile, look at the raw keys, relaunch and compare. The player
 * takes no slot in the store and is added again on reading. A last test needs no profile and
 * checks, on a fake clock, how a rival's rating and activity window follow the time.
 */
#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/engine/Random.h"
#include "profile/ProfileFixture.h"
#include "support/ForwardingStore.h"

namespace tw {
namespace {

using test::ProfileTest;

// Rivals are numbered from 1 and get targets from 10 up. Starts lie 7.25 minutes apart and ends
// 3.5 minutes apart, so the stored times need their seconds: the second rival starts 7 minutes 15
// seconds after the first. The player comes last.
std::vector<LadderPlayer> Ladder(int rivals, DateTime start) {
    std::vector<LadderPlayer> out;
    for (int i = 0; i < rivals; ++i)
        out.emplace_back("Rival " + std::to_string(i + 1), 10 + i, start.AddMinutes(i * 7.25),
                         start.AddMinutes(600 + i * 3.5));
    out.emplace_back(LadderPlayer::kPlayerName, true);
    return out;
}

TEST_F(ProfileTest, ALadderReadsBackAsTheSameRivalsToTheSecondThenThePlayer) {
    // The start carries a fraction of a second that the stored text has no room for, hence the
    // one-second tolerance further down.
    DateTime start = *DateTime::FromParts(2026, 12, 23, 7, 0, 0, 400000);
    PlayerProfile::SetLevelsCompletedInLastRankingEvent(6);
    PlayerProfile::SetRatingEventPlayers(Ladder(7, start));
    EXPECT_EQ(store->GetString("EnemyPlayer1Name"), "Rival 1");
    EXPECT_EQ(store->GetInt("EnemyPlayer7TargetRating"), 16);
    EXPECT_EQ(store->GetString("EnemyPlayer2StartActivity"), "12/23/2026 07:07:15");
    // Seven rivals fill seven slots; the player, eighth in the list, is not written.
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
    // The player's rating is the 6 completed levels set at the top, which also survived the
    // relaunch.
    EXPECT_EQ(ladder.back().Rating(), 6);
}

TEST_F(ProfileTest, ARivalNamedLikeThePlayerIsStillSavedAsARival) {
    std::vector<LadderPlayer> ladder = Ladder(7, *DateTime::FromParts(2026, 12, 23, 7));
    // Saving must go by the IsPlayer flag. If it went by name, this rival would be skipped and
    // "Rival 4" would move up into its slot.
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
        // Works after Relaunch because the profile loads on first access, not during the relaunch;
        // the getters below then pick up the 3.
        store->SetInt("Coins", 3);
        EXPECT_TRUE(PlayerProfile::RatingEventPlayers().empty());
        EXPECT_EQ(PlayerProfile::Coins(), 3);  // the rest of the profile loads
        // Puts the good text back so that the next case damages one key only, and the final
        // relaunch finds a whole ladder.
        store->SetString(c.key, saved);
    }
    Relaunch();
    EXPECT_EQ(PlayerProfile::RatingEventPlayers().size(), 8u);
}

TEST_F(ProfileTest, AShorterOrEmptyLadderLeavesTheOlderKeysInPlace) {
    PlayerProfile::SetRatingEventPlayers(Ladder(7, *DateTime::FromParts(2026, 12, 23, 7)));
    PlayerProfile::SetRatingEventPlayers(Ladder(3, *DateTime::FromParts(2026, 12, 24, 7)));
    // Slot 3 starts 2 x 7.25 = 14.5 minutes after seven on the 24th, while slot 4 below still
    // holds 3 x 7.25 = 21.75 minutes from the 23rd.
    EXPECT_EQ(store->GetString("EnemyPlayer3StartActivity"), "12/24/2026 07:14:30");
    EXPECT_EQ(store->GetString("EnemyPlayer4StartActivity"), "12/23/2026 07:21:45");
    // An empty ladder clears the one in memory but neither writes nor deletes keys.
    PlayerProfile::SetRatingEventPlayers({});
    EXPECT_EQ(store->GetString("EnemyPlayer1Name"), "Rival 1");
    EXPECT_TRUE(PlayerProfile::RatingEventPlayers().empty());
    // Read back, all seven slots are taken whatever was written last.
    Relaunch();
    // Slots 1 to 3 now come from the later ladder and 4 to 7 from the earlier one; with the player
    // that makes eight.
    EXPECT_EQ(PlayerProfile::RatingEventPlayers().size(), 8u);
}

TEST_F(ProfileTest, NoStoredLadderMeansAnEmptyOneAndNothingWritten) {
    // The setter saves the profile, so a ladder key would appear here if empty ladders were
    // written.
    PlayerProfile::SetCoins(1);
    EXPECT_TRUE(PlayerProfile::RatingEventPlayers().empty());
    EXPECT_FALSE(store->HasKey("EnemyPlayer1Name"));
}

// Counts what the profile hands the store under the ladder's keys.
class LadderWrites final : public test::ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    int count = 0;

    void SetInt(std::string_view key, int value) override {
        Count(key);
        ForwardingStore::SetInt(key, value);
    }
    void SetString(std::string_view key, std::string_view value) override {
        Count(key);
        ForwardingStore::SetString(key, value);
    }

private:
    // The comparison yields 0 or 1, so other keys leave the count alone.
    void Count(std::string_view key) { count += key.starts_with("EnemyPlayer"); }
};

TEST_F(ProfileTest, TheLadderIsWrittenOnlyWhenItChanged) {
    LadderWrites writes(*store);
    PrefStore::Install(&writes);
    const DateTime start = *DateTime::FromParts(2026, 12, 23, 7);
    // One more field of the fifth rival changed, on top of the changes before.
    std::vector<LadderPlayer> ladder = Ladder(7, start);
    // Captures the ladder by reference, so each edit stays in place for the following steps, and
    // by index 4 it always hits the fifth rival.
    auto edited = [&](auto edit) {
        return [&ladder, edit] {
            edit(ladder[4]);
            PlayerProfile::SetRatingEventPlayers(ladder);
        };
    };
    struct Step {
        const char* what;
        std::function<void()> apply;
        // 28 is seven rivals times four keys: name, target, start and end. Changing one field of
        // one rival rewrites them all.
        int keysWritten;
    };
    const std::vector<Step> steps = {
        {"a new ladder", [&] { PlayerProfile::SetRatingEventPlayers(Ladder(7, start)); }, 28},
        {"a coin", [] { PlayerProfile::SetCoins(PlayerProfile::Coins() + 1); }, 0},
        {"a level", [] { PlayerProfile::SetLevelsPassedCount(3); }, 0},
        {"the same ladder again", [&] { PlayerProfile::SetRatingEventPlayers(Ladder(7, start)); },
         0},
        {"the player's place",
         [&] {
             auto moved = ladder;
             // Brings the player from the back to the front of a copy. The rivals keep their
             // order, so nothing needs writing, and the shared ladder stays as it was for the
             // edits below.
             std::rotate(moved.begin(), moved.end() - 1, moved.end());
             PlayerProfile::SetRatingEventPlayers(moved);
         },
         0},
        {"a name", edited([](LadderPlayer& p) { p.Name = "Zed"; }), 28},
        {"a target", edited([](LadderPlayer& p) { p.TargetRating = 99; }), 28},
        {"a start",
         edited([](LadderPlayer& p) { p.StartActitity = p.StartActitity.AddMinutes(1); }), 28},
        {"an end", edited([](LadderPlayer& p) { p.EndActitity = p.EndActitity.AddMinutes(1); }),
         28},
        // Read back, the first save writes it in the store's own form once.
        {"a coin after a relaunch",
         [this] {
             Relaunch();
             PlayerProfile::SetCoins(5);
         },
         28},
        {"another coin", [] { PlayerProfile::SetCoins(6); }, 0},
    };
    // The steps depend on each other and must run in this order, since each is measured against
    // what the previous ones saved.
    for (const Step& step : steps) {
        int before = writes.count;
        step.apply();
        EXPECT_EQ(writes.count - before, step.keysWritten) << step.what;
    }
    // The fifth rival ended 600 + 4 x 3.5 = 614 minutes after 07:00; the added minute makes 615,
    // which is 17:15.
    EXPECT_EQ(store->GetString("EnemyPlayer5EndActivity"), "12/23/2026 17:15:00");
    // The counting store is a local, so the fixture's store has to be installed again before it
    // goes out of scope.
    PrefStore::Install(store.get());
}

TEST(LadderPlayerTest, ARivalsRatingGrowsThroughItsWindow) {
    auto clock = std::make_shared<FakeClock>();
    Clock::Install(clock.get());
    using namespace std::chrono;
    auto at = [&](int h, int m) {
        clock->SetUtc(Clock::UtcTime{sys_days{year{2026} / 12 / 23} + hours{h} + minutes{m}});
    };
    // Twenty points over ten hours is two an hour. At 13:17 that is 317 / 600 x 20 = 10.57, cut to
    // 10, and at 17:59 it is 19.97, cut to 19; outside the window the rating stays at 0 or 20.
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
    // With false in place of true the window is not random but the whole day, midnight to
    // midnight.
    LadderPlayer whole("y", 5, false);
    EXPECT_EQ(whole.StartActitity, *DateTime::FromParts(2026, 12, 23));
    EXPECT_EQ(whole.EndActitity, *DateTime::FromParts(2026, 12, 24));
    // This test has no fixture to undo the installation, and the fake clock dies with the
    // function.
    Clock::Install(nullptr);
}

}  // namespace
}  // namespace tw
