/*
 * Presents a finished quest and pays its reward once or doubled. OnEnable fills the texts and
 * decides whether the video offer is shown. GiveReward pays at once, while GiveDoubleReward pays
 * from the video's callback and falls back to GiveReward when no video can be shown. Both end in
 * PayOut, and waitingForVideo_ keeps a second click from paying while a video is pending.
 */
#include "meta/RewardGiver.h"

#include "meta/CoinsCounter.h"
#include "meta/QuestPanelRefresh.h"
#include "meta/RewardCoinsSpawner.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Math.h"
#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"
#include "profile/Quest.h"
#include "services/AdController.h"
#include "services/AnalyticSystem.h"
#include "settings/GameConfiguration.h"
#include "settings/SceneRoot.h"

namespace tw {

void RewardGiver::Reflect(TypeBuilder<RewardGiver>& b) {
    b.Field("CoinsSpawner", &RewardGiver::CoinsSpawner)
        .Field("CoinsBalance", &RewardGiver::CoinsBalance)
        .Field("CoinsFreezeTime", &RewardGiver::CoinsFreezeTime)
        .Field("CoinsAnimationTime", &RewardGiver::CoinsAnimationTime)
        .Field("QuestNameText", &RewardGiver::QuestNameText)
        .Field("RewardCounter", &RewardGiver::RewardCounter)
        .Field("CollectButton", &RewardGiver::CollectButton)
        .Field("MainButtonText", &RewardGiver::MainButtonText)
        .Field("QuestPanel", &RewardGiver::QuestPanel);
}

void RewardGiver::OnEnable() {
    UpdateText();
    AdController* ads = SceneRoot::Current().Ads();
    const bool offer =
        ads && ads->RewardedVideoLoaded() && SceneRoot::Configuration().VideoAdsEnabled();
    // The second button appears only with the offer; without it the main button already means a
    // single collect.
    if (CollectButton) CollectButton->SetActive(offer);
    if (MainButtonText) MainButtonText->text = offer ? "Double Reward" : "Collect";
}

void RewardGiver::UpdateText() {
    if (!QuestToPresent) return;
    if (QuestNameText) QuestNameText->text = QuestToPresent->Description();
    if (RewardCounter) RewardCounter->Amount = QuestToPresent->Reward;
}

// The amount only drives the animation and the coins. What the quest credits is chosen by the
// doubled flag, so callers must pass the two in agreement.
void RewardGiver::PayOut(int amount, bool doubled) {
    // The balance animation takes the balance before the coins are credited.
    if (CoinsBalance) CoinsBalance->AnimateCounter(CoinsFreezeTime, CoinsAnimationTime, amount);
    if (CoinsSpawner) CoinsSpawner->SpawnCoins(amount);
    if (QuestToPresent) {
        if (doubled)
            QuestToPresent->ReleaseDoubleReward();
        else
            QuestToPresent->ReleaseReward();
    }
    // Comes after the release, so the panel is refreshed with the quest already paid.
    if (QuestPanelRefresh* panel = QuestPanel.get()) panel->Refresh();
    gameObject().SetActive(false);
}

void RewardGiver::GiveReward() {
    if (waitingForVideo_) return;  // the doubled payout is on its way
    AnalyticSystem::ReportRewardClickEvent();
    // Without a quest the amount is 0, for which the spawner makes no coins; the screen still
    // closes.
    PayOut(QuestToPresent ? QuestToPresent->Reward : 0, false);
}

void RewardGiver::GiveDoubleReward() {
    if (waitingForVideo_) return;
    if (SceneRoot::Configuration().VideoAdsEnabled()) {
        AnalyticSystem::ReportDoubleRewardClickEvent();
        // The callback may outlive this screen, so it holds a Ref that it can test instead of a
        // bare this.
        Ref<RewardGiver> self(this);
        auto paid = [self] {
            if (!self) return;  // the scene went while the video played
            self->waitingForVideo_ = false;
            const int reward = self->QuestToPresent ? self->QuestToPresent->Reward : 0;
            // The amount shown is the reward added to itself: 150 becomes 300, matching the double
            // release that the true asks for.
            self->PayOut(SaturatingAdd(reward, reward), true);
        };
        // Set before asking: a video that closes at once pays inside the call.
        waitingForVideo_ = true;
        AdController* ads = SceneRoot::Current().Ads();
        // These resets run only when the video was accepted. The return then skips GiveReward,
        // which would otherwise pay a second time.
        if (ads && ads->TryShowLongVideoAd(paid)) {
            // A watched video starts the pacing over, as an ad break does.
            PlayerProfile::SetShortVideoAdDisplaysCount(0);
            PlayerProfile::SetLevelsPlayedAfterAd(0);
            PlayerProfile::SetLastVideoAdShow(DateTime::Now());
            return;
        }
        // Must be cleared before the fallback below, because GiveReward returns at once while it
        // is set.
        waitingForVideo_ = false;
    }
    GiveReward();
}

}  // namespace tw
