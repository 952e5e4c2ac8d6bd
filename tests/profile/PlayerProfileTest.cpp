/*
 * Checks how the player profile moves between memory and the preference store: the first access of
 * any kind loads it, later reads come from memory, and a setter saves the profile as a whole.
 * Tests usually plant raw values in the store, use the profile, relaunch to force a new load, and
 * compare both sides. Two wrapping stores help: one records the traffic, the other plays a file
 * that becomes readable late. Whoever installs a wrapper must install the fixture's store again
 * before the wrapper goes out of scope. The character name and the quests bypass the profile save
 * and go to the store directly.
 */
#include <algorithm>
#include <set>
#include <variant>

#include "platform/engine/Math.h"
#include "profile/ProfileFixture.h"
#include "support/ForwardingStore.h"

namespace tw {
namespace {

using test::ProfileTest;

// Records what reaches the store: every read counted, each key read named once when first
// touched, and the keys written, in order.
class RecordingStore final : public test::ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    // Mutable because the reading overrides are const in the store's interface yet have to record
    // the call.
    mutable int reads = 0;
    mutable std::vector<std::string> read;
    std::vector<std::string> written;
    // The comma operator notes the key first and then returns the forwarded answer.
    bool HasKey(std::string_view k) const override { return Read(k), ForwardingStore::HasKey(k); }
    int GetInt(std::string_view k, int d) const override {
        return Read(k), ForwardingStore::GetInt(k, d);
    }
    std::string GetString(std::string_view k, std::string_view d) const override {
        return Read(k), ForwardingStore::GetString(k, d);
    }
    void SetInt(std::string_view k, int v) override {
        written.emplace_back(k);
        ForwardingStore::SetInt(k, v);
    }
    void SetString(std::string_view k, std::string_view v) override {
        written.emplace_back(k);
        ForwardingStore::SetString(k, v);
    }

private:
    void Read(std::string_view k) const {
        ++reads;
        // The list stays in order of first touch, so a presence check followed by a read of the
        // same key gives one entry, while the counter above goes up twice.
        if (std::find(read.begin(), read.end(), k) == read.end()) read.emplace_back(k);
    }
};

TEST_F(ProfileTest, LoadAndSaveUseEveryKeyInTheirOwnOrders) {
    // On an empty store, merely reading the profile writes these two dates, as the first-launch
    // test shows. With both present the load has nothing to add, and the check that nothing was
    // written can hold.
    store->SetString("FirstLaunchDate", "12/01/2026");
    store->SetString("LastRankingEventDate", "12/22/2026");
    RecordingStore recording(*store);
    PrefStore::Install(&recording);
    // Any getter would do; it is called for the load it sets off.
    PlayerProfile::Coins();
    // The ladder comes last, and a missing first rival's name ends it: no further ladder key is
    // touched.
    const std::vector<std::string> loaded = {"PlayerName",
                                             "CurrentLevel",
                                             "Coins",
                                             "Rank",
                                             "FlipsToday",
                                             "CoinsCollectedToday",
                                             "LevelsPassedToday",
                                             "LevelsStartedCount",
                                             "LevelsPassedCount",
                                             "LevelsFailedCount",
                                             "CurrentLevelTriesCount",
                                             "AveragePerformance",
                                             "FirstLaunchDate",
                                             "LastPlayTime",
                                             "LastVideoAdShow",
                                             "LevelsCompletedInLastRankingEvent",
                                             "LastRankingEventDate",
                                             "LastRankingEventRewardTime",
                                             "LastRankingEventWonTime",
                                             "EnemyPlayer1Name"};
    EXPECT_EQ(recording.read, loaded);
    EXPECT_TRUE(recording.written.empty());

    DateTime noon = *DateTime::FromParts(2026, 12, 23, 12);
    // One setter call saves the whole profile once. The single rival adds its four keys at the end
    // and the player adds none.
    PlayerProfile::SetRatingEventPlayers({LadderPlayer("Rival", 30, noon, noon.AddMinutes(60)),
                                          LadderPlayer(LadderPlayer::kPlayerName, true)});
    // The order differs from loading, with the play and ad times ahead of the level counts.
    // FirstLaunchDate is absent, because an ordinary save does not rewrite it.
    const std::vector<std::string> saved = {"PlayerName",
                                            "CurrentLevel",
                                            "Coins",
                                            "Rank",
                                            "FlipsToday",
                                            "CoinsCollectedToday",
                                            "LevelsPassedToday",
                                            "LastPlayTime",
                                            "LastVideoAdShow",
                                            "LevelsStartedCount",
                                            "LevelsPassedCount",
                                            "LevelsFailedCount",
                                            "CurrentLevelTriesCount",
                                            "AveragePerformance",
                                            "LastRankingEventDate",
                                            "LastRankingEventRewardTime",
                                            "LastRankingEventWonTime",
                                            "LevelsCompletedInLastRankingEvent",
                                            "EnemyPlayer1Name",
                                            "EnemyPlayer1TargetRating",
                                            "EnemyPlayer1StartActivity",
                                            "EnemyPlayer1EndActivity"};
    EXPECT_EQ(recording.written, saved);
    PrefStore::Install(store.get());
}

TEST_F(ProfileTest, FirstLaunchStoresItsDateOnceAndTheNextLaunchReadsItAsMidnight) {
    // Set before the first getter, since the load takes this value as the starting complexity when
    // the store has none.
    game->GameConfiguration->SetLevelCompexity_default(45);
    EXPECT_EQ(PlayerProfile::Coins(), 0);
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 0);
    EXPECT_EQ(PlayerProfile::AveragePerformance(), 45);
    EXPECT_FALSE(store->HasKey("AveragePerformance"));  // taken, not stored
    EXPECT_EQ(store->GetString("FirstLaunchDate"), "12/23/2026");
    // The earliest date stands for an event that has never taken place.
    EXPECT_EQ(store->GetString("LastRankingEventDate"), "01/01/0001");
    EXPECT_TRUE(PlayerProfile::RatingEventPlayers().empty());
    EXPECT_EQ(FirstLaunchEvents(), 1);
    for (const auto& e : analytics.Events()) {
        if (e.name == "firstLaunch") {
            EXPECT_TRUE(e.params.empty());
        }
    }
    // This run keeps the full time of day.
    EXPECT_EQ(PlayerProfile::FirstLaunchDate().Hour(), 10);

    // Thirty hours on from 10:00 is 16:00 the next day, so a first-launch date written a second
    // time would show as the 24th.
    clock->Advance(std::chrono::hours(30));
    Relaunch();
    EXPECT_EQ(PlayerProfile::Coins(), 0);
    EXPECT_EQ(FirstLaunchEvents(), 1);
    // Only the day was stored, so the time of day that the first run still had is gone and
    // midnight comes back.
    EXPECT_EQ(PlayerProfile::FirstLaunchDate(), *DateTime::FromParts(2026, 12, 23));
}

TEST_F(ProfileTest, ComplexityIsKeptWithinItsScale) {
    struct Case {
        int set, stored;
    };
    // 120 is cut to 100 and -5 raised to 0, while both ends of the scale pass unchanged. Memory
    // and store are checked separately, so that neither can hold the raw value.
    for (Case c : {Case{120, 100}, Case{-5, 0}, Case{100, 100}, Case{0, 0}, Case{57, 57}}) {
        PlayerProfile::SetAveragePerformance(c.set);
        EXPECT_EQ(PlayerProfile::AveragePerformance(), c.stored) << c.set;
        EXPECT_EQ(store->GetInt("AveragePerformance"), c.stored) << c.set;
    }
}

TEST_F(ProfileTest, ManyReadsLoadTheStoreOnce) {
    RecordingStore counting(*store);
    PrefStore::Install(&counting);
    PlayerProfile::Coins();
    // The number itself does not matter, only that it is above zero and stops growing.
    int afterLoad = counting.reads;
    EXPECT_GT(afterLoad, 0);
    for (int i = 0; i < 5; ++i) {
        PlayerProfile::CurrentLevel();
        PlayerProfile::AveragePerformance();
        PlayerProfile::LastPlayTime();
        // The ladder is empty here, and an empty ladder must not be taken for one that has not
        // been loaded.
        PlayerProfile::RatingEventPlayers();
        PlayerProfile::LevelsCompletedInLastRankingEvent();
    }
    EXPECT_EQ(counting.reads, afterLoad);
    PrefStore::Install(store.get());
}

TEST_F(ProfileTest, AWriterFirstLoadsSoStoredValuesSurvive) {
    store->SetInt("CurrentLevel", 6);
    store->SetInt("Coins", 40);
    store->SetString("LastPlayTime", "12/22/2026 21:15:03");
    // Its presence marks this as a returning player, which is why no first-launch event is
    // expected at the end.
    store->SetString("FirstLaunchDate", "12/01/2026");
    store->SetInt("AveragePerformance", 70);
    // A save writes all the values it holds. Without a load first, CurrentLevel would go out as 0
    // over the stored 6, and the complexity and play time would be lost too.
    PlayerProfile::SetCoins(41);  // before any read
    EXPECT_EQ(store->GetInt("CurrentLevel"), 6);
    EXPECT_EQ(store->GetInt("Coins"), 41);
    EXPECT_EQ(store->GetString("LastPlayTime"), "12/22/2026 21:15:03");
    EXPECT_EQ(store->GetInt("AveragePerformance"), 70);
    EXPECT_EQ(FirstLaunchEvents(), 0);
}

TEST_F(ProfileTest, EveryPropertySurvivesARelaunch) {
    // The fraction of a second is there to show that it is lost in the store: the relaunched value
    // is compared with plain 08:30:15.
    DateTime played = *DateTime::FromParts(2026, 12, 22, 8, 30, 15, 250000);
    PlayerProfile::SetPlayerName("Ann");
    PlayerProfile::SetCurrentLevel(4);
    PlayerProfile::SetCoins(12);
    PlayerProfile::SetRank(2);
    PlayerProfile::SetFlipsToday(3);
    PlayerProfile::SetCoinsCollectedToday(5);
    PlayerProfile::SetLevelsPassedToday(1);
    PlayerProfile::SetLastPlayTime(played);
    PlayerProfile::SetLastVideoAdShow(played.AddMinutes(5));
    PlayerProfile::SetLevelsStartedCount(9);
    PlayerProfile::SetLevelsPassedCount(4);
    PlayerProfile::SetLevelsFailedCount(5);
    // This count has no setter in use here, so two increments from 0 give the 2 expected below.
    PlayerProfile::IncreaseCurrentLevelTriesCount();
    PlayerProfile::IncreaseCurrentLevelTriesCount();
    PlayerProfile::SetAveragePerformance(35);
    PlayerProfile::SetLastRankingEventDate(played.Date());
    PlayerProfile::SetLastRankingEventRewardTime(played.AddMinutes(1));
    PlayerProfile::SetLastRankingEventWonTime(played.AddMinutes(2));
    PlayerProfile::SetLevelsCompletedInLastRankingEvent(8);
    // This and the next value are set only to prove that a relaunch forgets them.
    PlayerProfile::SetLevelsPlayedAfterAd(3);
    PlayerProfile::SetShortVideoAdDisplaysCount(2);
    EXPECT_EQ(store->GetString("LastPlayTime"), "12/22/2026 08:30:15");
    EXPECT_EQ(store->GetString("LastRankingEventDate"), "12/22/2026");

    Relaunch();
    EXPECT_EQ(PlayerProfile::PlayerName(), "Ann");
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 4);
    EXPECT_EQ(PlayerProfile::Coins(), 12);
    EXPECT_EQ(PlayerProfile::Rank(), 2);
    EXPECT_EQ(PlayerProfile::FlipsToday(), 3);
    EXPECT_EQ(PlayerProfile::CoinsCollectedToday(), 5);
    EXPECT_EQ(PlayerProfile::LevelsPassedToday(), 1);
    EXPECT_EQ(PlayerProfile::LastPlayTime(), *DateTime::FromParts(2026, 12, 22, 8, 30, 15));
    EXPECT_EQ(PlayerProfile::LastVideoAdShow(), *DateTime::FromParts(2026, 12, 22, 8, 35, 15));
    EXPECT_EQ(PlayerProfile::LevelsStartedCount(), 9);
    EXPECT_EQ(PlayerProfile::LevelsPassedCount(), 4);
    EXPECT_EQ(PlayerProfile::LevelsFailedCount(), 5);
    EXPECT_EQ(PlayerProfile::CurrentLevelTriesCount(), 2);
    EXPECT_EQ(PlayerProfile::AveragePerformance(), 35);
    EXPECT_EQ(PlayerProfile::LastRankingEventDate(), *DateTime::FromParts(2026, 12, 22));
    // 08:30 plus one minute; the won time, two minutes on, gives 32.
    EXPECT_EQ(PlayerProfile::LastRankingEventRewardTime().Minute(), 31);
    EXPECT_EQ(PlayerProfile::LastRankingEventWonTime().Minute(), 32);
    EXPECT_EQ(PlayerProfile::LevelsCompletedInLastRankingEvent(), 8);
    // Memory only.
    EXPECT_EQ(PlayerProfile::LevelsPlayedAfterAd(), 0);
    EXPECT_EQ(PlayerProfile::ShortVideoAdDisplaysCount(), 0);
}

TEST_F(ProfileTest, AStoredDateThatDoesNotReadKeepsItsDefaultAndSaysWhich) {
    test::LogCapture log;
    // A valid date keeps the first-launch path, and its event, out of this test.
    store->SetString("FirstLaunchDate", "12/01/2026");
    store->SetInt("Coins", 9);
    struct Case {
        const char* key;
        const char* text;
    };
    // Besides plain words, the cases hold well-formed text with impossible parts: month 13, the
    // 30th of February and hour 25.
    for (Case c :
         {Case{"LastPlayTime", "yesterday"}, Case{"LastVideoAdShow", "13/01/2026 10:00:00"},
          Case{"LastRankingEventDate", "02/30/2026"},
          Case{"LastRankingEventWonTime", "12/22/2026 25:00:00"}})
        store->SetString(c.key, c.text);
    // Damaged dates do not stop the load; the values around them still arrive.
    EXPECT_EQ(PlayerProfile::Coins(), 9);
    EXPECT_EQ(PlayerProfile::LastPlayTime(), DateTime::MinValue());
    EXPECT_EQ(PlayerProfile::LastVideoAdShow(), DateTime::MinValue());
    EXPECT_EQ(PlayerProfile::LastRankingEventDate(), DateTime::MinValue());
    EXPECT_EQ(PlayerProfile::LastRankingEventWonTime(), DateTime::MinValue());
    auto errors = log.Errors();
    // Exactly four: the reward time is missing rather than damaged, and a missing date is not
    // reported.
    ASSERT_EQ(errors.size(), 4u);
    for (const char* key :
         {"LastPlayTime", "LastVideoAdShow", "LastRankingEventDate", "LastRankingEventWonTime"}) {
        int named = 0;
        // The space after the key makes the match cover the end of the name; each hit adds 1, so
        // every key must be named by exactly one error.
        for (auto& e : errors) named += e.find(std::string(key) + " ") != std::string::npos;
        EXPECT_EQ(named, 1) << key;
    }
    EXPECT_EQ(FirstLaunchEvents(), 0);
}

TEST_F(ProfileTest, AnUnreadableFirstLaunchDateIsStoredAsNowAndStaysPut) {
    store->SetString("FirstLaunchDate", "someday");
    // This run works with the full current time, while the store gets only the day.
    EXPECT_EQ(PlayerProfile::FirstLaunchDate().ToString(), "12/23/2026 10:00:00");
    EXPECT_EQ(store->GetString("FirstLaunchDate"), "12/23/2026");
    // The key was there, even if unreadable, so this does not count as a first launch.
    EXPECT_EQ(FirstLaunchEvents(), 0);
    clock->Advance(std::chrono::hours(30));
    test::LogCapture log;
    Relaunch();
    EXPECT_EQ(PlayerProfile::FirstLaunchDate(), *DateTime::FromParts(2026, 12, 23));
    // The replacement text reads cleanly, so the damage is reported in one run and not again.
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ProfileTest, HostileStoredCountsAreHeldToTheirRangesWithALine) {
    struct Case {
        const char* key;
        // Either a number or text, because a key meant for a number may hold something that is not
        // one.
        std::variant<int, const char*> stored;
        int loaded;
        bool logged;
    };
    // Out-of-range values go to the nearest end, so 1000 becomes 100, but text instead of a number
    // gives the default, which for complexity is 30. An extreme value inside the range, such as
    // INT32_MAX coins, loads without a line.
    const Case cases[] = {
        {"CurrentLevelTriesCount", -3, 0, true},
        {"Coins", -5, 0, true},
        {"AveragePerformance", 1000, 100, true},
        {"AveragePerformance", -1, 0, true},
        {"LevelsPassedCount", "lots", 0, true},
        {"AveragePerformance", "hard", 30, true},
        {"Coins", INT32_MAX, INT32_MAX, false},
        {"Rank", 3, 3, false},
        // Ten a second for a whole day is the most a daily count can honestly hold; beyond
        // it the count is damaged, and the day's count starts over.
        {"LevelsPassedToday", INT32_MAX, 0, true},
        {"CoinsCollectedToday", 864001, 0, true},
        {"FlipsToday", 864000, 864000, false},
        {"FlipsToday", -2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Removes what an earlier case stored under the same key, perhaps as another type.
        store->DeleteKey(c.key);
        if (auto* n = std::get_if<int>(&c.stored))
            store->SetInt(c.key, *n);
        else
            store->SetString(c.key, std::get<const char*>(c.stored));
        // Starts before the relaunch, so it catches the lines of this case's load and none from
        // earlier cases.
        test::LogCapture log;
        Relaunch();
        // A key not named here falls through to the tries count, so a case with a new key needs a
        // branch of its own.
        int loaded =
            std::string(c.key) == "AveragePerformance"    ? PlayerProfile::AveragePerformance()
            : std::string(c.key) == "Coins"               ? PlayerProfile::Coins()
            : std::string(c.key) == "Rank"                ? PlayerProfile::Rank()
            : std::string(c.key) == "LevelsPassedCount"   ? PlayerProfile::LevelsPassedCount()
            : std::string(c.key) == "LevelsPassedToday"   ? PlayerProfile::LevelsPassedToday()
            : std::string(c.key) == "CoinsCollectedToday" ? PlayerProfile::CoinsCollectedToday()
            : std::string(c.key) == "FlipsToday"          ? PlayerProfile::FlipsToday()
                                                          : PlayerProfile::CurrentLevelTriesCount();
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(log.Contains(c.key), c.logged);
    }
    // Counting on from the top of the range stays there instead of wrapping.
    store->SetInt("CurrentLevelTriesCount", INT32_MAX);
    Relaunch();
    PlayerProfile::IncreaseCurrentLevelTriesCount();
    EXPECT_EQ(store->GetInt("CurrentLevelTriesCount"), INT32_MAX);
}

// A store that cannot read its file at first: it answers as if empty and keeps what the
// game sets in memory; once "read", the file's values fill every key the game has not set.
class LateStore final : public test::ForwardingStore {
public:
    explicit LateStore(PrefStore& file) : ForwardingStore(file) {}
    bool read = false;
    bool HasKey(std::string_view k) const override {
        // A key the game has set exists at once; the file is asked only after it has become
        // readable.
        return set_.count(std::string(k)) || (read && Inner().HasKey(k));
    }
    int GetInt(std::string_view k, int d) const override {
        // The game's own value wins over the file's, and until the file is readable an unset key
        // gives the caller's default.
        return set_.count(std::string(k)) ? mem_->GetInt(k, d) : read ? Inner().GetInt(k, d) : d;
    }
    std::string GetString(std::string_view k, std::string_view d) const override {
        return set_.count(std::string(k)) ? mem_->GetString(k, d)
               : read                     ? Inner().GetString(k, d)
                                          : std::string(d);
    }
    void SetInt(std::string_view k, int v) override {
        set_.insert(std::string(k));
        mem_->SetInt(k, v);
        // Before the file is readable the value stays in memory only, so a test can tell whether
        // stored progress would have been overwritten.
        if (read) Inner().SetInt(k, v);
    }
    void SetString(std::string_view k, std::string_view v) override {
        set_.insert(std::string(k));
        mem_->SetString(k, v);
        if (read) Inner().SetString(k, v);
    }
    // Lets the profile tell a store that is really empty from one whose file has not been read
    // yet.
    bool Loaded() const override { return read; }
    // Meaningful only while read is still false, as keys set later are counted too.
    size_t keysSetBeforeRead() const { return set_.size(); }

private:
    std::unique_ptr<PrefStore> mem_ = PrefStore::InMemory();
    std::set<std::string> set_;
};

TEST_F(ProfileTest, ProgressSavedInAFileNotYetReadableIsKeptAndThisRunsPlayAddedToIt) {
    store->SetInt("Coins", 1907);
    store->SetInt("LevelsPassedCount", 200);
    store->SetInt("CurrentLevel", 199);
    store->SetString("FirstLaunchDate", "12/01/2026");
    LateStore late(*store);
    PrefStore::Install(&late);
    EXPECT_EQ(PlayerProfile::Coins(), 0);  // not known yet
    // Three coins on top of the provisional 0 are this run's gain, not a new total.
    for (int i = 0; i < 3; ++i) PlayerProfile::SetCoins(SaturatingAdd(PlayerProfile::Coins(), 1));
    PlayerProfile::SetCurrentLevel(PlayerProfile::CurrentLevel() + 1);
    EXPECT_EQ(late.keysSetBeforeRead(), 0u);  // nothing written over the unread file
    // The date looks missing for now, but an unread file is no proof of a first launch.
    EXPECT_EQ(FirstLaunchEvents(), 0);

    // Nothing is notified; the next getter finds the store loaded and joins the two sets of
    // values.
    late.read = true;
    // The gain is added to the stored value: 1907 + 3 = 1910, and likewise level 199 + 1 = 200.
    // The passed count, untouched in this run, stays at the file's 200.
    EXPECT_EQ(PlayerProfile::Coins(), 1910);
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 200);
    EXPECT_EQ(PlayerProfile::LevelsPassedCount(), 200);
    // The joined total also reaches the file, without another setter call.
    EXPECT_EQ(store->GetInt("Coins"), 1910);
    EXPECT_EQ(store->GetInt("LevelsPassedCount"), 200);
    EXPECT_EQ(FirstLaunchEvents(), 0);
    PrefStore::Install(store.get());
}

TEST_F(ProfileTest, TheCharacterNameGoesStraightToTheStore) {
    // Nothing is stored yet, so this is the built-in name.
    EXPECT_EQ(PlayerProfile::DefaultCharacterName(), "Spiderman");
    PlayerProfile::SetDefaultCharacterName("Stickman");
    EXPECT_EQ(store->GetString("DefaultCharacterName"), "Stickman");
    EXPECT_FALSE(store->HasKey("Coins"));  // no profile save happened
    // Read afresh every time, even when something else wrote the key.
    store->SetString("DefaultCharacterName", "Ninja");
    EXPECT_EQ(PlayerProfile::DefaultCharacterName(), "Ninja");
}

TEST_F(ProfileTest, QuestsPersistUnderTheirOwnKeys) {
    // A quest that was never saved comes back as null rather than as one with zero counts.
    EXPECT_EQ(PlayerProfile::GetLevelPassedQuestProgress(), nullptr);
    EXPECT_EQ(PlayerProfile::GetCoinsCollectedQuestProgress(), nullptr);
    EXPECT_EQ(PlayerProfile::GetFlipsQuestProgress(), nullptr);
    EXPECT_EQ(PlayerProfile::GetQuestExpirationDay(), DateTime::MinValue());
    LevelPassedQuest levels;
    levels.CountNeeded = 5;
    levels.Reward = 50;
    FlipsQuest flips;
    flips.CountNeeded = 10;
    flips.Reward = 30;
    PlayerProfile::SaveLevelPassedQuestProgress(levels);
    PlayerProfile::SaveFlipsQuestProgress(flips);
    store->SetInt("CoinsCollectedQuestCountNeeded", 20);  // its reward missing: half a quest
    // The time of day is given on purpose: only the day is stored, and it reads back as midnight.
    PlayerProfile::SetQuestExpirationDay(*DateTime::FromParts(2026, 12, 23, 17, 5));
    EXPECT_EQ(store->GetString("QuestsExpirationDayTime"), "12/23/2026");
    EXPECT_EQ(store->GetInt("LevelPassedQuestReward"), 50);

    EXPECT_EQ(PlayerProfile::GetCoinsCollectedQuestProgress(), nullptr);
    // A reward of 0 completes the quest, because what counts is that both keys exist, not that
    // their values are above zero.
    store->SetInt("CoinsCollectedQuestReward", 0);
    auto l = PlayerProfile::GetLevelPassedQuestProgress();
    auto c = PlayerProfile::GetCoinsCollectedQuestProgress();
    auto f = PlayerProfile::GetFlipsQuestProgress();
    // The lines below dereference all three, so the test must stop here if one is null.
    ASSERT_TRUE(l && c && f);
    EXPECT_EQ(l->CountNeeded, 5);
    EXPECT_EQ(c->CountNeeded, 20);
    EXPECT_EQ(c->Reward, 0);
    EXPECT_EQ(f->Reward, 30);
    EXPECT_EQ(PlayerProfile::GetQuestExpirationDay(), *DateTime::FromParts(2026, 12, 23));
    // Saving quests has not set off a save of the profile.
    EXPECT_FALSE(store->HasKey("Coins"));
}

TEST_F(ProfileTest, WithoutTheGameRootTheShippedComplexityIsUsed) {
    test::LogCapture log;
    // The root has to go before the first profile access, since that load is what asks the game
    // for its starting complexity.
    engine.Destroy(&game->gameObject());
    engine.Frame(0.02f);
    ASSERT_EQ(Game::Instance(), nullptr);
    EXPECT_EQ(PlayerProfile::AveragePerformance(), 30);
    // The fallback to 30 is not silent: it leaves one error in the log.
    EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
}  // namespace tw
