#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class CoinsAnimatedCounter;
class CoinsCounter;
class RankingManager;
class RewardCoinsSpawner;

// The ladder's result screen: the prize counts up, and collecting it flies the coins to the
// balance, credits the prize through the ladder and starts the next event.
class RatingEventRewardGiver : public Component {
public:
    Ref<RankingManager> rankingManager;
    Ref<RewardCoinsSpawner> CoinsSpawner;
    Ref<CoinsCounter> CoinsBalance;
    float CoinsFreezeTime = 0;
    float CoinsAnimationTime = 0;
    int RewardAmount = 0;
    Ref<CoinsAnimatedCounter> RewardCounter;

    static void Reflect(TypeBuilder<RatingEventRewardGiver>& b);
    void OnEnable() override;

    void GiveReward();
    void UpdateText();
};

}  // namespace tw
