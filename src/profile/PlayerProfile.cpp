#include "profile/PlayerProfile.h"

#include "game/Game.h"
#include "platform/engine/Debug.h"
#include "platform/prefs/PrefStore.h"
#include "services/AnalyticSystem.h"
#include "services/GameConfiguration.h"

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
};

State& S() {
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
    Game* game = Game::Instance();
    if (game && game->GameConfiguration) return game->GameConfiguration->LevelCompexity_default();
    Debug::LogError(
        "The profile loaded before the game's settings; using the shipped default complexity.");
    return GameConfiguration().LevelCompexity_default();
}

std::string RivalKey(int n, const char* suffix) {
    return "EnemyPlayer" + std::to_string(n) + suffix;
}

template <class T>
void Set(T State::*field, T value) {
    PlayerProfile::CheckPrefs();
    S().*field = std::move(value);
    PlayerProfile::SavePrefs();
}

template <class T>
const T& Get(T State::*field) {
    PlayerProfile::CheckPrefs();
    return S().*field;
}

template <class Q>
std::unique_ptr<Q> ReadQuest(const char* countKey, const char* rewardKey) {
    if (!PlayerPrefs::HasKey(countKey)) return nullptr;
    auto quest = std::make_unique<Q>();
    quest->CountNeeded = PlayerPrefs::GetInt(countKey);
    quest->Reward = PlayerPrefs::GetInt(rewardKey, 0);
    return quest;
}

void WriteQuest(const Quest& quest, const char* countKey, const char* rewardKey) {
    PlayerPrefs::SetInt(countKey, quest.CountNeeded);
    PlayerPrefs::SetInt(rewardKey, quest.Reward);
}

}  // namespace

// ---- load and save ---------------------------------------------------------------------

void PlayerProfile::CheckPrefs() {
    if (S().prefsLoaded) return;
    LoadPrefs();
    S().prefsLoaded = true;
}

void PlayerProfile::LoadPrefs() {
    State& s = S();
    s.playerName = PlayerPrefs::GetString("PlayerName");
    s.currentLevel = PlayerPrefs::GetInt("CurrentLevel");
    s.coins = PlayerPrefs::GetInt("Coins");
    s.rank = PlayerPrefs::GetInt("Rank");
    s.flipsToday = PlayerPrefs::GetInt("FlipsToday");
    s.coinsCollectedToday = PlayerPrefs::GetInt("CoinsCollectedToday");
    s.levelsPassedToday = PlayerPrefs::GetInt("LevelsPassedToday");
    s.levelsStartedCount = PlayerPrefs::GetInt("LevelsStartedCount");
    s.levelsPassedCount = PlayerPrefs::GetInt("LevelsPassedCount");
    s.levelsFailedCount = PlayerPrefs::GetInt("LevelsFailedCount");
    s.currentLevelTriesCount = PlayerPrefs::GetInt("CurrentLevelTriesCount");

    s.averagePerformance = PlayerPrefs::HasKey("AveragePerformance")
                               ? PlayerPrefs::GetInt("AveragePerformance")
                               : DefaultComplexity();

    if (PlayerPrefs::HasKey("FirstLaunchDate")) {
        s.firstLaunchDate = ReadDate("FirstLaunchDate", DateTime::UtcNow());
    } else {
        s.firstLaunchDate = DateTime::UtcNow();
        PlayerPrefs::SetString("FirstLaunchDate", s.firstLaunchDate.ToShortDateString());
        AnalyticSystem::ReportFirstLaunchEvent();
    }

    s.lastPlayTime = ReadDate("LastPlayTime", DateTime::MinValue());
    s.lastVideoAdShow = ReadDate("LastVideoAdShow", DateTime::MinValue());
    s.levelsCompletedInLastRankingEvent = PlayerPrefs::GetInt("LevelsCompletedInLastRankingEvent");

    if (PlayerPrefs::HasKey("LastRankingEventDate")) {
        s.lastRankingEventDate = ReadDate("LastRankingEventDate", DateTime::MinValue());
    } else {
        s.lastRankingEventDate = DateTime::MinValue();
        PlayerPrefs::SetString("LastRankingEventDate", s.lastRankingEventDate.ToShortDateString());
    }

    s.lastRankingEventRewardTime = ReadDate("LastRankingEventRewardTime", DateTime::MinValue());
    s.lastRankingEventWonTime = ReadDate("LastRankingEventWonTime", DateTime::MinValue());

    ReadRatingEventPlayersFromPrefs();
}

void PlayerProfile::SavePrefs() {
    const State& s = S();
    PlayerPrefs::SetString("PlayerName", s.playerName);
    PlayerPrefs::SetInt("CurrentLevel", s.currentLevel);
    PlayerPrefs::SetInt("Coins", s.coins);
    PlayerPrefs::SetInt("Rank", s.rank);
    PlayerPrefs::SetInt("FlipsToday", s.flipsToday);
    PlayerPrefs::SetInt("CoinsCollectedToday", s.coinsCollectedToday);
    PlayerPrefs::SetInt("LevelsPassedToday", s.levelsPassedToday);
    PlayerPrefs::SetString("LastPlayTime", s.lastPlayTime.ToString());
    PlayerPrefs::SetString("LastVideoAdShow", s.lastVideoAdShow.ToString());
    PlayerPrefs::SetInt("LevelsStartedCount", s.levelsStartedCount);
    PlayerPrefs::SetInt("LevelsPassedCount", s.levelsPassedCount);
    PlayerPrefs::SetInt("LevelsFailedCount", s.levelsFailedCount);
    PlayerPrefs::SetInt("CurrentLevelTriesCount", s.currentLevelTriesCount);
    PlayerPrefs::SetInt("AveragePerformance", s.averagePerformance);
    PlayerPrefs::SetString("LastRankingEventDate", s.lastRankingEventDate.ToShortDateString());
    PlayerPrefs::SetString("LastRankingEventRewardTime", s.lastRankingEventRewardTime.ToString());
    PlayerPrefs::SetString("LastRankingEventWonTime", s.lastRankingEventWonTime.ToString());
    PlayerPrefs::SetInt("LevelsCompletedInLastRankingEvent", s.levelsCompletedInLastRankingEvent);
    WriteRatingEventPlayersToPrefs();
}

void PlayerProfile::WriteRatingEventPlayersToPrefs() {
    int n = 1;
    for (const LadderPlayer& p : S().ratingEventPlayers) {
        if (p.Name == LadderPlayer::kPlayerName) continue;
        PlayerPrefs::SetString(RivalKey(n, "Name"), p.Name);
        PlayerPrefs::SetInt(RivalKey(n, "TargetRating"), p.TargetRating);
        PlayerPrefs::SetString(RivalKey(n, "StartActivity"), p.StartActitity.ToString());
        PlayerPrefs::SetString(RivalKey(n, "EndActivity"), p.EndActitity.ToString());
        ++n;
    }
}

void PlayerProfile::ReadRatingEventPlayersFromPrefs() {
    State& s = S();
    s.ratingEventPlayers.clear();
    if (!PlayerPrefs::HasKey("EnemyPlayer1Name")) return;
    std::vector<LadderPlayer> players;
    for (int n = 1; n <= 7; ++n) {
        std::string name = PlayerPrefs::GetString(RivalKey(n, "Name"));
        int target = PlayerPrefs::GetInt(RivalKey(n, "TargetRating"));
        auto start = DateTime::Parse(PlayerPrefs::GetString(RivalKey(n, "StartActivity")));
        auto end = DateTime::Parse(PlayerPrefs::GetString(RivalKey(n, "EndActivity")));
        // One unreadable time drops the whole ladder; a new event replaces it.
        if (!start || !end) return;
        players.emplace_back(std::move(name), target, *start, *end);
    }
    players.emplace_back(LadderPlayer::kPlayerName, true);
    s.ratingEventPlayers = std::move(players);
}

void PlayerProfile::ResetForNewLaunch() {
    S() = State{};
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
    ++S().currentLevelTriesCount;
    SavePrefs();
}

int PlayerProfile::LevelsPlayedAfterAd() {
    return S().levelsPlayedAfterAd;
}
void PlayerProfile::SetLevelsPlayedAfterAd(int v) {
    S().levelsPlayedAfterAd = v;
}
int PlayerProfile::ShortVideoAdDisplaysCount() {
    return S().shortVideoAdDisplaysCount;
}
void PlayerProfile::SetShortVideoAdDisplaysCount(int v) {
    S().shortVideoAdDisplaysCount = v;
}

std::string PlayerProfile::DefaultCharacterName() {
    return PlayerPrefs::HasKey("DefaultCharacterName")
               ? PlayerPrefs::GetString("DefaultCharacterName", "Spiderman")
               : std::string("Spiderman");
}

void PlayerProfile::SetDefaultCharacterName(const std::string& name) {
    PlayerPrefs::SetString("DefaultCharacterName", name);
}

// ---- quests ----------------------------------------------------------------------------

std::unique_ptr<LevelPassedQuest> PlayerProfile::GetLevelPassedQuestProgress() {
    return ReadQuest<LevelPassedQuest>("LevelPassedQuestCountNeeded", "LevelPassedQuestReward");
}
std::unique_ptr<CoinsCollectedQuest> PlayerProfile::GetCoinsCollectedQuestProgress() {
    return ReadQuest<CoinsCollectedQuest>("CoinsCollectedQuestCountNeeded",
                                          "CoinsCollectedQuestReward");
}
std::unique_ptr<FlipsQuest> PlayerProfile::GetFlipsQuestProgress() {
    return ReadQuest<FlipsQuest>("FlipsQuestCountNeeded", "FlipsQuestReward");
}
void PlayerProfile::SaveLevelPassedQuestProgress(const LevelPassedQuest& quest) {
    WriteQuest(quest, "LevelPassedQuestCountNeeded", "LevelPassedQuestReward");
}
void PlayerProfile::SaveCoinsCollectedQuestProgress(const CoinsCollectedQuest& quest) {
    WriteQuest(quest, "CoinsCollectedQuestCountNeeded", "CoinsCollectedQuestReward");
}
void PlayerProfile::SaveFlipsQuestProgress(const FlipsQuest& quest) {
    WriteQuest(quest, "FlipsQuestCountNeeded", "FlipsQuestReward");
}
DateTime PlayerProfile::GetQuestExpirationDay() {
    return ReadDate("QuestsExpirationDayTime", DateTime::MinValue());
}
void PlayerProfile::SetQuestExpirationDay(DateTime expDay) {
    PlayerPrefs::SetString("QuestsExpirationDayTime", expDay.ToShortDateString());
}

}  // namespace tw
