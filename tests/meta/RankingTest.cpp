/*
 * Exercises a daily ladder of seven rivals and the player, from its first event through
 * settlement, prize and replacement, on a controlled clock. Helpers write a ladder into the static
 * PlayerProfile, the tests call RankingManager steps on it, and results are read back from the
 * profile, its key-value store and the label texts. An event dated before the clock's day is
 * settled by FinishRankEvent: a prize place keeps the old standings until ReleaseReward and
 * StartNewRankEvent, while a lower place gets a new ladder at once. Whether a prize is due rests
 * on two stored times, won and rewarded, so several tests shift the clock between those calls.
 */
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "meta/MetaTypes.h"
#include "meta/NicknamesGenerator.h"
#include "meta/PlayerUIElement.h"
#include "meta/RankingManager.h"
#include "platform/engine/Random.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Text.h"
#include "profile/LadderPlayer.h"
#include "profile/ProfileFixture.h"

namespace tw {
namespace {

// Expected on both labels of the player's own row; rival rows are white.
constexpr Color kYellow{1.0f, 225.0f / 255.0f, 0.0f, 1.0f};

// The rival bands of a new event, rival 0 first.
constexpr float kLow[] = {0.9f, 0.7f, 0.5f, 0.4f, 0.1f, 0.1f, 0.1f};
// Pairs with kLow by index. Neighbouring bands overlap, so targets need not fall in rival order:
// with base 40, rival 1 may aim at 28 while rival 2 reaches for 32.
constexpr float kHigh[] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f};

// The profile's fixture (in-memory store, fake clock with local time two hours ahead of
// UTC) with the ladder component, its labels and rows, a seeded random source and a small
// nickname table.
class RankingTest : public test::ProfileTest {
protected:
    // The base set-up has to come first, since the lines below use its engine, clock and game. The
    // clock is set to noon on the 23rd, which is why the tests date a finished event the 22nd and
    // a running one the 23rd.
    void SetUp() override {
        ProfileTest::SetUp();
        RegisterRenderTypes();
        RegisterMetaTypes();
        // A fixed seed makes the draws repeat from run to run.
        Random::Global().Seed(11);
        NicknamesGenerator::InstallForTests(std::vector<std::string>{"Punk", "Muffin", "Anvil"});
        game->GameConfiguration->SetMinBotTargetRating(25);
        AtLocal(23, 12);
        GameObject* object = engine.CreateGameObject("Ladder");
        ladder = object->AddComponent<RankingManager>();
        ladder->configuration = game->GameConfiguration;
        ladder->RankText = Label(object);
        ladder->Rank2Text = Label(object);
        ladder->Rank3Text = Label(object);
        ladder->RankingTimerText = Label(object);
        ladder->RatingEventRewardRankText = Label(object);
        ladder->rewardRosterRank1Text = Label(object);
        ladder->rewardRosterRank2Text = Label(object);
        // Eight rows hold a full ladder, seven rivals and the player.
        ladder->PlayersRoster = Rows(object, 8);
        ladder->FinishedEventPlayersRoster = Rows(object, 8);
    }
    void TearDown() override {
        // The table is installed through a static call, so it is withdrawn here and does not carry
        // over into other tests.
        NicknamesGenerator::InstallForTests(std::nullopt);
        ProfileTest::TearDown();
    }

    // December `day` of 2026 at this local time.
    void AtLocal(int day, int h, int m = 0, int s = 0, int us = 0) {
        // Local time is two hours ahead, so the offset is subtracted to get UTC: noon on the 23rd
        // becomes 10:00 UTC, and local midnight becomes 22:00 UTC on the day before.
        clock->SetUtc(Utc(2026, 12, static_cast<unsigned>(day), h, m, s) - std::chrono::hours(2) +
                      std::chrono::microseconds(us));
    }
    static DateTime Local(int day, int h = 0, int m = 0) {
        // The result is dereferenced unchecked, so the arguments must form a real date.
        return *DateTime::FromParts(2026, 12, day, h, m);
    }
    Text* Label(GameObject* parent) {
        return engine.CreateGameObject("Label", parent)->AddComponent<Text>();
    }
    std::vector<Ref<PlayerUIElement>> Rows(GameObject* parent, int count) {
        std::vector<Ref<PlayerUIElement>> rows;
        for (int i = 0; i < count; ++i) {
            auto* row = engine.CreateGameObject("Row", parent)->AddComponent<PlayerUIElement>();
            row->NameText = Label(&row->gameObject());
            row->RatingText = Label(&row->gameObject());
            rows.emplace_back(row);
        }
        return rows;
    }
    // Reads through every row and its name label, so callers may pass only rows that have both. A
    // roster with a missing row or label has to be narrowed down first.
    static std::vector<std::string> Names(const std::vector<Ref<PlayerUIElement>>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row->NameText->text);
        return out;
    }
    static std::vector<std::string> Ratings(const std::vector<Ref<PlayerUIElement>>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row->RatingText->text);
        return out;
    }
    // Rivals 0..6 aiming at these targets in a window of `day` that is over by the next
    // day, then the player with `levels`; the event is dated `day`.
    static void Event(int day, std::vector<int> targets, int levels) {
        // The player goes last, after the rivals, and carries no target: the rating comes from the
        // completed-levels count stored below. Moving the clock past 22:00 on `day` makes each
        // rival's rating equal its target.
        std::vector<LadderPlayer> players;
        for (size_t i = 0; i < targets.size(); ++i)
            players.emplace_back("Rival " + std::to_string(i), targets[i], Local(day, 8),
                                 Local(day, 22));
        players.emplace_back(LadderPlayer::kPlayerName, true);
        PlayerProfile::SetRatingEventPlayers(players);
        PlayerProfile::SetLastRankingEventDate(Local(day));
        PlayerProfile::SetLevelsCompletedInLastRankingEvent(levels);
    }
    // Lists the targets in stored order, rival 0 first, not in order of standing.
    static std::vector<int> Targets() {
        std::vector<int> out;
        for (const LadderPlayer& p : PlayerProfile::RatingEventPlayers())
            if (!p.IsPlayer) out.push_back(p.TargetRating);
        return out;
    }
    // A new event's targets lie in their bands of the base, truncated.
    static void ExpectTargetsOf(long long base) {
        std::vector<int> targets = Targets();
        ASSERT_EQ(targets.size(), 7u);
        for (size_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            // Both ends are truncated the way a target is, so the limits are inclusive: rival 0
            // with base 25 gets 22.5 to 25, hence 22 to 25. With a base of INT32_MAX the float
            // product rounds to 2147483648, which no int holds, so the limits go through
            // TruncateToInt32 and not a plain cast.
            float low = kLow[i] * static_cast<float>(base),
                  high = kHigh[i] * static_cast<float>(base);
            EXPECT_GE(targets[i], TruncateToInt32(low));
            EXPECT_LE(targets[i], TruncateToInt32(high));
            EXPECT_GE(targets[i], 0);
        }
    }
    bool PrizeWaiting() const {
        // The comparison is strict, so equal times mean the prize has been taken, and a profile
        // where both are still MinValue has none waiting.
        return PlayerProfile::LastRankingEventRewardTime() <
               PlayerProfile::LastRankingEventWonTime();
    }

    RankingManager* ladder = nullptr;
};

TEST_F(RankingTest, ALadderRowCopiedFromAnotherPointsAtItsOwnLabels) {
    // The labels are children of the row and are named by path, so instantiating the row has to
    // redirect both references into the copy.
    auto scene = nlohmann::json::parse(R"({"objects": [
      {"name": "Row", "components": [
         {"type": "PlayerUIElement", "NameText": "Row/Name", "RatingText": "Row/Rating"}],
       "children": [{"name": "Name", "components": [{"type": "Text"}]},
                    {"name": "Rating", "components": [{"type": "Text"}]}]}]})");
    ASSERT_TRUE(engine.BuildScene(scene, "ladder row"));
    GameObject* copy = engine.Instantiate(*engine.Find("Row"), {0, 0, 0});
    auto* element = copy->GetComponent<PlayerUIElement>();
    ASSERT_NE(element->NameText.get(), nullptr);
    // Compares object addresses, not names: a reference still aimed at the original row's label
    // would have the same name but a different address.
    EXPECT_EQ(&element->NameText->gameObject(), &copy->transform().Find("Name")->gameObject());
    EXPECT_EQ(&element->RatingText->gameObject(), &copy->transform().Find("Rating")->gameObject());
}

TEST_F(RankingTest, ARivalClimbsThroughItsWindowToItsTarget) {
    // The window lasts 14 hours, so 15:00 is halfway and gives 14 of 28. At 21:59, 839 of 840
    // minutes have passed, and 27.97 truncates to 27. Before the window opens the rating is 0, and
    // after it closes it stays at the target.
    LadderPlayer rival("Punk", 28, Local(23, 8), Local(23, 22));
    struct Case {
        int h, m, s, us;
        int rating;
    };
    for (Case c : {Case{7, 0, 0, 0, 0}, Case{8, 0, 0, 0, 0}, Case{15, 0, 0, 0, 14},
                   Case{21, 59, 0, 0, 27}, Case{22, 0, 0, 1, 28}, Case{23, 30, 0, 0, 28}}) {
        AtLocal(23, c.h, c.m, c.s, c.us);
        EXPECT_EQ(rival.Rating(), c.rating) << c.h << ":" << c.m << " +" << c.us << "us";
    }
}

// A clock that moves on at every reading, as a real one may between the rating's three.
class SteppingClock final : public Clock {
public:
    SteppingClock(UtcTime at, std::chrono::microseconds step) : at_(at), step_(step) {}
    UtcTime UtcNow() const override { return Next(); }
    // Hands out the same counter as UtcNow with no offset, so local time equals UTC under this
    // clock and either call uses up one step. That is why the test below starts it at 21:59 UTC
    // against a window in local time.
    LocalTime LocalNow() const override { return LocalTime{Next().time_since_epoch()}; }

private:
    UtcTime Next() const {
        UtcTime t = at_;
        at_ += step_;
        return t;
    }
    // Mutable because the Clock interface reads through const methods while each reading must
    // advance the time.
    mutable UtcTime at_;
    std::chrono::microseconds step_;
};

TEST_F(RankingTest, ARatingNeverPassesItsTargetOnAClockThatMovesBetweenReadings) {
    // The readings fall at 21:59:00, 21:59:40 and 22:00:20. A share taken from the last one would
    // be 50420 of 50400 seconds: 28 would still truncate to 28, but INT32_MAX would be exceeded by
    // about 850,000, so the large target is the one that exposes a missing cap.
    for (int target : {28, INT32_MAX}) {
        SCOPED_TRACE(target);
        // Inside the window at the first two readings, past its end at the third.
        SteppingClock clock(Utc(2026, 12, 23, 21, 59), std::chrono::seconds(40));
        // Declared after the clock, so it is destroyed first and the installed clock outlives its
        // use.
        Clock::Scope installed(&clock);
        EXPECT_EQ(LadderPlayer("Punk", target, Local(23, 8), Local(23, 22)).Rating(), target);
    }
}

TEST_F(RankingTest, TiesPutThePlayerFirstAndALaterRivalAboveAnEarlierOne) {
    AtLocal(24, 9);  // yesterday's windows are over: the targets stand
    struct Case {
        int levels;
        std::vector<std::string> order;
        int place;
    };
    // Rivals 1, 2 and 4 tie at 7 and are listed in reverse order of storage. With 7 levels the
    // player joins that tie and leads it; with 6 the player falls between the sevens and the 5;
    // with 0 the player ties with Rival 6 and stands above it.
    const Case cases[] = {
        {7,
         {"You", "Rival 4", "Rival 2", "Rival 1", "Rival 0", "Rival 3", "Rival 5", "Rival 6"},
         0},
        {6,
         {"Rival 4", "Rival 2", "Rival 1", "You", "Rival 0", "Rival 3", "Rival 5", "Rival 6"},
         3},
        {0,
         {"Rival 4", "Rival 2", "Rival 1", "Rival 0", "Rival 3", "Rival 5", "You", "Rival 6"},
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        Event(23, {5, 7, 7, 3, 7, 1, 0}, c.levels);
        std::vector<std::string> order;
        for (const LadderPlayer& p : RankingManager::SortedLadder()) order.push_back(p.Name);
        EXPECT_EQ(order, c.order);
        // The place is the zero-based index of the player in the same order SortedLadder returns.
        EXPECT_EQ(ladder->GetPlayerPositioInRankingEvent(), c.place);
    }
}

TEST_F(RankingTest, ANewEventAimsTheRivalsAtTheLastResultOrTheMinimum) {
    struct Case {
        int levels, minimum;
        long long base;
    };
    // The base is the larger of the last result and the configured minimum: 10 levels against 25
    // gives 25, while 40 against 25 gives 40.
    for (Case c : {Case{10, 25, 25}, Case{40, 25, 40}, Case{25, 25, 25}}) {
        SCOPED_TRACE(c.levels);
        game->GameConfiguration->SetMinBotTargetRating(c.minimum);
        for (int round = 0; round < 50; ++round) {
            // Set again in every round, because starting an event resets the count to 0 and the
            // next round would otherwise fall back to the minimum.
            PlayerProfile::SetLevelsCompletedInLastRankingEvent(c.levels);
            ladder->StartNewRankEvent();
            ExpectTargetsOf(c.base);
        }
    }
    // Base 25 from 10 levels: rival 0 in 22..25, rival 6 in 2..10.
    game->GameConfiguration->SetMinBotTargetRating(25);
    PlayerProfile::SetLevelsCompletedInLastRankingEvent(10);
    ladder->StartNewRankEvent();
    EXPECT_GE(Targets()[0], 22);
    EXPECT_LE(Targets()[0], 25);
    EXPECT_GE(Targets()[6], 2);
    EXPECT_LE(Targets()[6], 10);
}

TEST_F(RankingTest, ANewEventDrawsNamesThenEachRivalsShareAndWindowInTurn) {
    // An afternoon start shows that windows are measured from the day's midnight and not from the
    // moment the event is made.
    AtLocal(23, 16, 30);
    PlayerProfile::SetLevelsCompletedInLastRankingEvent(40);
    // A copy of the generator taken before the event starts, so it yields the same sequence the
    // event is about to use. Any extra, missing or reordered draw in StartNewRankEvent shifts all
    // the values after it.
    Random replay = Random::Global();
    ladder->StartNewRankEvent();

    const char* table[] = {"Punk", "Muffin", "Anvil"};
    std::vector<std::string> names;
    // All seven names are drawn before any share or window, and repeats are allowed: seven draws
    // come from a table of three. The integer upper bound is exclusive, so the index stays within
    // 0 to 2.
    for (int i = 0; i < 7; ++i) names.push_back(table[replay.Range(0, 3)]);
    EXPECT_EQ(ladder->LadderPlayerNames, names);
    const std::vector<LadderPlayer>& players = PlayerProfile::RatingEventPlayers();
    ASSERT_EQ(players.size(), 8u);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        float r = replay.Range(kLow[i], kHigh[i]);
        // The start is 420 to 719 minutes after midnight, 7:00 to 18:59, and the end is 0 to 239
        // minutes before the next midnight, 20:01 at the earliest. Every window therefore lasts at
        // least 62 minutes, so its length is never zero. The start is drawn before the end.
        int g = replay.Range(420, 720), l = replay.Range(0, 240);
        EXPECT_EQ(players[i].Name, names[i]);
        EXPECT_EQ(players[i].TargetRating, static_cast<int>(r * 40.0f));
        EXPECT_EQ(players[i].StartActitity, Local(23).AddMinutes(g));
        EXPECT_EQ(players[i].EndActitity, Local(24).AddMinutes(-l));
        EXPECT_FALSE(players[i].IsPlayer);
    }
    EXPECT_EQ(players[7].Name, "You");
    EXPECT_TRUE(players[7].IsPlayer);
    EXPECT_EQ(PlayerProfile::LevelsCompletedInLastRankingEvent(), 0);
    EXPECT_EQ(PlayerProfile::LastRankingEventDate(), Local(23));
    EXPECT_EQ(store->GetString("LastRankingEventDate"), "12/23/2026");
    // Store keys count rivals from 1, so the last rival, index 6, is kept under 7.
    EXPECT_EQ(store->GetString("EnemyPlayer7Name"), names[6]);
}

TEST_F(RankingTest, ASettledPrizePlaceShowsTheRankChangeAndPaysOnce) {
    // The stored rank counts from 0 and the labels from 1, so rank 4 reads as Rank 5. First place
    // adds two ranks and the lower prize places one: 4 becomes 6, shown as 7, or 5, shown as 6.
    // Each prize also adds 100 coins, taking 30 to 130.
    struct Case {
        int levels, place;
        const char* change;
        int rank;
    };
    // Rivals at 10..70: 80 levels is first, 55 third, 45 fourth.
    for (Case c : {Case{80, 0, "Rank 5 > 7", 6}, Case{55, 2, "Rank 5 > 6", 5},
                   Case{45, 3, "Rank 5 > 6", 5}}) {
        SCOPED_TRACE(c.place);
        // Moves past the previous round's reward time, so this round's won time is later than it.
        clock->Advance(std::chrono::minutes(1));
        PlayerProfile::SetRank(4);
        PlayerProfile::SetCoins(30);
        Event(22, {10, 20, 30, 40, 50, 60, 70}, c.levels);
        ASSERT_TRUE(ladder->LastRankEventExpired());
        ladder->FinishRankEvent();
        EXPECT_EQ(ladder->RatingEventRewardRankText->text, c.change);
        // These two labels give the ranks on offer to first place and to the other prize places,
        // so they read the same whatever place the player took.
        EXPECT_EQ(ladder->rewardRosterRank1Text->text, "To Rank 7");
        EXPECT_EQ(ladder->rewardRosterRank2Text->text, "To Rank 6");
        EXPECT_EQ(ladder->FinishedEventPlayersRoster[c.place]->NameText->text,
                  std::to_string(c.place + 1) + ". You");
        EXPECT_EQ(PlayerProfile::LastRankingEventWonTime(), DateTime::Now());
        EXPECT_TRUE(PrizeWaiting());
        // The ladder and its day stay until the prize is taken.
        EXPECT_EQ(PlayerProfile::LastRankingEventDate(), Local(22));
        EXPECT_EQ(Targets(), (std::vector<int>{10, 20, 30, 40, 50, 60, 70}));

        // Separates collecting from winning, so the reward time checked below can't be mistaken
        // for the won time.
        clock->Advance(std::chrono::seconds(5));
        ladder->ReleaseReward();
        EXPECT_EQ(PlayerProfile::Rank(), c.rank);
        EXPECT_EQ(PlayerProfile::Coins(), 130);
        EXPECT_EQ(PlayerProfile::LastRankingEventRewardTime(), DateTime::Now());
        EXPECT_FALSE(PrizeWaiting());
        ladder->ReleaseReward();  // a second press
        EXPECT_EQ(PlayerProfile::Rank(), c.rank);
        EXPECT_EQ(PlayerProfile::Coins(), 130);
        // Collecting does not replace the ladder. Until this call the event keeps its old date and
        // still counts as expired.
        ladder->StartNewRankEvent();
        EXPECT_FALSE(ladder->LastRankEventExpired());
    }
}

TEST_F(RankingTest, ASettledPlaceOutsideThePrizesStartsAFreshLadderAtOnce) {
    PlayerProfile::SetRank(4);
    PlayerProfile::SetCoins(30);
    Event(22, {10, 20, 30, 40, 50, 60, 70}, 35);  // fifth
    // Rivals at 40, 50, 60 and 70 are ahead of 35, which gives index 4, the first place without a
    // prize.
    ASSERT_EQ(ladder->GetPlayerPositioInRankingEvent(), 4);
    // A marker text: if settling wrote a rank change for this place, it would be overwritten.
    ladder->RatingEventRewardRankText->text = "untouched";
    ladder->FinishRankEvent();
    EXPECT_EQ(ladder->RatingEventRewardRankText->text, "untouched");
    EXPECT_EQ(Names(ladder->FinishedEventPlayersRoster)[0], "");
    EXPECT_EQ(PlayerProfile::LastRankingEventWonTime(), DateTime::MinValue());
    EXPECT_FALSE(PrizeWaiting());
    EXPECT_EQ(PlayerProfile::LastRankingEventDate(), Local(23));
    EXPECT_FALSE(ladder->LastRankEventExpired());
    const std::vector<LadderPlayer>& players = PlayerProfile::RatingEventPlayers();
    ASSERT_EQ(players.size(), 8u);
    // 7:00 is the earliest start a window can draw, so this shows the windows belong to the 23rd
    // and not to the finished event's day.
    for (size_t i = 0; i < 7; ++i) EXPECT_GE(players[i].StartActitity, Local(23, 7));
    EXPECT_EQ(PlayerProfile::LevelsCompletedInLastRankingEvent(), 0);
    ExpectTargetsOf(35);  // the finished event's result is the next base

    // With no prize waiting, collecting has to leave rank and coins as they are.
    ladder->ReleaseReward();
    EXPECT_EQ(PlayerProfile::Rank(), 4);
    EXPECT_EQ(PlayerProfile::Coins(), 30);
}

TEST_F(RankingTest, RowsNumberTheStandingsShortenLongNamesAndMarkThePlayer) {
    AtLocal(23, 3);  // no window is open yet: every rating is 0
    struct Case {
        const char* nick;
        const char* shown;
    };
    // A name of nine characters is shown whole. Loosetooth has ten, so its first nine are kept and
    // two dots are added.
    for (Case c : {Case{"Ice Queen", "Ice Queen"}, Case{"Loosetooth", "Loosetoot.."}}) {
        SCOPED_TRACE(c.nick);
        // A table of one name gives all seven rivals the same nickname, so every row but the
        // player's has a predictable text.
        NicknamesGenerator::InstallForTests(std::vector<std::string>{c.nick});
        ladder->StartNewRankEvent();
        ladder->UpdateLiveScreen();
        std::vector<std::string> names = {"1. You"};
        for (int i = 2; i <= 8; ++i) names.push_back(std::to_string(i) + ". " + c.shown);
        // With all ratings at 0 the whole ladder is one tie, which the player leads.
        EXPECT_EQ(Names(ladder->PlayersRoster), names);
        EXPECT_EQ(Ratings(ladder->PlayersRoster), std::vector<std::string>(8, "0"));
        for (size_t i = 0; i < 8; ++i) {
            Color want = i == 0 ? kYellow : Color::White();
            EXPECT_EQ(ladder->PlayersRoster[i]->NameText->color, want);
            EXPECT_EQ(ladder->PlayersRoster[i]->RatingText->color, want);
        }
    }
    // The player's row moves with the standings, and its colour with it.
    Event(23, {9, 1, 1, 1, 1, 1, 1}, 3);
    // The windows closed at 22:00, so the ratings are the targets: the player's 3 stands below 9
    // and above the ones.
    AtLocal(23, 23);
    ladder->UpdateLiveScreen();
    EXPECT_EQ(ladder->PlayersRoster[1]->NameText->text, "2. You");
    EXPECT_EQ(ladder->PlayersRoster[1]->RatingText->text, "3");
    // Row 0 was yellow after the refreshes above, so each refresh must also set white again and
    // not only paint the player's row.
    EXPECT_EQ(ladder->PlayersRoster[0]->NameText->color, Color::White());
    EXPECT_EQ(ladder->PlayersRoster[1]->NameText->color, kYellow);
}

TEST_F(RankingTest, TheLiveScreenShowsTheRanksAndCountsDownToMidnight) {
    PlayerProfile::SetRank(0);
    struct Case {
        int h, m;
        const char* timer;
    };
    for (Case c : {Case{0, 0, "Rank up in 23h 59m"}, Case{12, 30, "Rank up in 11h 29m"},
                   Case{23, 59, "Rank up in 0h 0m"}}) {
        // The 59 seconds show that the remaining time is cut to whole minutes: at 12:30:59 there
        // are 11:29:01 left, shown as 11h 29m, and one second before midnight reads 0h 0m.
        AtLocal(23, c.h, c.m, 59);
        engine.Frame(1.0f / 60);
        EXPECT_EQ(ladder->RankingTimerText->text, c.timer);
    }
    // The second label offers first place's two ranks and the third the single rank of the other
    // prize places, both counted from the displayed rank 1.
    EXPECT_EQ(ladder->RankText->text, "Rank 1");
    EXPECT_EQ(ladder->Rank2Text->text, "to Rank 3");
    EXPECT_EQ(ladder->Rank3Text->text, "to Rank 2");
    // The frame also rewrote the rows from the event its start made.
    EXPECT_EQ(PlayerProfile::RatingEventPlayers().size(), 8u);
    EXPECT_NE(Names(ladder->PlayersRoster)[7], "");
}

TEST_F(RankingTest, TheFirstRunSettlesAnEmptyLadderIntoTheFirstEvent) {
    EXPECT_EQ(PlayerProfile::LastRankingEventDate(), DateTime::MinValue());
    EXPECT_EQ(store->GetString("LastRankingEventDate"), "01/01/0001");
    EXPECT_TRUE(PlayerProfile::RatingEventPlayers().empty());
    // -1 stands for a ladder without a player entry, which is different from place 0, a win.
    EXPECT_EQ(ladder->GetPlayerPositioInRankingEvent(), -1);
    ladder->UpdateLiveScreen();  // nothing to show, nothing breaks
    EXPECT_EQ(Names(ladder->PlayersRoster), std::vector<std::string>(8, ""));
    // The date of a profile that never had an event is MinValue, earlier than any clock day here,
    // so the first run takes the same path as an expired event.
    ASSERT_TRUE(ladder->LastRankEventExpired());
    ladder->FinishRankEvent();
    // The two offers are written even though this settlement has no prize to give.
    EXPECT_EQ(ladder->rewardRosterRank1Text->text, "To Rank 3");
    EXPECT_EQ(ladder->rewardRosterRank2Text->text, "To Rank 2");
    EXPECT_EQ(ladder->RatingEventRewardRankText->text, "");
    EXPECT_FALSE(PrizeWaiting());
    EXPECT_EQ(PlayerProfile::RatingEventPlayers().size(), 8u);
    EXPECT_FALSE(ladder->LastRankEventExpired());
    ExpectTargetsOf(25);
}

TEST_F(RankingTest, TheStartReplacesOnlyAnEmptyOrUnreadableLadder) {
    Event(23, {1, 2, 3, 4, 5, 6, 7}, 2);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(Targets(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    // One end time that can't be parsed makes the whole ladder load as empty, not just the fourth
    // rival.
    store->SetString("EnemyPlayer4EndActivity", "later");
    // The profile keeps its values in memory, so the changed store is only seen after loading
    // again.
    Relaunch();
    EXPECT_EQ(ladder->GetPlayerPositioInRankingEvent(), -1);
    // The first manager had its start in the earlier frame. A new component gets its own in the
    // next one, and that start fills the empty ladder.
    auto* other = engine.CreateGameObject("Ladder 2")->AddComponent<RankingManager>();
    engine.Frame(1.0f / 60);
    EXPECT_EQ(PlayerProfile::RatingEventPlayers().size(), 8u);
    EXPECT_EQ(other->LadderPlayerNames.size(), 7u);
    EXPECT_EQ(store->GetString("EnemyPlayer4Name"), other->LadderPlayerNames[3]);
}

TEST_F(RankingTest, ShortLaddersAndLongOrBrokenRostersAreTolerated) {
    // The windows are over, so the standings are Rival 1 with 9, the player with 5 and Rival 0
    // with 4.
    AtLocal(24, 9);
    std::vector<LadderPlayer> players = {LadderPlayer("Rival 0", 4, Local(23, 8), Local(23, 22)),
                                         LadderPlayer("Rival 1", 9, Local(23, 8), Local(23, 22)),
                                         LadderPlayer(LadderPlayer::kPlayerName, true)};
    PlayerProfile::SetRatingEventPlayers(players);
    PlayerProfile::SetLevelsCompletedInLastRankingEvent(5);
    ladder->PlayersRoster[1] = Ref<PlayerUIElement>();  // a row the scene lost
    ladder->PlayersRoster[2]->NameText = Ref<Text>();
    ladder->PlayersRoster[5]->NameText->text = "left alone";
    ladder->UpdateLiveScreen();
    // Only intact rows are passed, since Names reads through every row and label it is given. Row
    // 5 lies beyond the three standings and keeps its old text.
    std::vector<std::string> names = Names({ladder->PlayersRoster[0], ladder->PlayersRoster[5]});
    EXPECT_EQ(names, (std::vector<std::string>{"1. Rival 1", "left alone"}));
    // A row without a name label still gets its rating.
    EXPECT_EQ(ladder->PlayersRoster[2]->RatingText->text, "4");
    EXPECT_EQ(ladder->GetPlayerPositioInRankingEvent(), 1);

    // Without labels or rows, every step still runs.
    RankingManager* bare = engine.CreateGameObject("Bare")->AddComponent<RankingManager>();
    bare->UpdateLiveScreen();
    PlayerProfile::SetLastRankingEventDate(Local(23));
    bare->FinishRankEvent();  // second place: a prize
    EXPECT_TRUE(PrizeWaiting());
    bare->ReleaseReward();
    EXPECT_EQ(PlayerProfile::Rank(), 1);
    bare->StartNewRankEvent();  // the settings through the root
    ExpectTargetsOf(25);
}

TEST_F(RankingTest, HostileStoredValuesNeitherOverflowNorMakeNegativeTargets) {
    test::LogCapture log;  // the profile reports the negative counts it loads as 0
    struct Case {
        const char* name;
        int rank, levels, minimum;
        const char* shown;   // "Rank N", "to Rank N+2", "to Rank N+1"
        const char* change;  // after a first place
        int rewarded;        // the rank after its prize
        int base;            // of the next event
    };
    // Ranks stop at INT32_MAX: from INT32_MAX - 2 the display is 2147483646, and two more would be
    // 2147483648, so it shows 2147483647. A rank or count below 0 loads as 0, so -7 displays as 1
    // and a win leads to 2. In the last case a loaded count of 0 beats the minimum of -100, which
    // makes the base 0.
    const Case cases[] = {
        {"top rank", INT32_MAX, 10, 25, "2147483647 2147483647 2147483647",
         "Rank 2147483647 > 2147483647", INT32_MAX, 25},
        {"near the top", INT32_MAX - 2, 10, 25, "2147483646 2147483647 2147483647",
         "Rank 2147483646 > 2147483647", INT32_MAX, 25},
        {"negative rank", -7, 10, 25, "1 3 2", "Rank 1 > 3", 2, 25},
        {"negative levels", 0, -40, 25, "1 3 2", "Rank 1 > 3", 2, 25},
        {"huge levels", 0, INT32_MAX, 25, "1 3 2", "Rank 1 > 3", 2, INT32_MAX},
        {"negative minimum", 0, -40, -100, "1 3 2", "Rank 1 > 3", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Event(22, {0, 0, 0, 0, 0, 0, 0}, 1);
        // Written straight to the store and after Event, which sets its own level count. The
        // values reach the profile through loading, not through its setters.
        store->SetInt("Rank", c.rank);
        store->SetInt("LevelsCompletedInLastRankingEvent", c.levels);
        Relaunch();
        game->GameConfiguration->SetMinBotTargetRating(c.minimum);
        ladder->UpdateLiveScreen();
        // Cuts off the five characters of "Rank " and the eight of "to Rank ", leaving the three
        // numbers to compare in one string.
        std::string shown = ladder->RankText->text.substr(5) + " " +
                            ladder->Rank2Text->text.substr(8) + " " +
                            ladder->Rank3Text->text.substr(8);
        EXPECT_EQ(shown, c.shown);

        // Only the player has levels: first place.
        PlayerProfile::SetLevelsCompletedInLastRankingEvent(
            std::max(PlayerProfile::LevelsCompletedInLastRankingEvent(), 1));
        ladder->FinishRankEvent();
        EXPECT_EQ(ladder->RatingEventRewardRankText->text, c.change);
        ladder->ReleaseReward();
        EXPECT_EQ(PlayerProfile::Rank(), c.rewarded);

        // The count in the profile was raised to at least 1 for the settlement, so the raw value
        // is stored and loaded again before a new event takes its base from it.
        store->SetInt("LevelsCompletedInLastRankingEvent", c.levels);
        Relaunch();
        ladder->StartNewRankEvent();
        ExpectTargetsOf(c.base);
    }
    // The same through the profile's setter, which does not clamp: a negative count is below
    // the minimum.
    PlayerProfile::SetLevelsCompletedInLastRankingEvent(INT32_MIN);
    game->GameConfiguration->SetMinBotTargetRating(INT32_MIN);
    ladder->StartNewRankEvent();
    // A base below 0 would give negative targets; here it is held at 0, so every band collapses to
    // exactly 0.
    EXPECT_EQ(Targets(), std::vector<int>(7, 0));
}

TEST_F(RankingTest, AClockSetBackPastTheEventsDayPaysNoSecondPrize) {
    Event(22, {10, 20, 30, 40, 50, 60, 70}, 80);
    ladder->FinishRankEvent();  // won on the 23rd
    ASSERT_TRUE(PrizeWaiting());

    AtLocal(21, 12);  // before the event's own day
    // An event dated later than the clock's day is not expired, so going back in time can't settle
    // it a second time.
    EXPECT_FALSE(ladder->LastRankEventExpired());
    // Before a window opens the elapsed time is negative, and the rating must stay at 0 and not
    // follow it down.
    for (const LadderPlayer& p : RankingManager::SortedLadder()) EXPECT_GE(p.Rating(), 0);
    EXPECT_EQ(ladder->GetPlayerPositioInRankingEvent(), 0);
    ladder->UpdateLiveScreen();
    EXPECT_EQ(Ratings(ladder->PlayersRoster),
              (std::vector<std::string>{"80", "0", "0", "0", "0", "0", "0", "0"}));

    // Collecting there pays once, though now is older than the won time.
    ladder->ReleaseReward();
    ladder->StartNewRankEvent();
    EXPECT_EQ(PlayerProfile::Rank(), 2);
    EXPECT_EQ(PlayerProfile::Coins(), 100);
    // The clock reads the 21st and the prize was won on the 23rd. Storing the plain current time
    // as the reward time would leave it before the won time, and the prize would still be due.
    EXPECT_FALSE(PrizeWaiting());
    ladder->ReleaseReward();  // the new ladder has the player first, but no prize is due
    EXPECT_EQ(PlayerProfile::Rank(), 2);
    EXPECT_EQ(PlayerProfile::Coins(), 100);

    // A prize taken on a later day than the clock now shows still leaves the next won
    // event's prize waiting.
    PlayerProfile::SetLastRankingEventRewardTime(Local(25, 9));
    Event(20, {1, 1, 1, 1, 1, 1, 1}, 5);
    ladder->FinishRankEvent();
    // The clock is at the 21st while the stored reward time is the 25th. A won time of the 21st
    // against that reward time would hide the prize, so settling has to leave the won time later
    // than the reward time.
    EXPECT_TRUE(PrizeWaiting());
    ladder->ReleaseReward();
    EXPECT_EQ(PlayerProfile::Rank(), 4);
    EXPECT_FALSE(PrizeWaiting());
}

TEST_F(RankingTest, AClockSetForwardByDaysSettlesOnce) {
    struct Case {
        int levels;
        int rank, coins;
    };
    // 35 levels is fifth place and pays nothing; 80 is first and pays two ranks and 100 coins,
    // once, however many days were skipped.
    for (Case c : {Case{35, 0, 0}, Case{80, 2, 100}}) {
        SCOPED_TRACE(c.levels);
        PlayerProfile::SetRank(0);
        PlayerProfile::SetCoins(0);
        // Both times are cleared so that each case starts with no prize due and nothing carried
        // over from the case before.
        PlayerProfile::SetLastRankingEventWonTime(DateTime::MinValue());
        PlayerProfile::SetLastRankingEventRewardTime(DateTime::MinValue());
        AtLocal(23, 12);
        Event(23, {10, 20, 30, 40, 50, 60, 70}, c.levels);
        AtLocal(28, 9);
        // Each lobby visit settles an expired event, and collects a waiting prize.
        std::vector<int> firstTargets;
        for (int visit = 0; visit < 4; ++visit) {
            if (ladder->LastRankEventExpired()) ladder->FinishRankEvent();
            if (PrizeWaiting()) {
                ladder->ReleaseReward();
                // Settling a prize place leaves the old ladder and its date standing, so the visit
                // has to start the next event itself. Otherwise the next visit would find the
                // event expired and settle it again.
                ladder->StartNewRankEvent();
            }
            if (visit == 0) firstTargets = Targets();
            // Equal targets on later visits show that the ladder made on the first one was not
            // replaced.
            EXPECT_EQ(Targets(), firstTargets);
            // Four steps of ten minutes from 9:00 stay within the 28th, so no new day expires the
            // event during the loop.
            clock->Advance(std::chrono::minutes(10));
        }
        EXPECT_EQ(PlayerProfile::LastRankingEventDate(), Local(28));
        EXPECT_EQ(PlayerProfile::Rank(), c.rank);
        EXPECT_EQ(PlayerProfile::Coins(), c.coins);
    }
}

}  // namespace
}  // namespace tw
