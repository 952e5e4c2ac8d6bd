#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class CoinsAnimatedCounter;
class CoinsCounter;
class Quest;
class QuestPanelRefresh;
class RewardCoinsSpawner;
class Text;

// The quest reward screen: the completed quest, its reward counting up, and the payout as
// flying coins and a balance that counts up after a freeze. With a long video ready and ads
// on, the main button offers the reward doubled for watching it and a second button takes
// the single reward; otherwise the main button just collects.
class RewardGiver : public Component {
public:
    // Set by the flow before the screen opens; shared, so a new quest set cannot pull it away
    // while a video plays.
    std::shared_ptr<Quest> QuestToPresent;
    Ref<RewardCoinsSpawner> CoinsSpawner;
    Ref<CoinsCounter> CoinsBalance;
    float CoinsFreezeTime = 0;
    float CoinsAnimationTime = 0;
    Ref<Text> QuestNameText;
    Ref<CoinsAnimatedCounter> RewardCounter;
    Ref<GameObject> CollectButton;
    Ref<Text> MainButtonText;
    // The lobby's quest panel, brought up to date when the payout lands: a doubled one lands
    // when the video closes, after the lobby has already shown the quest as it was.
    Ref<QuestPanelRefresh> QuestPanel;

    static void Reflect(TypeBuilder<RewardGiver>& b);
    void OnEnable() override;

    void GiveReward();
    void GiveDoubleReward();
    void UpdateText();
    // True while the doubled payout waits for its video to close.
    bool waitingForVideo() const { return waitingForVideo_; }

private:
    void PayOut(int amount, bool doubled);
    bool waitingForVideo_ = false;
};

}  // namespace tw
