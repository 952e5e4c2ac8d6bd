/*
 * Pays out the ladder's prize in one call. GiveReward starts the balance animation, spawns the
 * coins, has the ladder release the prize and start a new event, then hides the screen; a
 * reference that is not set skips its own step. RewardAmount only feeds what is shown, as
 * ReleaseReward takes no amount.
 */
#include "meta/RatingEventRewardGiver.h"

#include "meta/CoinsCounter.h"
#include "meta/RankingManager.h"
#include "meta/RewardCoinsSpawner.h"

namespace tw {

void RatingEventRewardGiver::Reflect(TypeBuilder<RatingEventRewardGiver>& b) {
    b.Field("rankingManager", &RatingEventRewardGiver::rankingManager)
        .Field("CoinsSpawner", &RatingEventRewardGiver::CoinsSpawner)
        .Field("CoinsBalance", &RatingEventRewardGiver::CoinsBalance)
        .Field("CoinsFreezeTime", &RatingEventRewardGiver::CoinsFreezeTime)
        .Field("CoinsAnimationTime", &RatingEventRewardGiver::CoinsAnimationTime)
        .Field("RewardAmount", &RatingEventRewardGiver::RewardAmount)
        .Field("RewardCounter", &RatingEventRewardGiver::RewardCounter);
}

void RatingEventRewardGiver::OnEnable() {
    UpdateText();
}

// The counter gets a copy of RewardAmount when the screen is enabled, so an amount set later needs
// another call.
void RatingEventRewardGiver::UpdateText() {
    if (RewardCounter) RewardCounter->Amount = RewardAmount;
}

void RatingEventRewardGiver::GiveReward() {
    // The balance animation takes the balance before the prize is credited.
    if (CoinsBalance)
        CoinsBalance->AnimateCounter(CoinsFreezeTime, CoinsAnimationTime, RewardAmount);
    if (CoinsSpawner) CoinsSpawner->SpawnCoins(RewardAmount);
    if (RankingManager* ladder = rankingManager.get()) {
        ladder->ReleaseReward();
        ladder->StartNewRankEvent();
    }
    gameObject().SetActive(false);
}

}  // namespace tw
