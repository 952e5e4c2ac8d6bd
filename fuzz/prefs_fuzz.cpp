// libFuzzer target: the player's profile loaded from a store holding hostile values, then
// played on. The input fills a preference store (keys the profile reads, values of either
// kind: numbers, number-like texts, dates, junk), may hold the file back so the profile loads
// provisionally, then runs the game's own writes in fuzzed order: coins and flips, level
// starts, failures and passes, quests and their claims, the ladder, saves and relaunches.
// Besides the sanitizers it checks what the profile promises: counts never negative and
// never wrapping, AveragePerformance within 0..100, quests that can be paid, and a save that
// reads back as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/Game.h"
#include "game/GameTypes.h"
#include "platform/engine/Clock.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/prefs/PrefStore.h"
#include "profile/LadderPlayer.h"
#include "profile/PlayerProfile.h"
#include "profile/Quest.h"
#include "settings/GameConfiguration.h"

namespace {

using namespace tw;
using P = PlayerProfile;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// The keys of the profile's table, its ladder and its quests, as they sit in the store.
std::vector<std::string> StoredKeys() {
    std::vector<std::string> keys = {
        "PlayerName",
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
        "FirstLaunchDate",
        "LevelPassedQuestCountNeeded",
        "LevelPassedQuestReward",
        "CoinsCollectedQuestCountNeeded",
        "CoinsCollectedQuestReward",
        "FlipsQuestCountNeeded",
        "FlipsQuestReward",
        "QuestsExpirationDayTime",
        "DefaultCharacterName",
    };
    for (int n = 1; n <= 8; ++n)
        for (const char* suffix : {"Name", "TargetRating", "StartActivity", "EndActivity"})
            keys.push_back("EnemyPlayer" + std::to_string(n) + suffix);
    return keys;
}

// A store whose file may come in late, as the real one's does when the disk is locked at
// start: until it arrives reads see only what the game set; then the file's values fill every
// key the game has not set or deleted meanwhile.
class LateStore final : public PrefStore {
public:
    std::map<std::string, Value, std::less<>> file;
    bool arrived = true;

    void Arrive() {
        if (arrived) return;
        for (auto& [key, value] : file) {
            if (touched_.contains(key)) continue;
            if (const int* i = std::get_if<int>(&value))
                live_->SetInt(key, *i);
            else
                live_->SetString(key, std::get<std::string>(value));
        }
        arrived = true;
    }

    bool HasKey(std::string_view key) const override { return live_->HasKey(key); }
    int GetInt(std::string_view key, int d) const override { return live_->GetInt(key, d); }
    std::string GetString(std::string_view key, std::string_view d) const override {
        return live_->GetString(key, d);
    }
    void SetInt(std::string_view key, int value) override {
        touched_.emplace(key);
        live_->SetInt(key, value);
    }
    void SetString(std::string_view key, std::string_view value) override {
        touched_.emplace(key);
        live_->SetString(key, value);
    }
    void DeleteKey(std::string_view key) override {
        touched_.emplace(key);
        live_->DeleteKey(key);
    }
    void Flush() override {}
    bool FlushAndWait() override { return true; }
    void Close() override {}
    bool Loaded() const override { return arrived; }

private:
    std::unique_ptr<PrefStore> live_ = PrefStore::InMemory();
    std::set<std::string, std::less<>> touched_;
};

std::string FuzzedText(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return std::to_string(in.ConsumeIntegral<int64_t>());
        case 1: {
            // A date, often a real one, in the stored pattern.
            auto part = [&](int hi) { return std::to_string(in.ConsumeIntegralInRange(0, hi)); };
            std::string text = part(13) + "/" + part(32) + "/" + part(10000);
            if (in.ConsumeBool()) text += " " + part(24) + ":" + part(60) + ":" + part(60);
            return text;
        }
        default:
            return in.ConsumeRandomLengthString(48);
    }
}

// Every count the profile keeps, with the promise each one makes.
void CheckProfile() {
    const int counts[] = {P::CurrentLevel(),
                          P::Coins(),
                          P::FlipsToday(),
                          P::LevelsPassedToday(),
                          P::CoinsCollectedToday(),
                          P::LevelsStartedCount(),
                          P::LevelsFailedCount(),
                          P::LevelsPassedCount(),
                          P::CurrentLevelTriesCount(),
                          P::Rank(),
                          P::LevelsCompletedInLastRankingEvent(),
                          P::LevelsPlayedAfterAd(),
                          P::ShortVideoAdDisplaysCount()};
    for (int c : counts) Require(c >= 0);
    Require(P::AveragePerformance() >= 0 && P::AveragePerformance() <= 100);
    const auto& ladder = P::RatingEventPlayers();
    Require(ladder.empty() || ladder.back().IsPlayer);
    for (const LadderPlayer& p : ladder) {
        int rating = p.Rating();
        if (!p.IsPlayer)
            Require(p.TargetRating >= 0 ? rating >= 0 && rating <= p.TargetRating
                                        : rating <= 0 && rating >= p.TargetRating);
    }
    P::DefaultCharacterName();
    P::GetQuestExpirationDay().ToString();
}

// A stored quest reads back as saved and can be paid: its target at least 1, its reward not
// negative; claiming one never takes coins or wraps its target, and is saved.
template <class Q>
void CheckQuest(std::unique_ptr<Q> (*get)(), void (*save)(const Q&), int counter,
                FuzzedDataProvider& in) {
    std::unique_ptr<Q> q = get();
    if (!q) return;
    Require(q->CountNeeded >= 1 && q->Reward >= 0);
    save(*q);
    std::unique_ptr<Q> again = get();
    Require(again && again->CountNeeded == q->CountNeeded && again->Reward == q->Reward);
    Require(std::isfinite(q->Progress()) && q->Progress() >= 0);
    Require(q->Completed() == (counter >= q->CountNeeded));
    q->Description();
    if (!in.ConsumeBool()) return;
    int coins = P::Coins(), needed = q->CountNeeded, reward = q->Reward;
    bool completed = q->Completed();
    if (in.ConsumeBool())
        q->ReleaseDoubleReward();
    else
        q->ReleaseReward();
    if (!completed) {
        Require(P::Coins() == coins && q->CountNeeded == needed && q->Reward == reward);
        return;
    }
    Require(P::Coins() >= coins && q->CountNeeded >= needed && q->Reward >= reward);
    std::unique_ptr<Q> claimed = get();
    Require(claimed && claimed->CountNeeded == q->CountNeeded && claimed->Reward == q->Reward);
}

std::string Seconds(DateTime t) {
    return t.ToString();
}

// What a relaunch must read back after a save.
struct Saved {
    std::string name;
    std::vector<int> counts;
    std::vector<std::string> times;
    std::string rankingDate, firstLaunch;
    std::vector<std::string> ladder;

    static Saved Take() {
        Saved s;
        s.name = P::PlayerName();
        s.counts = {P::CurrentLevel(),
                    P::Coins(),
                    P::FlipsToday(),
                    P::LevelsPassedToday(),
                    P::CoinsCollectedToday(),
                    P::LevelsStartedCount(),
                    P::LevelsFailedCount(),
                    P::LevelsPassedCount(),
                    P::CurrentLevelTriesCount(),
                    P::AveragePerformance(),
                    P::Rank(),
                    P::LevelsCompletedInLastRankingEvent()};
        s.times = {Seconds(P::LastPlayTime()), Seconds(P::LastVideoAdShow()),
                   Seconds(P::LastRankingEventWonTime()), Seconds(P::LastRankingEventRewardTime())};
        // Kept as dates only.
        s.rankingDate = P::LastRankingEventDate().ToShortDateString();
        s.firstLaunch = P::FirstLaunchDate().ToShortDateString();
        for (const LadderPlayer& p : P::RatingEventPlayers())
            s.ladder.push_back(p.Name + "|" + std::to_string(p.TargetRating) + "|" +
                               Seconds(p.StartActitity) + "|" + Seconds(p.EndActitity) + "|" +
                               (p.IsPlayer ? "player" : "rival"));
        return s;
    }
    bool operator==(const Saved&) const = default;
};

// The game's own writes, as its components make them.
void PickCoin() {  // Coin
    int before = P::Coins();
    P::SetCoins(SaturatingAdd(P::Coins(), 1));
    P::SetCoinsCollectedToday(SaturatingAdd(P::CoinsCollectedToday(), 1));
    Require(P::Coins() == (before == INT_MAX ? INT_MAX : before + 1));
}

void Flip() {  // FlipCounter
    int before = P::FlipsToday();
    P::SetCoins(SaturatingAdd(P::Coins(), 1));
    P::SetFlipsToday(SaturatingAdd(P::FlipsToday(), 1));
    Require(P::FlipsToday() >= before);
}

void StartLevel() {  // GameManager, at the first touch
    int before = P::CurrentLevelTriesCount();
    P::IncreaseCurrentLevelTriesCount();
    P::SetLastPlayTime(DateTime::Now());
    Require(P::CurrentLevelTriesCount() >= before);
}

void FailLevel() {  // GameManager, on a death
    P::SetLevelsPlayedAfterAd(SaturatingAdd(P::LevelsPlayedAfterAd(), 1));
}

void PassLevel(const GameConfiguration& config) {  // GameManager and LevelController
    int tries = P::CurrentLevelTriesCount();
    int passed = P::LevelsPassedCount(), started = P::LevelsStartedCount();
    P::SetLevelsStartedCount(SaturatingAdd(P::LevelsStartedCount(), 1));
    P::SetLevelsFailedCount(std::max(0, SaturatingAdd(P::LevelsFailedCount(), tries - 1)));
    P::SetLevelsPassedCount(SaturatingAdd(P::LevelsPassedCount(), 1));
    auto add = [](int delta) {
        P::SetAveragePerformance(SaturatingAdd(P::AveragePerformance(), delta));
    };
    if (tries == config.LevelCompexity_tries1()) add(config.LevelCompexity_delta1());
    if (tries == config.LevelCompexity_tries2()) add(config.LevelCompexity_delta2());
    if (tries == config.LevelCompexity_tries3()) add(config.LevelCompexity_delta3());
    if (tries >= config.LevelCompexity_tries4()) add(config.LevelCompexity_delta4());
    P::SetCurrentLevelTriesCount(0);
    P::SetLevelsCompletedInLastRankingEvent(
        SaturatingAdd(P::LevelsCompletedInLastRankingEvent(), 1));
    P::SetLevelsPassedToday(SaturatingAdd(P::LevelsPassedToday(), 1));
    P::SetLevelsPlayedAfterAd(SaturatingAdd(P::LevelsPlayedAfterAd(), 1));
    P::SetCurrentLevel(SaturatingAdd(P::CurrentLevel(), 1));
    Require(P::LevelsPassedCount() >= passed && P::LevelsStartedCount() >= started);
}

void ShowAd() {  // AdController
    P::SetShortVideoAdDisplaysCount(SaturatingAdd(P::ShortVideoAdDisplaysCount(), 1));
    P::SetLastVideoAdShow(DateTime::Now());
}

void NewLadder(FuzzedDataProvider& in) {
    std::vector<LadderPlayer> players;
    for (int i = 0; i < 7; ++i)
        players.emplace_back(in.ConsumeRandomLengthString(16), in.ConsumeIntegral<int>(),
                             in.ConsumeBool());
    players.emplace_back(LadderPlayer::kPlayerName, true);
    P::SetRatingEventPlayers(std::move(players));
    P::SetLastRankingEventDate(DateTime::Today());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::getenv("TW_FUZZ_LOG")) Debug::SetStderrEnabled(false);
    RegisterGameTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> keys = StoredKeys();
    FuzzedDataProvider in(data, size);

    LateStore store;
    bool late = in.ConsumeBool();
    int entries = in.ConsumeIntegralInRange(0, 48);
    for (int i = 0; i < entries; ++i) {
        size_t k = in.ConsumeIntegralInRange<size_t>(0, keys.size());
        std::string key = k < keys.size() ? keys[k] : in.ConsumeRandomLengthString(24);
        if (in.ConsumeBool())
            store.file[key] = in.ConsumeIntegral<int>();
        else
            store.file[key] = FuzzedText(in);
    }
    store.arrived = false;
    if (!late) store.Arrive();

    PrefStore::Install(&store);
    auto clock = std::make_shared<FakeClock>(
        Clock::UtcTime{std::chrono::hours(24 * 20445) + std::chrono::hours(10)},
        std::chrono::minutes(in.ConsumeIntegralInRange(-720, 840)));
    Clock::Install(clock.get());
    Random::Global().Seed(1);
    P::ResetForNewLaunch();

    // The game root with its settings, as in the Main scene; without one the profile falls
    // back to the shipped defaults.
    Engine engine;
    auto config = std::make_shared<GameConfiguration>();
    if (in.ConsumeBool()) {
        Game* game = engine.CreateGameObject("Game")->AddComponent<Game>();
        game->GameConfiguration = config;
    }

    CheckProfile();
    for (int steps = 0; steps < 64 && in.remaining_bytes() > 0; ++steps) {
        switch (in.ConsumeIntegralInRange(0, 11)) {
            case 0:
                PickCoin();
                break;
            case 1:
                Flip();
                break;
            case 2:
                StartLevel();
                break;
            case 3:
                FailLevel();
                break;
            case 4:
                PassLevel(*config);
                break;
            case 5:
                ShowAd();
                break;
            case 6:
                CheckQuest(&P::GetLevelPassedQuestProgress, &P::SaveLevelPassedQuestProgress,
                           P::LevelsPassedToday(), in);
                CheckQuest(&P::GetCoinsCollectedQuestProgress, &P::SaveCoinsCollectedQuestProgress,
                           P::CoinsCollectedToday(), in);
                CheckQuest(&P::GetFlipsQuestProgress, &P::SaveFlipsQuestProgress, P::FlipsToday(),
                           in);
                break;
            case 7: {
                int v = in.ConsumeIntegral<int>();
                P::SetAveragePerformance(v);
                Require(P::AveragePerformance() == std::clamp(v, 0, 100));
                break;
            }
            case 8:
                NewLadder(in);
                break;
            case 9:
                store.Arrive();
                break;
            case 10:
                clock->Advance(std::chrono::seconds(in.ConsumeIntegralInRange(0, 200000)));
                break;
            default:
                // A save, then the next launch reads it back as it was.
                if (store.Loaded()) {
                    P::SavePrefs();
                    Saved before = Saved::Take();
                    P::ResetForNewLaunch();
                    Saved after = Saved::Take();
                    Require(after == before);
                }
                break;
        }
        CheckProfile();
    }

    engine.UnloadScene();
    P::ResetForNewLaunch();
    Clock::Install(nullptr);
    PrefStore::Install(nullptr);
    return 0;
}
