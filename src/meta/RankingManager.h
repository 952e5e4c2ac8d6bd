#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "profile/LadderPlayer.h"

namespace tw {

class GameConfiguration;
class PlayerUIElement;
class Text;

// The daily ladder: seven rivals and the player race for a local calendar day. Starts,
// settles and pays the events, and while active shows the live standings, the rank and the
// countdown to midnight every frame.
class RankingManager : public Component {
public:
    // Settling pays places 0..3 (+2 ranks for the first, +1 for the others) and these coins.
    static constexpr int kRewardCoins = 100;

    AssetRef<GameConfiguration> configuration;
    Ref<Text> RankText;
    Ref<Text> Rank2Text;
    Ref<Text> Rank3Text;
    Ref<Text> RankingTimerText;
    std::vector<Ref<PlayerUIElement>> PlayersRoster;
    Ref<Text> RatingEventRewardRankText;
    Ref<Text> rewardRosterRank1Text;
    Ref<Text> rewardRosterRank2Text;
    std::vector<Ref<PlayerUIElement>> FinishedEventPlayersRoster;
    // The rivals' nicknames of the event this component started; never stored.
    std::vector<std::string> LadderPlayerNames;

    static void Reflect(TypeBuilder<RankingManager>& b);
    // A first ladder when none is stored (or the stored one could not be read).
    void Start() override;
    // The live screen.
    void Update() override;

    // Today's event: seven fresh rivals aimed at the last result, the player's count at 0.
    void StartNewRankEvent();
    // The event's local day is over (a day in the future is not).
    bool LastRankEventExpired() const;
    // Pays nothing itself: a won place fills the result screen and records the won time,
    // any other place starts the next event at once.
    void FinishRankEvent();
    // The player's zero-based place on the sorted ladder, -1 when it has no player.
    int GetPlayerPositioInRankingEvent() const;
    // The prize of the settled event, once per won settlement.
    void ReleaseReward();
    // Row i shows the i-th sorted entry; rows beyond the ladder are left alone.
    void UpdateUIPlayersRoster(const std::vector<Ref<PlayerUIElement>>& playersRoster,
                               const std::vector<LadderPlayer>& sortedList);
    // The rank texts, the countdown and the live rows.
    void UpdateLiveScreen();

    // The ladder by rating, highest first; equal ratings in reverse list order, so the
    // player (listed last) leads its ties and a later rival leads an earlier one.
    static std::vector<LadderPlayer> SortedLadder();

private:
    const GameConfiguration& Configuration() const;
};

}  // namespace tw
