/*
 * Checks the three daily quests from creation to claim, through the profile's counters, the
 * preference store and the labels of the panel. A quest compares its target with one of today's
 * counters; a claim pays coins, doubles target and reward and saves both. Most tests put the
 * store, the clock or the counters into some state, call Start as a new launch would, and compare
 * the quests in memory with the numbers in the store. The UTC day stored with the set decides
 * whether the next start keeps it, while the countdown on the panel follows local time.
 */
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "meta/DailyQuestsManager.h"
#include "meta/MetaTypes.h"
#include "platform/render/Image.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Text.h"
#include "profile/ProfileFixture.h"

namespace tw {
namespace {

using Targets = std::vector<std::pair<int, int>>;  // target and reward of levels, coins, flips
// Listed in the order of Quests, so comparing with this checks the order as well as the numbers:
// index 0 is the levels quest at 15 levels for 20 coins.
const Targets kFreshSet = {{15, 20}, {15, 15}, {15, 15}};

// The profile's fixture (in-memory store, 2026-12-23 10:00 UTC, local two hours ahead) with
// the quest component and the UI types registered.
class DailyQuestsTest : public test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        // The panel test builds its scene from JSON and names Text, Image and DailyQuestsManager
        // as strings, so these types have to be registered before BuildScene meets them.
        RegisterRenderTypes();
        RegisterMetaTypes();
    }

    // A start of the game: a fresh profile, the panel's creation step, then the session's.
    DailyQuestsManager* Start() {
        // The profile is renewed before the component exists, so the quests are built from what
        // the store holds. Use the returned pointer until the next Start; the tests do not touch
        // an older one after that.
        Relaunch();
        auto* quests = engine.CreateGameObject("Quests")->AddComponent<DailyQuestsManager>();
        quests->InitializeQuests();
        return quests;
    }
    // Another device: an empty store at the fixture's time.
    void FreshDevice() {
        store = PrefStore::InMemory();
        // The pointer installed until now belongs to the store just replaced, so the new one goes
        // in at once. Relaunch comes last because it has to see both the new store and the reset
        // time.
        PrefStore::Install(store.get());
        clock->SetUtc(Utc(2026, 12, 23, 10));
        Relaunch();
    }
    static Targets TargetsOf(const DailyQuestsManager& quests) {
        // Reads the live quests, whereas StoredTargets reads the store's keys directly; a test
        // that compares the two proves that a change was also saved.
        Targets out;
        for (const auto& q : quests.Quests) out.emplace_back(q->CountNeeded, q->Reward);
        return out;
    }
    Targets StoredTargets() const {
        Targets out;
        // Each kind is the prefix of two keys, such as FlipsQuestCountNeeded and FlipsQuestReward.
        // The kinds stand in the order of Quests, so the result can be compared with TargetsOf as
        // it is.
        for (const char* kind : {"LevelPassedQuest", "CoinsCollectedQuest", "FlipsQuest"})
            out.emplace_back(store->GetInt(std::string(kind) + "CountNeeded"),
                             store->GetInt(std::string(kind) + "Reward"));
        return out;
    }
    static void SetCounters(int levels, int coins, int flips) {
        PlayerProfile::SetLevelsPassedToday(levels);
        PlayerProfile::SetCoinsCollectedToday(coins);
        PlayerProfile::SetFlipsToday(flips);
    }
    static std::vector<int> Counters() {
        return {PlayerProfile::LevelsPassedToday(), PlayerProfile::CoinsCollectedToday(),
                PlayerProfile::FlipsToday()};
    }
    // Today's set, played: the levels quest claimed once (30/40), counters 15, 4, 2.
    DailyQuestsManager* PlayedSet() {
        DailyQuestsManager* quests = Start();
        // 15 levels just reach the first target, while 4 coins and 2 flips leave the other quests
        // open. The claim below pays 20 coins, yet the coins counter stays at 4: a reward does not
        // count as collected coins.
        SetCounters(15, 4, 2);
        quests->Quests[0]->ReleaseReward();
        return quests;
    }
};

TEST_F(DailyQuestsTest, TheFirstStartCreatesTheShippedSetFromZero) {
    store->SetInt("FlipsToday", 7);  // counters of no set are not kept
    DailyQuestsManager* quests = Start();
    EXPECT_EQ(TargetsOf(*quests), kFreshSet);
    EXPECT_EQ(StoredTargets(), kFreshSet);
    EXPECT_EQ(Counters(), (std::vector<int>{0, 0, 0}));
    // The key holds the UTC day the set was made, month first, not the day after it: a start on
    // the 23rd keeps this set and a start on the 24th replaces it.
    EXPECT_EQ(store->GetString("QuestsExpirationDayTime"), "12/23/2026");
    EXPECT_EQ(quests->Quests[0]->Description(), "Complete 15 levels");
    EXPECT_EQ(quests->Quests[1]->Description(), "Collect 15 coins");
    EXPECT_EQ(quests->Quests[2]->Description(), "Make 15 flips");
    for (const auto& q : quests->Quests) EXPECT_EQ(q->Progress(), 0.0f);
    EXPECT_FALSE(quests->AnyQuestCompleted());
    EXPECT_EQ(quests->GetFirstCompletedQuest(), nullptr);
    // A quest made without arguments is a smaller one than the daily set's.
    FlipsQuest plain;
    EXPECT_EQ(std::make_pair(plain.CountNeeded, plain.Reward), std::make_pair(10, 25));
}

TEST_F(DailyQuestsTest, AStartOnTheSameUtcDayKeepsTheSetAndItsCounters) {
    PlayedSet();
    // Already tomorrow in local time, still today in UTC.
    clock->SetUtc(Utc(2026, 12, 23, 23, 30));
    // 23:30 UTC is 01:30 on the 24th in local time. Comparing local days here would throw the set
    // away two hours early.
    DailyQuestsManager* quests = Start();
    EXPECT_EQ(TargetsOf(*quests), (Targets{{30, 40}, {15, 15}, {15, 15}}));
    EXPECT_EQ(Counters(), (std::vector<int>{15, 4, 2}));
    EXPECT_EQ(store->GetString("QuestsExpirationDayTime"), "12/23/2026");
}

TEST_F(DailyQuestsTest, AStartOnALaterUtcDayBringsAFreshSet) {
    DailyQuestsManager* running = PlayedSet();
    // Sets the levels counter to 15 again, which is half of the doubled target of 30, so no quest
    // is complete when the running set is asked after midnight.
    SetCounters(15, 9, 9);  // unclaimed progress goes too
    clock->SetUtc(Utc(2026, 12, 24, 0, 5));
    // A run that goes on across midnight keeps its set until the next start.
    EXPECT_FALSE(running->AnyQuestCompleted());
    EXPECT_EQ(TargetsOf(*running), (Targets{{30, 40}, {15, 15}, {15, 15}}));

    // The new start compares the stored 12/23 with 12/24 in UTC, so the doubled 30/40 falls back
    // to 15/20 along with the counters.
    DailyQuestsManager* quests = Start();
    EXPECT_EQ(TargetsOf(*quests), kFreshSet);
    EXPECT_EQ(StoredTargets(), kFreshSet);
    EXPECT_EQ(Counters(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(store->GetString("QuestsExpirationDayTime"), "12/24/2026");
}

TEST_F(DailyQuestsTest, AClaimPaysTheRewardOrItsDoubleAndDoublesTheQuest) {
    const struct {
        const char* name;
        // A pointer to member lets both kinds of claim run through the same steps; they differ in
        // the coins paid, not in what becomes of the quest.
        void (Quest::*claim)();
        int paid;
    } cases[] = {{"reward", &Quest::ReleaseReward, 20},
                 {"double reward", &Quest::ReleaseDoubleReward, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own empty store: coins left from the first case would be added to
        // the 40 expected in the second.
        FreshDevice();
        DailyQuestsManager* quests = Start();
        PlayerProfile::SetLevelsPassedToday(15);
        Quest& levels = *quests->Quests[0];
        ASSERT_TRUE(levels.Completed());
        (levels.*c.claim)();
        EXPECT_EQ(PlayerProfile::Coins(), c.paid);
        // The double reward pays 40 but does not raise the quest any further: target and reward go
        // from 15/20 to 30/40 in both cases.
        EXPECT_EQ(TargetsOf(*quests), (Targets{{30, 40}, {15, 15}, {15, 15}}));
        EXPECT_EQ(StoredTargets(), TargetsOf(*quests));
        // The counter stays: 15 of 30 now, and another claim waits for it.
        EXPECT_FALSE(levels.Completed());
        // 15 / 30 is exactly 0.5 in a float, so a plain equality check is enough.
        EXPECT_EQ(levels.Progress(), 0.5f);
        EXPECT_EQ(levels.Description(), "Complete 30 levels");
        (levels.*c.claim)();
        // The second claim finds 15 of 30 and pays nothing, so the coins are still those of the
        // first.
        EXPECT_EQ(PlayerProfile::Coins(), c.paid);
    }
}

TEST_F(DailyQuestsTest, CompletedQuestsArePresentedLevelsThenCoinsThenFlips) {
    DailyQuestsManager* quests = Start();
    SetCounters(15, 15, 15);
    // The refill has to restore the stored set without resetting the counters, or no quest would
    // be complete in the next check.
    quests->Quests.clear();  // an empty list is filled from the store first
    ASSERT_TRUE(quests->AnyQuestCompleted());
    ASSERT_EQ(quests->Quests.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::shared_ptr<Quest> first = quests->GetFirstCompletedQuest();
        // Compares pointers, not values: the quest handed out must be the one in the list, so that
        // claiming it moves the list on. Its target becomes 30 against a counter of 15, and the
        // next quest is then the first completed one.
        ASSERT_EQ(first, quests->Quests[i]);
        first->ReleaseReward();
    }
    // This also depends on rewards staying out of the coins counter. If the 20 coins of the levels
    // quest were added to its 15, the total of 35 would complete the coins quest again at its
    // doubled target of 30.
    EXPECT_FALSE(quests->AnyQuestCompleted());
    EXPECT_EQ(quests->GetFirstCompletedQuest(), nullptr);
    EXPECT_EQ(PlayerProfile::Coins(), 20 + 15 + 15);
}

TEST_F(DailyQuestsTest, AClaimOfAnIncompleteQuestChangesNothing) {
    DailyQuestsManager* quests = Start();
    // One short of the target of 15, the closest count that must still be refused.
    PlayerProfile::SetLevelsPassedToday(14);
    store->DeleteKey("Coins");
    store->SetInt("LevelPassedQuestReward", 999);  // a save would put 20 back
    quests->Quests[0]->ReleaseReward();
    quests->Quests[0]->ReleaseDoubleReward();
    EXPECT_EQ(PlayerProfile::Coins(), 0);
    EXPECT_EQ(TargetsOf(*quests), kFreshSet);
    // A balance of 0 could also come from a write of 0, so the key itself must still be absent.
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_EQ(store->GetInt("LevelPassedQuestReward"), 999);
}

TEST_F(DailyQuestsTest, ClaimsInARowStayAtTheIntCeilingAndADayCannotStoreSuchCounts) {
    DailyQuestsManager* quests = Start();
    // With the counter at the int ceiling the quest is complete however far its target has grown,
    // so each claim in the loop goes through.
    SetCounters(INT_MAX, INT_MAX, INT_MAX);
    Quest& levels = *quests->Quests[0];
    // Doubling from 15 passes INT_MAX at the 28th claim (15 * 2^27 is 2013265920) and from 20 at
    // the 27th, so 31 claims reach the ceiling and then claim there a few more times.
    for (int i = 0; i < 31; ++i) {
        if (i % 2)
            levels.ReleaseDoubleReward();
        else
            levels.ReleaseReward();
        // A doubling that wrapped around would show up as a negative number or 0; the assertion
        // stops at the claim where it happens.
        ASSERT_GT(levels.CountNeeded, 0) << "claim " << i;
        ASSERT_GT(levels.Reward, 0) << "claim " << i;
    }
    EXPECT_EQ(levels.CountNeeded, INT_MAX);
    EXPECT_EQ(levels.Reward, INT_MAX);
    EXPECT_EQ(PlayerProfile::Coins(), INT_MAX);
    EXPECT_EQ(levels.Description(), "Complete 2147483647 levels");
    // The quests are stored as they are, but no day's play counts so high: the next start
    // reads the counters as damaged, from 0, and the quest stops paying at every level end.
    EXPECT_EQ(StoredTargets()[0], std::make_pair(INT_MAX, INT_MAX));
    test::LogCapture log;
    DailyQuestsManager* next = Start();
    EXPECT_EQ(TargetsOf(*next)[0], std::make_pair(INT_MAX, INT_MAX));
    EXPECT_EQ(Counters(), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(next->AnyQuestCompleted());
    // One line for each of the three counters. The quest's own numbers at INT_MAX are in range and
    // are read without complaint.
    EXPECT_EQ(log.Errors().size(), 3u);
    EXPECT_TRUE(log.Contains("LevelsPassedToday 2147483647 is out of range; using 0."));
    // The coin balance has no such daily limit and survives the restart at the ceiling.
    EXPECT_EQ(PlayerProfile::Coins(), INT_MAX);
}

TEST_F(DailyQuestsTest, HostileStoredQuestsAreReplacedByAFreshSet) {
    const Targets played = {{30, 40}, {15, 15}, {15, 15}};
    const struct {
        const char* name;
        std::function<void(PrefStore&)> edit;
        Targets expected;
        // A missing value just means there is no set and logs nothing; a value of the wrong type,
        // range or format logs one line.
        size_t errors;
    } cases[] = {
        {"a target missing", [](PrefStore& s) { s.DeleteKey("FlipsQuestCountNeeded"); }, kFreshSet,
         0},
        {"a reward missing", [](PrefStore& s) { s.DeleteKey("CoinsCollectedQuestReward"); },
         kFreshSet, 0},
        {"a target as text",
         [](PrefStore& s) { s.SetString("CoinsCollectedQuestCountNeeded", "15"); }, kFreshSet, 1},
        {"a reward as text", [](PrefStore& s) { s.SetString("LevelPassedQuestReward", "lots"); },
         kFreshSet, 1},
        {"a target of 0", [](PrefStore& s) { s.SetInt("FlipsQuestCountNeeded", 0); }, kFreshSet, 1},
        {"a negative reward", [](PrefStore& s) { s.SetInt("LevelPassedQuestReward", -40); },
         kFreshSet, 1},
        {"the day missing", [](PrefStore& s) { s.DeleteKey("QuestsExpirationDayTime"); }, kFreshSet,
         0},
        {"the day not a date",
         [](PrefStore& s) { s.SetString("QuestsExpirationDayTime", "23.12.2026"); }, kFreshSet, 1},
        // The device's clock was set back: the set is not over.
        {"the day in the future",
         [](PrefStore& s) { s.SetString("QuestsExpirationDayTime", "12/25/2026"); }, played, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshDevice();
        // The claimed set of 30/40 differs from a fresh one, so the comparison shows whether the
        // stored set was kept or replaced.
        PlayedSet();
        std::string day = store->GetString("QuestsExpirationDayTime");
        c.edit(*store);
        // Takes the day as edited, so a kept set is checked to leave 12/25/2026 in the store and
        // not write today over it.
        if (store->HasKey("QuestsExpirationDayTime"))
            day = store->GetString("QuestsExpirationDayTime");
        test::LogCapture log;
        DailyQuestsManager* quests = Start();
        EXPECT_EQ(TargetsOf(*quests), c.expected);
        EXPECT_EQ(log.Errors().size(), c.errors);
        // One damaged value costs the whole set: all three quests, the counters and the day start
        // again, since the parts belong to one day.
        if (c.expected == kFreshSet) {
            EXPECT_EQ(StoredTargets(), kFreshSet);
            EXPECT_EQ(Counters(), (std::vector<int>{0, 0, 0}));
            EXPECT_EQ(store->GetString("QuestsExpirationDayTime"), "12/23/2026");
        } else {
            EXPECT_EQ(Counters(), (std::vector<int>{15, 4, 2}));
            EXPECT_EQ(store->GetString("QuestsExpirationDayTime"), day);
        }
    }
}

// Every kind a value can take in the store's file, for a quest's target and for its reward:
// only a whole number in range is a quest. Anything else is no quest and a new set, with one
// line (the store's, for a value it could not take in; the profile's, for the rest), and the
// new set's numbers replace the damaged value in the file.
TEST_F(DailyQuestsTest, OnlyAWholeNumberInRangeIsAStoredTargetOrReward) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time from sharing a file.
    const fs::path file =
        fs::temp_directory_path() / ("tw-quests-" + std::to_string(::getpid()) + ".db");
    const struct {
        const char* key;
        const char* sql;  // the value as the file holds it
        // Reward and target differ at 0: a quest may pay nothing, but a target of 0 is refused.
        // 4294967326 is 2^32 + 30 and 1099511627776 is 2^40, so cutting them to 32 bits would give
        // 30 and 0, both of which would pass as valid.
        Targets expected;
    } cases[] = {
        {"LevelPassedQuestCountNeeded", "31", {{31, 40}, {15, 15}, {15, 15}}},
        {"LevelPassedQuestCountNeeded", "'30'", kFreshSet},
        {"LevelPassedQuestCountNeeded", "0", kFreshSet},
        {"LevelPassedQuestCountNeeded", "-30", kFreshSet},
        {"LevelPassedQuestCountNeeded", "30.0", kFreshSet},
        {"LevelPassedQuestCountNeeded", "4294967326", kFreshSet},
        {"LevelPassedQuestCountNeeded", "x'1e'", kFreshSet},
        {"LevelPassedQuestCountNeeded", "NULL", kFreshSet},
        {"LevelPassedQuestReward", "0", {{30, 0}, {15, 15}, {15, 15}}},
        {"LevelPassedQuestReward", "'40'", kFreshSet},
        {"LevelPassedQuestReward", "-40", kFreshSet},
        {"LevelPassedQuestReward", "40.0", kFreshSet},
        {"LevelPassedQuestReward", "1099511627776", kFreshSet},
        {"LevelPassedQuestReward", "x'28'", kFreshSet},
        {"LevelPassedQuestReward", "NULL", kFreshSet},
    };
    auto open = [&] {
        store = PrefStore::Open({.path = file.string()});
        PrefStore::Install(store.get());
    };
    auto close = [&] {
        // The pending writes must be in the file before SQLite opens it directly. The store is
        // then uninstalled before it is destroyed, so no stale pointer stays installed. A failed
        // ASSERT here leaves the lambda, not the test.
        ASSERT_TRUE(store->FlushAndWait());
        store->Close();
        PrefStore::Install(nullptr);
        store.reset();
    };
    auto sql = [&](const std::string& statement, std::string* answer = nullptr) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // Appends the type and the value of a row to the answer, as in "integer 15". Returning 0
        // tells sqlite3_exec to go on.
        auto row = [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += std::string(values[0]) + " " + values[1];
            return 0;
        };
        // The plus sign turns the lambda into a plain function pointer, which gives both branches
        // of the conditional a common type; without an answer string no callback is passed.
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), answer ? +row : nullptr, answer, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.sql);
        fs::remove(file);
        open();
        PlayedSet();
        close();
        // Edits the file while the store is closed, since PrefStore's own setters could not write
        // kinds such as a blob or NULL.
        sql(std::string("UPDATE prefs SET value = ") + c.sql + " WHERE key = '" + c.key + "'");
        test::LogCapture log;  // the store reports what it cannot take in as it opens
        open();
        DailyQuestsManager* quests = Start();
        EXPECT_EQ(TargetsOf(*quests), c.expected);
        const bool fresh = c.expected == kFreshSet;
        EXPECT_EQ(log.Errors().size(), fresh ? 1u : 0u);
        if (fresh) {
            EXPECT_EQ(Counters(), (std::vector<int>{0, 0, 0}));
        }
        close();
        std::string stored;
        // Asks for the type too: the text '15' and the integer 15 would otherwise read the same.
        sql(std::string("SELECT typeof(value), value FROM prefs WHERE key = '") + c.key + "'",
            &stored);
        if (fresh) {
            EXPECT_EQ(stored, std::string("integer ") +
                                  (std::string(c.key).ends_with("Reward") ? "20" : "15"));
        }
    }
    fs::remove(file);
    // The last close left no store installed, so the fixture gets a working one back before its
    // teardown.
    store = PrefStore::InMemory();
    PrefStore::Install(store.get());
}

TEST_F(DailyQuestsTest, ThePanelIsFilledOnceWhenCreated) {
    Start();
    // Against targets of 15 these give the bars 3/15 = 0.2, 6/15 = 0.4 and 30/15 = 2.
    SetCounters(3, 6, 30);
    Relaunch();
    // Capturing starts before the scene is built, so a complaint about the missing label reference
    // would be caught.
    test::LogCapture log;
    // Row 2's reward label is not wired: that label is skipped.
    auto scene = nlohmann::json::parse(R"({"objects": [
      {"name": "Panel", "components": [{"type": "DailyQuestsManager",
         "ExpirationText": "Panel/Expiry",
         "Quest1NameText": "Panel/Name1", "Quest1RewardText": "Panel/Reward1",
         "Quest1ProgressImage": "Panel/Bar1",
         "Quest2NameText": "Panel/Name2", "Quest2ProgressImage": "Panel/Bar2",
         "Quest3NameText": "Panel/Name3", "Quest3RewardText": "Panel/Reward3",
         "Quest3ProgressImage": "Panel/Bar3"}],
       "children": [
         {"name": "Expiry", "components": [{"type": "Text"}]},
         {"name": "Name1", "components": [{"type": "Text"}]},
         {"name": "Reward1", "components": [{"type": "Text"}]},
         {"name": "Bar1", "components": [{"type": "Image"}]},
         {"name": "Name2", "components": [{"type": "Text"}]},
         {"name": "Reward2", "components": [{"type": "Text", "text": "-"}]},
         {"name": "Bar2", "components": [{"type": "Image"}]},
         {"name": "Name3", "components": [{"type": "Text"}]},
         {"name": "Reward3", "components": [{"type": "Text"}]},
         {"name": "Bar3", "components": [{"type": "Image"}]}]}
    ]})");
    ASSERT_TRUE(engine.BuildScene(scene, "quests"));
    EXPECT_TRUE(log.Lines().empty());
    auto text = [&](const char* name) {
        return engine.Find((std::string("Panel/") + name).c_str())->GetComponent<Text>()->text;
    };
    auto fill = [&](const char* name) {
        return engine.Find((std::string("Panel/") + name).c_str())
            ->GetComponent<Image>()
            ->fillAmount;
    };
    EXPECT_EQ(text("Expiry"), "Expire in 11h 59m");  // 12:00 local
    EXPECT_EQ(text("Name1"), "Complete 15 levels");
    EXPECT_EQ(text("Reward1"), "20");
    EXPECT_EQ(fill("Bar1"), 0.2f);
    EXPECT_EQ(text("Name2"), "Collect 15 coins");
    // The label exists in the scene but the component has no reference to it, so its preset text
    // must survive.
    EXPECT_EQ(text("Reward2"), "-");
    EXPECT_EQ(fill("Bar2"), 0.4f);
    EXPECT_EQ(text("Name3"), "Make 15 flips");
    EXPECT_EQ(text("Reward3"), "15");
    EXPECT_EQ(fill("Bar3"), 2.0f);  // past the target, not clamped

    PlayerProfile::SetLevelsPassedToday(15);
    engine.Frame(0.02f);
    // The counter has reached 15 of 15 and a frame has run, yet the bar stays: the panel does not
    // follow the counters while it is open.
    EXPECT_EQ(fill("Bar1"), 0.2f);
}

TEST_F(DailyQuestsTest, TheCountdownRunsToLocalMidnight) {
    const struct {
        int hour, minute;  // local
        const char* shown;
    } cases[] = {
        {23, 59, "Expire in 0h 0m"}, {0, 0, "Expire in 23h 59m"}, {22, 30, "Expire in 1h 29m"}};
    // The hour is turned into UTC with 24 added so that it cannot go negative: local 0:00 gives (0
    // - 2 + 24) % 24 = 22, and 23:59 gives 21:59 UTC.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Local time is two hours ahead of UTC.
        clock->SetUtc(Utc(2026, 12, 23, 0) +
                      std::chrono::minutes((c.hour - 2 + 24) % 24 * 60 + c.minute));
        Relaunch();
        Text* label = engine.CreateGameObject("Expiry")->AddComponent<Text>();
        GameObject* panel = engine.CreateGameObject("Panel");
        // The panel stays inactive until its label is wired, because the text is filled in when
        // the component comes to life; activating it afterwards runs that step with the label in
        // place.
        panel->SetActive(false);
        panel->AddComponent<DailyQuestsManager>()->ExpirationText = label;
        panel->SetActive(true);
        EXPECT_EQ(label->text, c.shown);
    }
}

}  // namespace
}  // namespace tw
