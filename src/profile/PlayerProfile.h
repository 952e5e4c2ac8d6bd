#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/DateTime.h"
#include "profile/LadderPlayer.h"
#include "profile/Quest.h"

namespace tw {

// The player's whole state, process-wide, over the preference store. Loaded as a whole on
// the first read or write of any persisted property; saved as a whole on every write (the
// store is write-behind, so a save costs the frame microseconds). Main thread only.
class PlayerProfile {
public:
    PlayerProfile() = delete;

    static const std::string& PlayerName();
    static void SetPlayerName(const std::string& v);
    static int CurrentLevel();
    static void SetCurrentLevel(int v);
    static int Coins();
    static void SetCoins(int v);
    static int FlipsToday();
    static void SetFlipsToday(int v);
    static int LevelsPassedToday();
    static void SetLevelsPassedToday(int v);
    static int CoinsCollectedToday();
    static void SetCoinsCollectedToday(int v);
    // UTC; read only.
    static DateTime FirstLaunchDate();
    static DateTime LastPlayTime();
    static void SetLastPlayTime(DateTime v);
    static DateTime LastVideoAdShow();
    static void SetLastVideoAdShow(DateTime v);
    static int LevelsStartedCount();
    static void SetLevelsStartedCount(int v);
    static int LevelsFailedCount();
    static void SetLevelsFailedCount(int v);
    static int LevelsPassedCount();
    static void SetLevelsPassedCount(int v);
    static int CurrentLevelTriesCount();
    static void SetCurrentLevelTriesCount(int v);
    // Kept within 0..100 on every write.
    static int AveragePerformance();
    static void SetAveragePerformance(int v);
    static int Rank();
    static void SetRank(int v);
    static DateTime LastRankingEventDate();
    static void SetLastRankingEventDate(DateTime v);
    static DateTime LastRankingEventWonTime();
    static void SetLastRankingEventWonTime(DateTime v);
    static DateTime LastRankingEventRewardTime();
    static void SetLastRankingEventRewardTime(DateTime v);
    static int LevelsCompletedInLastRankingEvent();
    static void SetLevelsCompletedInLastRankingEvent(int v);
    // The profile's own list; callers read it and replace it whole.
    static const std::vector<LadderPlayer>& RatingEventPlayers();
    static void SetRatingEventPlayers(std::vector<LadderPlayer> players);

    static void IncreaseCurrentLevelTriesCount();

    // In memory only; 0 at every launch.
    static int LevelsPlayedAfterAd();
    static void SetLevelsPlayedAfterAd(int v);
    static int ShortVideoAdDisplaysCount();
    static void SetShortVideoAdDisplaysCount(int v);

    // Read from (and written to) the store on every call, never cached.
    static std::string DefaultCharacterName();
    static void SetDefaultCharacterName(const std::string& name);
    // A shop item bought: 1 under the item's own key. The same, store on every call.
    static bool ItemUnlocked(const std::string& key);
    static void SetItemUnlocked(const std::string& key);
    // The stars given in the rate-us popup (0: none yet). The same, store on every call.
    static int GivenRating();
    static void SetGivenRating(int stars);

    // Quest persistence: straight to the store, without the profile's fields. While the store
    // has not read its file, a set written waits in memory (and reads back): once the file is
    // read, a set it holds stays and the waiting one is dropped, else the waiting one is saved.
    static std::unique_ptr<LevelPassedQuest> GetLevelPassedQuestProgress();
    static std::unique_ptr<CoinsCollectedQuest> GetCoinsCollectedQuestProgress();
    static std::unique_ptr<FlipsQuest> GetFlipsQuestProgress();
    static void SaveLevelPassedQuestProgress(const LevelPassedQuest& quest);
    static void SaveCoinsCollectedQuestProgress(const CoinsCollectedQuest& quest);
    static void SaveFlipsQuestProgress(const FlipsQuest& quest);
    static DateTime GetQuestExpirationDay();
    static void SetQuestExpirationDay(DateTime expDay);

    // Every persisted getter and setter calls this first. The first call of a launch loads
    // the profile; when the store has not read its file yet that load is provisional: the
    // store answers as if empty, nothing is written (no first-launch date or report, no
    // save) and a line says so. A later call that finds the file read reconciles; any other
    // call does nothing.
    static void CheckPrefs();
    // The first load found the store still unable to read its file; now it has: take the
    // saved values with this run's changes on top, and save. Only after a provisional load
    // (CheckPrefs and SavePrefs call it).
    static void Reconcile();
    // The run's end, before the store's last save. After a provisional load the store tries
    // its read once more: once read, this run's play is added and saved (Reconcile); if not,
    // a line names the counts this run could not save.
    static void Close();
    // Reads every profile key into memory in the load order, then the ladder, over what was
    // there (the in-memory ad counts stay); it neither checks nor marks the profile loaded.
    // A value that does not read takes its default and a count out of range its nearest
    // bound, each with a line; a ladder with an unreadable time is dropped whole. Outside a
    // provisional load a missing first-launch or ladder event date, and an unreadable
    // first-launch date, are written at once (a missing first launch also reported).
    static void LoadPrefs();
    // Writes every saved key from memory (all but the first-launch date), and the ladder if
    // its rivals changed since the last save. After a provisional load: nothing while the
    // store still cannot read its file, a Reconcile once it can. Only after a load: before
    // one it would write the defaults over the stored values.
    static void SavePrefs();
    // The ladder's part of LoadPrefs and SavePrefs.
    static void ReadRatingEventPlayersFromPrefs();
    static void WriteRatingEventPlayersToPrefs();

    // Back to the unloaded state of a fresh launch (tests, and a second engine in one process).
    static void ResetForNewLaunch();
};

}  // namespace tw
