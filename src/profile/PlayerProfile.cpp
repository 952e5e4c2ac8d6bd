#include "profile/PlayerProfile.h"

#include <algorithm>
#include <map>
#include <optional>
#include <type_traits>
#include <variant>

#include "platform/analytics/AnalyticsService.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Math.h"
#include "platform/prefs/PrefStore.h"
#include "settings/GameConfiguration.h"
#include "settings/SceneRoot.h"

namespace tw {

namespace {

struct State {
    bool prefsLoaded = false;
    std::string playerName;
    int currentLevel = 0;
    int coins = 0;
    int flipsToday = 0;
    int levelsPassedToday = 0;
    int coinsCollectedToday = 0;
    DateTime firstLaunchDate;
    DateTime lastPlayTime;
    DateTime lastVideoAdShow;
    int levelsPlayedAfterAd = 0;
    int shortVideoAdDisplaysCount = 0;
    int levelsStartedCount = 0;
    int levelsFailedCount = 0;
    int levelsPassedCount = 0;
    int currentLevelTriesCount = 0;
    int averagePerformance = 0;
    int rank = 0;
    DateTime lastRankingEventDate;
    DateTime lastRankingEventWonTime;
    DateTime lastRankingEventRewardTime;
    int levelsCompletedInLastRankingEvent = 0;
    std::vector<LadderPlayer> ratingEventPlayers;
    // Loaded while the store had not read its file yet: nothing is saved, and once the file
    // is in, its values are taken with this run's changes on top (see Reconcile).
    bool provisional = false;
};

// What the provisional load read, to tell this run's changes from it.
State& Provisional() {
    static State state;
    return state;
}

// The profile every property reads and writes: what this run plays with.
State& LiveState() {
    static State state;
    return state;
}

// A stored date that does not read (a hand-edited store, an older format) keeps the
// default and says so; the rest of the profile loads as usual.
DateTime ReadDate(const char* key, DateTime fallback) {
    if (!PlayerPrefs::HasKey(key)) return fallback;
    std::string text = PlayerPrefs::GetString(key);
    if (auto parsed = DateTime::Parse(text)) return *parsed;
    Debug::LogError(std::string("The stored ") + key + " \"" + text +
                    "\" is not a date; using its default.");
    return fallback;
}

int DefaultComplexity() {
    if (const GameConfiguration* settings = SceneRoot::Current().Settings())
        return settings->LevelCompexity_default();
    Debug::LogError(
        "The profile loaded before the game's settings; using the shipped default complexity.");
    return GameConfiguration().LevelCompexity_default();
}

// How a value sits in the store: an integer, a text, or a date-time as full text (to the
// second) or as a short date.
enum class Stored { Int, Text, Time, Date };

// What a missing key reads as: the type's default (0, "", never), the configured starting
// complexity, or a value the load writes at once (the first-launch date, reported as such;
// the never-started ladder date).
enum class Missing { Default, ConfiguredComplexity, FirstLaunch, WrittenAtOnce };

using Member = std::variant<int State::*, std::string State::*, DateTime State::*>;

struct ProfileKey {
    const char* key;
    Member member;
    Stored stored;
    Missing missing;
    int loadStep;        // the load reads the keys in this order
    bool saved;          // part of every save
    bool daily = false;  // a count of today's play, which a day can only hold so much of
};

// Every persisted property, in the order every save writes them; the load reads them in
// loadStep order. The ladder follows both (its own keys, below).
const ProfileKey kProfileKeys[] = {
    {"PlayerName", &State::playerName, Stored::Text, Missing::Default, 1, true},
    {"CurrentLevel", &State::currentLevel, Stored::Int, Missing::Default, 2, true},
    {"Coins", &State::coins, Stored::Int, Missing::Default, 3, true},
    {"Rank", &State::rank, Stored::Int, Missing::Default, 4, true},
    {"FlipsToday", &State::flipsToday, Stored::Int, Missing::Default, 5, true, true},
    {"CoinsCollectedToday", &State::coinsCollectedToday, Stored::Int, Missing::Default, 6, true,
     true},
    {"LevelsPassedToday", &State::levelsPassedToday, Stored::Int, Missing::Default, 7, true, true},
    {"LastPlayTime", &State::lastPlayTime, Stored::Time, Missing::Default, 14, true},
    {"LastVideoAdShow", &State::lastVideoAdShow, Stored::Time, Missing::Default, 15, true},
    {"LevelsStartedCount", &State::levelsStartedCount, Stored::Int, Missing::Default, 8, true},
    {"LevelsPassedCount", &State::levelsPassedCount, Stored::Int, Missing::Default, 9, true},
    {"LevelsFailedCount", &State::levelsFailedCount, Stored::Int, Missing::Default, 10, true},
    {"CurrentLevelTriesCount", &State::currentLevelTriesCount, Stored::Int, Missing::Default, 11,
     true},
    {"AveragePerformance", &State::averagePerformance, Stored::Int, Missing::ConfiguredComplexity,
     12, true},
    {"LastRankingEventDate", &State::lastRankingEventDate, Stored::Date, Missing::WrittenAtOnce, 17,
     true},
    {"LastRankingEventRewardTime", &State::lastRankingEventRewardTime, Stored::Time,
     Missing::Default, 18, true},
    {"LastRankingEventWonTime", &State::lastRankingEventWonTime, Stored::Time, Missing::Default, 19,
     true},
    {"LevelsCompletedInLastRankingEvent", &State::levelsCompletedInLastRankingEvent, Stored::Int,
     Missing::Default, 16, true},
    {"FirstLaunchDate", &State::firstLaunchDate, Stored::Date, Missing::FirstLaunch, 13, false},
};

void Write(const char* key, Stored stored, const Member& member, const State& s) {
    std::visit(
        [&](auto m) {
            const auto& value = s.*m;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, int>)
                PlayerPrefs::SetInt(key, value);
            else if constexpr (std::is_same_v<T, std::string>)
                PlayerPrefs::SetString(key, value);
            else
                PlayerPrefs::SetString(
                    key, stored == Stored::Date ? value.ToShortDateString() : value.ToString());
        },
        member);
}

// More than any of today's counts can honestly reach: ten a second for a whole day. A level
// takes seconds to fly and holds under twenty coins, a flip is a whole turn of the body, so
// real play stays far below; a damaged count near the int ceiling would keep its quest
// complete at every level end, as the targets only double up to that same ceiling.
constexpr int kMostInADay = 24 * 60 * 60 * 10;

// A stored count as the game may use it: text where a number belongs reads as the default,
// a negative count as 0, the complexity is held to its scale and a daily count beyond what a
// day holds starts the day over from 0, each with a line.
int ReadCount(const ProfileKey& k) {
    bool complexity = k.missing == Missing::ConfiguredComplexity;
    int value = 0;
    if (!PlayerPrefs::HasKey(k.key)) {
        if (!complexity) return 0;
        value = DefaultComplexity();
    } else {
        // The store answers its default for a value of the other kind: two defaults tell.
        int low = PlayerPrefs::GetInt(k.key, INT32_MIN),
            high = PlayerPrefs::GetInt(k.key, INT32_MAX);
        if (low == INT32_MIN && high == INT32_MAX) {
            Debug::LogError(std::string("The stored ") + k.key + " is not a number; using " +
                            (complexity ? "the default complexity." : "0."));
            value = complexity ? DefaultComplexity() : 0;
        } else {
            value = low;
        }
    }
    int lowest = 0, highest = complexity ? 100 : k.daily ? kMostInADay : INT32_MAX;
    if (value < lowest || value > highest) {
        int kept = value < lowest || k.daily ? lowest : highest;
        Debug::LogError(std::string("The stored ") + k.key + " " + std::to_string(value) +
                        " is out of range; using " + std::to_string(kept) + ".");
        value = kept;
    }
    return value;
}

void Read(const ProfileKey& k, State& s) {
    std::visit(
        [&](auto m) {
            auto& field = s.*m;
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, int>) {
                field = ReadCount(k);
            } else if constexpr (std::is_same_v<T, std::string>) {
                field = PlayerPrefs::GetString(k.key);
            } else if (PlayerPrefs::HasKey(k.key) || k.missing == Missing::Default) {
                // An unreadable first-launch date counts from now rather than from year 1.
                bool first = k.missing == Missing::FirstLaunch;
                field = ReadDate(k.key, first ? DateTime::UtcNow() : DateTime::MinValue());
                // Saves skip it, so it is stored now, or it would move at every launch.
                if (first && !LiveState().provisional &&
                    !DateTime::Parse(PlayerPrefs::GetString(k.key)))
                    Write(k.key, k.stored, k.member, s);
            } else if (LiveState().provisional) {
                // Not known yet whether the key exists: write and report nothing until it is.
                field =
                    k.missing == Missing::FirstLaunch ? DateTime::UtcNow() : DateTime::MinValue();
            } else if (k.missing == Missing::FirstLaunch) {
                field = DateTime::UtcNow();
                Write(k.key, k.stored, k.member, s);
                AnalyticsService::Current().ReportEvent("firstLaunch", AnalyticsParams{});
            } else {
                field = DateTime::MinValue();
                Write(k.key, k.stored, k.member, s);
            }
        },
        k.member);
}

// One stored rival of the ladder: "EnemyPlayer" + n + suffix.
struct RivalKeys {
    const char* name = "Name";
    const char* target = "TargetRating";
    const char* start = "StartActivity";
    const char* end = "EndActivity";
};
constexpr RivalKeys kRival;
constexpr int kStoredRivals = 7;

std::string RivalKey(int n, const char* suffix) {
    return "EnemyPlayer" + std::to_string(n) + suffix;
}

// Both keys of one quest kind: the target (whose presence means the quest exists) and the
// reward.
struct QuestKeys {
    const char* countNeeded;
    const char* reward;
};
constexpr QuestKeys kLevelPassedQuest{"LevelPassedQuestCountNeeded", "LevelPassedQuestReward"};
constexpr QuestKeys kCoinsCollectedQuest{"CoinsCollectedQuestCountNeeded",
                                         "CoinsCollectedQuestReward"};
constexpr QuestKeys kFlipsQuest{"FlipsQuestCountNeeded", "FlipsQuestReward"};
constexpr const char* kQuestsExpirationDay = "QuestsExpirationDayTime";
constexpr const char* kDefaultCharacterName = "DefaultCharacterName";
constexpr const char* kRatingAccepted = "RatingAccepted";
constexpr const char* kFallbackCharacter = "Spiderman";

template <class T>
void Set(T State::*field, T value) {
    PlayerProfile::CheckPrefs();
    LiveState().*field = std::move(value);
    PlayerProfile::SavePrefs();
}

template <class T>
const T& Get(T State::*field) {
    PlayerProfile::CheckPrefs();
    return LiveState().*field;
}

// A stored integer, or nothing when the key holds text: the store answers its default for a
// value of the other kind, so two defaults tell.
std::optional<int> StoredInt(const char* key) {
    int low = PlayerPrefs::GetInt(key, INT32_MIN), high = PlayerPrefs::GetInt(key, INT32_MAX);
    if (low == INT32_MIN && high == INT32_MAX) return std::nullopt;
    return low;
}

// Quest keys set while the store could not read its file. The day's set the file holds is
// the player's: a set chosen without it waits here, and reaches the store only if the file,
// once read, has none (SettleHeldQuests).
using HeldValues = std::map<std::string, PrefStore::Value, std::less<>>;
HeldValues& HeldQuests() {
    static HeldValues held;
    return held;
}

void SettleHeldQuests() {
    HeldValues& held = HeldQuests();
    if (held.empty() || !PrefStore::Current().Loaded()) return;
    bool fileHasSet = true;
    for (const QuestKeys* keys : {&kLevelPassedQuest, &kCoinsCollectedQuest, &kFlipsQuest})
        fileHasSet = fileHasSet && PlayerPrefs::HasKey(keys->countNeeded);
    if (fileHasSet) {
        Debug::Log("The saved daily quests were read; they stay, over the set chosen before.");
    } else {
        for (const auto& [key, value] : held) {
            if (const int* number = std::get_if<int>(&value))
                PlayerPrefs::SetInt(key, *number);
            else
                PlayerPrefs::SetString(key, std::get<std::string>(value));
        }
    }
    held.clear();
}

void SetQuestValue(const char* key, PrefStore::Value value) {
    SettleHeldQuests();
    if (!PrefStore::Current().Loaded()) {
        HeldQuests().insert_or_assign(key, std::move(value));
    } else if (const int* number = std::get_if<int>(&value)) {
        PlayerPrefs::SetInt(key, *number);
    } else {
        PlayerPrefs::SetString(key, std::get<std::string>(value));
    }
}

// A quest as stored, or null for a new set. Both values must be whole numbers in range: a
// target of at least 1 (below, complete forever, paying at every check) and a reward of at
// least 0 (below, taking coins). A missing value is a partial quest, quietly replaced; that
// includes one the store could not take in (a REAL, a 64-bit integer, a BLOB or NULL), which
// it reports as it loads. Text or a number out of range is reported here.
template <class Q>
std::unique_ptr<Q> ReadQuest(const QuestKeys& keys) {
    SettleHeldQuests();
    const HeldValues& held = HeldQuests();
    if (auto it = held.find(keys.countNeeded); it != held.end()) {
        auto reward = held.find(keys.reward);
        return std::make_unique<Q>(std::get<int>(it->second),
                                   reward == held.end() ? 0 : std::get<int>(reward->second));
    }
    if (!PlayerPrefs::HasKey(keys.countNeeded) || !PlayerPrefs::HasKey(keys.reward)) return nullptr;
    std::optional<int> countNeeded = StoredInt(keys.countNeeded);
    std::optional<int> reward = StoredInt(keys.reward);
    if (!countNeeded || !reward || *countNeeded < 1 || *reward < 0) {
        Debug::LogError(std::string("The stored ") + keys.countNeeded + " and " + keys.reward +
                        " are not a quest; a new set replaces them.");
        return nullptr;
    }
    return std::make_unique<Q>(*countNeeded, *reward);
}

void WriteQuest(const Quest& quest, const QuestKeys& keys) {
    SetQuestValue(keys.countNeeded, quest.CountNeeded);
    SetQuestValue(keys.reward, quest.Reward);
}

}  // namespace

// ---- load and save ---------------------------------------------------------------------

void PlayerProfile::CheckPrefs() {
    if (LiveState().prefsLoaded) {
        if (LiveState().provisional && PrefStore::Current().Loaded()) Reconcile();
        return;
    }
    // A store that could not read its file yet answers as if empty: load provisionally.
    LiveState().provisional = !PrefStore::Current().Loaded();
    LoadPrefs();
    LiveState().prefsLoaded = true;
    if (LiveState().provisional) {
        Provisional() = LiveState();
        Debug::LogError("The saved progress cannot be read yet; playing on and keeping it.");
    }
}

void PlayerProfile::Reconcile() {
    State played = LiveState();
    const State& read = Provisional();
    LiveState().provisional = false;
    LoadPrefs();
    const State file = LiveState();
    // Counts move by what this run added; anything else this run changed keeps its value.
    State& s = LiveState();
    for (const ProfileKey& k : kProfileKeys)
        std::visit(
            [&](auto m) {
                using T = std::decay_t<decltype(s.*m)>;
                if constexpr (std::is_same_v<T, int>) {
                    long long moved = static_cast<long long>(played.*m) - (read.*m);
                    int next = SaturatingAdd(
                        s.*m, static_cast<int>(std::clamp<long long>(moved, INT32_MIN, INT32_MAX)));
                    s.*m = std::max(0, next);
                    if (&(s.*m) == &s.averagePerformance) s.*m = std::min(s.*m, 100);
                } else if (!(played.*m == read.*m)) {
                    s.*m = played.*m;
                }
            },
            k.member);
    // The file's ladder is the player's event, dated as the file has it; one started without
    // it gives way. This run's levels still count toward it.
    if (!file.ratingEventPlayers.empty())
        s.lastRankingEventDate = file.lastRankingEventDate;
    else if (!played.ratingEventPlayers.empty())
        s.ratingEventPlayers = played.ratingEventPlayers;
    Debug::Log("The saved progress was read; this run's play is added to it.");
    SavePrefs();
    SettleHeldQuests();
}

void PlayerProfile::Close() {
    const State& s = LiveState();
    PrefStore& store = PrefStore::Current();
    if (!s.prefsLoaded || !s.provisional || store.Loaded() || store.RetryRead()) {
        if (s.provisional) Reconcile();
        SettleHeldQuests();
        return;
    }
    // Writing now would put this run's values over the unread file's: say what is not saved.
    const State& read = Provisional();
    std::string moved;
    for (const ProfileKey& k : kProfileKeys)
        if (auto m = std::get_if<int State::*>(&k.member); m && k.saved && s.**m != read.**m) {
            long long by = static_cast<long long>(s.**m) - read.**m;
            moved += std::string(moved.empty() ? "" : ", ") + k.key + " " + (by > 0 ? "+" : "") +
                     std::to_string(by);
        }
    const std::string why = store.SaveProblem();
    Debug::LogError("The saved progress still cannot be read" +
                    (why.empty() ? "" : " (" + why + ")") + ", so this run's play is not saved" +
                    (moved.empty() ? "." : ": " + moved + "."));
}

void PlayerProfile::LoadPrefs() {
    static const std::vector<const ProfileKey*> loadOrder = [] {
        std::vector<const ProfileKey*> keys;
        for (const ProfileKey& k : kProfileKeys) keys.push_back(&k);
        std::sort(keys.begin(), keys.end(), [](const ProfileKey* a, const ProfileKey* b) {
            return a->loadStep < b->loadStep;
        });
        return keys;
    }();
    State& s = LiveState();
    for (const ProfileKey* k : loadOrder) Read(*k, s);
    ReadRatingEventPlayersFromPrefs();
}

void PlayerProfile::SavePrefs() {
    // Fields stay in memory until the saved ones are in: they would overwrite them.
    if (LiveState().provisional && !PrefStore::Current().Loaded()) return;
    if (LiveState().provisional) return Reconcile();
    const State& s = LiveState();
    for (const ProfileKey& k : kProfileKeys)
        if (k.saved) Write(k.key, k.stored, k.member, s);
    WriteRatingEventPlayersToPrefs();
}

namespace {

// The ladder as the last save wrote it: every save of a coin or a level would otherwise
// format and hand the store its 28 keys again. Forgotten when the ladder is read back.
struct WrittenLadder {
    bool known = false;
    std::vector<LadderPlayer> players;
};
WrittenLadder& Written() {
    static WrittenLadder written;
    return written;
}

// The rivals in their order, as the keys hold them; the player's own entry is not stored.
bool SameRivals(const std::vector<LadderPlayer>& a, const std::vector<LadderPlayer>& b) {
    auto x = a.begin(), y = b.begin();
    for (;; ++x, ++y) {
        while (x != a.end() && x->IsPlayer) ++x;
        while (y != b.end() && y->IsPlayer) ++y;
        if (x == a.end() || y == b.end()) return x == a.end() && y == b.end();
        if (x->Name != y->Name || x->TargetRating != y->TargetRating ||
            x->StartActitity != y->StartActitity || x->EndActitity != y->EndActitity)
            return false;
    }
}

}  // namespace

void PlayerProfile::WriteRatingEventPlayersToPrefs() {
    WrittenLadder& written = Written();
    if (written.known && SameRivals(written.players, LiveState().ratingEventPlayers)) return;
    written.known = true;
    written.players = LiveState().ratingEventPlayers;
    int n = 1;
    for (const LadderPlayer& p : LiveState().ratingEventPlayers) {
        if (p.IsPlayer) continue;  // a rival may be called "You" too
        PlayerPrefs::SetString(RivalKey(n, kRival.name), p.Name);
        PlayerPrefs::SetInt(RivalKey(n, kRival.target), p.TargetRating);
        PlayerPrefs::SetString(RivalKey(n, kRival.start), p.StartActitity.ToString());
        PlayerPrefs::SetString(RivalKey(n, kRival.end), p.EndActitity.ToString());
        ++n;
    }
}

void PlayerProfile::ReadRatingEventPlayersFromPrefs() {
    Written() = {};
    State& s = LiveState();
    s.ratingEventPlayers.clear();
    if (!PlayerPrefs::HasKey(RivalKey(1, kRival.name))) return;
    std::vector<LadderPlayer> players;
    for (int n = 1; n <= kStoredRivals; ++n) {
        std::string name = PlayerPrefs::GetString(RivalKey(n, kRival.name));
        int target = PlayerPrefs::GetInt(RivalKey(n, kRival.target));
        auto start = DateTime::Parse(PlayerPrefs::GetString(RivalKey(n, kRival.start)));
        auto end = DateTime::Parse(PlayerPrefs::GetString(RivalKey(n, kRival.end)));
        // One unreadable time drops the whole ladder; a new event replaces it.
        if (!start || !end) return;
        players.emplace_back(std::move(name), target, *start, *end);
    }
    players.emplace_back(LadderPlayer::kPlayerName, true);
    s.ratingEventPlayers = std::move(players);
}

void PlayerProfile::ResetForNewLaunch() {
    LiveState() = State{};
    HeldQuests().clear();
    Provisional() = State{};
    Written() = {};
}

// ---- properties ------------------------------------------------------------------------

const std::string& PlayerProfile::PlayerName() {
    return Get(&State::playerName);
}
void PlayerProfile::SetPlayerName(const std::string& v) {
    Set(&State::playerName, v);
}
int PlayerProfile::CurrentLevel() {
    return Get(&State::currentLevel);
}
void PlayerProfile::SetCurrentLevel(int v) {
    Set(&State::currentLevel, v);
}
int PlayerProfile::Coins() {
    return Get(&State::coins);
}
void PlayerProfile::SetCoins(int v) {
    Set(&State::coins, v);
}
int PlayerProfile::FlipsToday() {
    return Get(&State::flipsToday);
}
void PlayerProfile::SetFlipsToday(int v) {
    Set(&State::flipsToday, v);
}
int PlayerProfile::LevelsPassedToday() {
    return Get(&State::levelsPassedToday);
}
void PlayerProfile::SetLevelsPassedToday(int v) {
    Set(&State::levelsPassedToday, v);
}
int PlayerProfile::CoinsCollectedToday() {
    return Get(&State::coinsCollectedToday);
}
void PlayerProfile::SetCoinsCollectedToday(int v) {
    Set(&State::coinsCollectedToday, v);
}
DateTime PlayerProfile::FirstLaunchDate() {
    return Get(&State::firstLaunchDate);
}
DateTime PlayerProfile::LastPlayTime() {
    return Get(&State::lastPlayTime);
}
void PlayerProfile::SetLastPlayTime(DateTime v) {
    Set(&State::lastPlayTime, v);
}
DateTime PlayerProfile::LastVideoAdShow() {
    return Get(&State::lastVideoAdShow);
}
void PlayerProfile::SetLastVideoAdShow(DateTime v) {
    Set(&State::lastVideoAdShow, v);
}
int PlayerProfile::LevelsStartedCount() {
    return Get(&State::levelsStartedCount);
}
void PlayerProfile::SetLevelsStartedCount(int v) {
    Set(&State::levelsStartedCount, v);
}
int PlayerProfile::LevelsFailedCount() {
    return Get(&State::levelsFailedCount);
}
void PlayerProfile::SetLevelsFailedCount(int v) {
    Set(&State::levelsFailedCount, v);
}
int PlayerProfile::LevelsPassedCount() {
    return Get(&State::levelsPassedCount);
}
void PlayerProfile::SetLevelsPassedCount(int v) {
    Set(&State::levelsPassedCount, v);
}
int PlayerProfile::CurrentLevelTriesCount() {
    return Get(&State::currentLevelTriesCount);
}
void PlayerProfile::SetCurrentLevelTriesCount(int v) {
    Set(&State::currentLevelTriesCount, v);
}
int PlayerProfile::AveragePerformance() {
    return Get(&State::averagePerformance);
}
void PlayerProfile::SetAveragePerformance(int v) {
    if (v > 100) v = 100;
    if (v < 0) v = 0;
    Set(&State::averagePerformance, v);
}
int PlayerProfile::Rank() {
    return Get(&State::rank);
}
void PlayerProfile::SetRank(int v) {
    Set(&State::rank, v);
}
DateTime PlayerProfile::LastRankingEventDate() {
    return Get(&State::lastRankingEventDate);
}
void PlayerProfile::SetLastRankingEventDate(DateTime v) {
    Set(&State::lastRankingEventDate, v);
}
DateTime PlayerProfile::LastRankingEventWonTime() {
    return Get(&State::lastRankingEventWonTime);
}
void PlayerProfile::SetLastRankingEventWonTime(DateTime v) {
    Set(&State::lastRankingEventWonTime, v);
}
DateTime PlayerProfile::LastRankingEventRewardTime() {
    return Get(&State::lastRankingEventRewardTime);
}
void PlayerProfile::SetLastRankingEventRewardTime(DateTime v) {
    Set(&State::lastRankingEventRewardTime, v);
}
int PlayerProfile::LevelsCompletedInLastRankingEvent() {
    return Get(&State::levelsCompletedInLastRankingEvent);
}
void PlayerProfile::SetLevelsCompletedInLastRankingEvent(int v) {
    Set(&State::levelsCompletedInLastRankingEvent, v);
}
const std::vector<LadderPlayer>& PlayerProfile::RatingEventPlayers() {
    return Get(&State::ratingEventPlayers);
}
void PlayerProfile::SetRatingEventPlayers(std::vector<LadderPlayer> players) {
    Set(&State::ratingEventPlayers, std::move(players));
}

void PlayerProfile::IncreaseCurrentLevelTriesCount() {
    CheckPrefs();
    LiveState().currentLevelTriesCount = SaturatingAdd(LiveState().currentLevelTriesCount, 1);
    SavePrefs();
}

int PlayerProfile::LevelsPlayedAfterAd() {
    return LiveState().levelsPlayedAfterAd;
}
void PlayerProfile::SetLevelsPlayedAfterAd(int v) {
    LiveState().levelsPlayedAfterAd = v;
}
int PlayerProfile::ShortVideoAdDisplaysCount() {
    return LiveState().shortVideoAdDisplaysCount;
}
void PlayerProfile::SetShortVideoAdDisplaysCount(int v) {
    LiveState().shortVideoAdDisplaysCount = v;
}

std::string PlayerProfile::DefaultCharacterName() {
    return PlayerPrefs::HasKey(kDefaultCharacterName)
               ? PlayerPrefs::GetString(kDefaultCharacterName, kFallbackCharacter)
               : std::string(kFallbackCharacter);
}

void PlayerProfile::SetDefaultCharacterName(const std::string& name) {
    PlayerPrefs::SetString(kDefaultCharacterName, name);
}

bool PlayerProfile::ItemUnlocked(const std::string& key) {
    return PlayerPrefs::GetInt(key, 0) != 0;
}

void PlayerProfile::SetItemUnlocked(const std::string& key) {
    PlayerPrefs::SetInt(key, 1);
}

int PlayerProfile::GivenRating() {
    return PlayerPrefs::GetInt(kRatingAccepted, 0);
}

void PlayerProfile::SetGivenRating(int stars) {
    PlayerPrefs::SetInt(kRatingAccepted, stars);
}

// ---- quests ----------------------------------------------------------------------------

std::unique_ptr<LevelPassedQuest> PlayerProfile::GetLevelPassedQuestProgress() {
    return ReadQuest<LevelPassedQuest>(kLevelPassedQuest);
}
std::unique_ptr<CoinsCollectedQuest> PlayerProfile::GetCoinsCollectedQuestProgress() {
    return ReadQuest<CoinsCollectedQuest>(kCoinsCollectedQuest);
}
std::unique_ptr<FlipsQuest> PlayerProfile::GetFlipsQuestProgress() {
    return ReadQuest<FlipsQuest>(kFlipsQuest);
}
void PlayerProfile::SaveLevelPassedQuestProgress(const LevelPassedQuest& quest) {
    WriteQuest(quest, kLevelPassedQuest);
}
void PlayerProfile::SaveCoinsCollectedQuestProgress(const CoinsCollectedQuest& quest) {
    WriteQuest(quest, kCoinsCollectedQuest);
}
void PlayerProfile::SaveFlipsQuestProgress(const FlipsQuest& quest) {
    WriteQuest(quest, kFlipsQuest);
}
DateTime PlayerProfile::GetQuestExpirationDay() {
    SettleHeldQuests();
    const HeldValues& held = HeldQuests();
    if (auto it = held.find(kQuestsExpirationDay); it != held.end())
        if (auto day = DateTime::Parse(std::get<std::string>(it->second))) return *day;
    return ReadDate(kQuestsExpirationDay, DateTime::MinValue());
}
void PlayerProfile::SetQuestExpirationDay(DateTime expDay) {
    SetQuestValue(kQuestsExpirationDay, expDay.ToShortDateString());
}

}  // namespace tw
