/*
 * Runs the game's first seconds against a save file that is locked, then closes the profile and
 * the store and reads the file back with raw SQL. SetUp fills the file, LockAndStart locks it and
 * installs a store over it, and PlayALevel makes the changes of a short run. Counters made
 * meanwhile are expected to be added to the saved ones, while quests and ladder yield to what the
 * file holds and fill in where it holds none. The tests differ in what the file contains and in
 * when the lock goes away.
 */
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/prefs/PrefTestSupport.h"
#include "profile/ProfileFixture.h"

namespace tw {
namespace {

using namespace std::chrono_literals;
using test::RawDb;
using Rows = std::vector<std::vector<std::string>>;

// A real store over a file that another process holds locked when the game starts, so the
// profile loads provisionally; the store never retries by itself within a test.
class ProvisionalStartTest : public test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        // This connection closes when SetUp returns, so it no longer holds the file by the time a
        // test takes its own lock.
        RawDb seed(db);
        seed.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value); PRAGMA user_version=1;");
        seed.Exec(
            "INSERT INTO prefs VALUES ('Coins', 1907), ('CurrentLevel', 199),"
            "('LevelsPassedCount', 200), ('FirstLaunchDate', '12/01/2026'), ('result_gdpr', 1),"
            "('LevelPassedQuestCountNeeded', 30), ('LevelPassedQuestReward', 40),"
            "('CoinsCollectedQuestCountNeeded', 31), ('CoinsCollectedQuestReward', 41),"
            "('FlipsQuestCountNeeded', 32), ('FlipsQuestReward', 42),"
            "('QuestsExpirationDayTime', '12/23/2026'), ('LastRankingEventDate', '12/22/2026')");
        // The dates pass through DateTime so that the rows carry the text its ToString produces,
        // rather than the form typed here.
        const std::string start = DateTime::Parse("12/22/2026 08:00:00")->ToString();
        const std::string end = DateTime::Parse("12/22/2026 20:00:00")->ToString();
        // Seven rivals with distinct values: n = 3 writes EnemyPlayer3Name as Saved3 and
        // EnemyPlayer3TargetRating as 30, so a row read back shows which rival it came from.
        for (int n = 1; n <= 7; ++n) {
            const std::string rival = "EnemyPlayer" + std::to_string(n);
            seed.Exec("INSERT INTO prefs VALUES ('" + rival + "Name', 'Saved" + std::to_string(n) +
                      "'), ('" + rival + "TargetRating', " + std::to_string(10 * n) + "), ('" +
                      rival + "StartActivity', '" + start + "'), ('" + rival + "EndActivity', '" +
                      end + "')");
        }
    }
    void LockAndStart() {
        // The lock has to be held before the store opens, or the store would load the file at once
        // and Loaded() would be true. The update writes each value back unchanged, and the
        // transaction is never committed, so dropping the locker rolls it back and leaves the
        // seeded rows.
        locker = std::make_unique<RawDb>(db);
        locker->Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
        locker->Exec("UPDATE prefs SET value = value WHERE key = 'Coins'");
        file = PrefStore::Open({.path = db.string(), .retryDelay = 1h});
        PrefStore::Install(file.get());
        ASSERT_FALSE(file->Loaded());
    }
    void TearDown() override {
        // The in-memory store goes back in before the file store is destroyed, so the installed
        // pointer never refers to a dead object and the base TearDown resets the profile over a
        // live store.
        PrefStore::Install(store.get());
        file.reset();
        locker.reset();
        ProfileTest::TearDown();
    }

    // What the game does in its first seconds: a level passed with three coins, and the
    // lobby's quests and ladder, found missing in a store that answers as if empty.
    void PlayALevel() {
        EXPECT_EQ(PlayerProfile::Coins(), 0);  // not known yet
        // The unread balance counts as 0, so this sets 3, which stands for three coins gained and
        // not for a balance of three. Added to the 1907 in the file it makes 1910.
        PlayerProfile::SetCoins(SaturatingAdd(PlayerProfile::Coins(), 3));
        PlayerProfile::SetCurrentLevel(PlayerProfile::CurrentLevel() + 1);
        PlayerProfile::SetLevelsPassedCount(PlayerProfile::LevelsPassedCount() + 1);
        ASSERT_EQ(PlayerProfile::GetLevelPassedQuestProgress(), nullptr);
        PlayerProfile::SaveLevelPassedQuestProgress(LevelPassedQuest(15, 20));
        PlayerProfile::SaveCoinsCollectedQuestProgress(CoinsCollectedQuest(15, 15));
        PlayerProfile::SaveFlipsQuestProgress(FlipsQuest(15, 15));
        PlayerProfile::SetQuestExpirationDay(DateTime::UtcNow().Date());
        // The set just chosen reads back while the file cannot be read.
        ASSERT_NE(PlayerProfile::GetLevelPassedQuestProgress(), nullptr);
        EXPECT_EQ(PlayerProfile::GetLevelPassedQuestProgress()->CountNeeded, 15);
        ASSERT_TRUE(PlayerProfile::RatingEventPlayers().empty());
        PlayerProfile::SetLastRankingEventDate(DateTime::Today());
        std::vector<LadderPlayer> fresh;
        for (int n = 1; n <= 7; ++n)
            fresh.emplace_back("Fresh" + std::to_string(n), n, DateTime::UtcNow(),
                               DateTime::UtcNow());
        // The player's own entry joins the seven rivals, so the ladder has eight. The Fresh names
        // differ from the Saved ones in the file, which tells the tests whose ladder was kept.
        fresh.emplace_back(LadderPlayer::kPlayerName, true);
        PlayerProfile::SetRatingEventPlayers(std::move(fresh));
    }

    Rows Saved(const std::string& where) {
        // The condition goes into the SQL as written, and the rows come back sorted by key, so
        // expected rows are listed in that order. It opens a new connection, which can read only
        // once the locker is gone.
        return RawDb(db).Rows("SELECT key, value FROM prefs WHERE " + where + " ORDER BY key");
    }

    // Members are destroyed in reverse order, so the directory, declared first, outlives the store
    // and the locker that have the database inside it open.
    test::TempDir dir;
    test::fs::path db = dir / "prefs.db";
    std::unique_ptr<RawDb> locker;
    std::unique_ptr<PrefStore> file;
    test::LogCapture log;
};

TEST_F(ProvisionalStartTest, ARunEndingBeforeTheFirstReadStillAddsItsPlayAndKeepsTheFilesDay) {
    LockAndStart();
    PlayALevel();
    locker.reset();  // free again, but no retry is due before the run ends

    // The profile closes while the store is still open, so what it hands over can still reach the
    // file. The sums are 1907 + 3 = 1910, 199 + 1 = 200 and 200 + 1 = 201.
    PlayerProfile::Close();
    file->Close();
    EXPECT_EQ(Saved("key IN ('Coins', 'CurrentLevel', 'LevelsPassedCount', 'FirstLaunchDate')"),
              (Rows{{"Coins", "1910"},
                    {"CurrentLevel", "200"},
                    {"FirstLaunchDate", "12/01/2026"},
                    {"LevelsPassedCount", "201"}}));
    // The day's quests, the ladder and the consent the file held stay as they were.
    EXPECT_EQ(Saved("key LIKE '%Quest%' OR key = 'result_gdpr'"),
              (Rows{{"CoinsCollectedQuestCountNeeded", "31"},
                    {"CoinsCollectedQuestReward", "41"},
                    {"FlipsQuestCountNeeded", "32"},
                    {"FlipsQuestReward", "42"},
                    {"LevelPassedQuestCountNeeded", "30"},
                    {"LevelPassedQuestReward", "40"},
                    {"QuestsExpirationDayTime", "12/23/2026"},
                    {"result_gdpr", "1"}}));
    EXPECT_EQ(Saved("key IN ('EnemyPlayer1Name', 'EnemyPlayer7Name', 'LastRankingEventDate')"),
              (Rows{{"EnemyPlayer1Name", "Saved1"},
                    {"EnemyPlayer7Name", "Saved7"},
                    {"LastRankingEventDate", "12/22/2026"}}));
    // The file has a launch date, so this is not a first run, even though the store answered as if
    // empty at the start.
    EXPECT_EQ(FirstLaunchEvents(), 0);
}

TEST_F(ProvisionalStartTest, AFileWithoutADaysSetTakesTheOneChosenMeanwhile) {
    // The temporary connection ends with this statement, before LockAndStart needs the file for
    // itself. The counters stay in the file, so coins still add up to 1910 below while the quests
    // and rivals come from PlayALevel.
    RawDb(db).Exec("DELETE FROM prefs WHERE key LIKE '%Quest%' OR key LIKE 'EnemyPlayer%'");
    LockAndStart();
    PlayALevel();
    locker.reset();

    PlayerProfile::Close();
    file->Close();
    EXPECT_EQ(Saved("key LIKE '%QuestCountNeeded' OR key = 'EnemyPlayer1Name'"),
              (Rows{{"CoinsCollectedQuestCountNeeded", "15"},
                    {"EnemyPlayer1Name", "Fresh1"},
                    {"FlipsQuestCountNeeded", "15"},
                    {"LevelPassedQuestCountNeeded", "15"}}));
    EXPECT_EQ(Saved("key = 'Coins'"), (Rows{{"Coins", "1910"}}));
}

TEST_F(ProvisionalStartTest, AFileStillLockedAtTheEndIsLeftAsItWasAndTheLostPlayNamed) {
    LockAndStart();
    PlayALevel();
    // Drops what was logged during start and play, so the first error read below comes from
    // closing.
    log.Clear();
    PlayerProfile::Close();
    file->Close();
    // The lock outlasts both closes, so no late write can succeed, and it has to go before Saved
    // reads the file.
    locker.reset();
    const std::vector<std::string> errors = log.Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0],
              "The saved progress still cannot be read (the save file is locked), so this run's "
              "play is not saved: CurrentLevel +1, Coins +3, LevelsPassedCount +1.");
    EXPECT_EQ(
        Saved("key IN ('Coins', 'CurrentLevel', 'LevelPassedQuestCountNeeded')"),
        (Rows{{"Coins", "1907"}, {"CurrentLevel", "199"}, {"LevelPassedQuestCountNeeded", "30"}}));
}

}  // namespace
}  // namespace tw
