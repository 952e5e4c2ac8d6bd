/*
 * Ties string names to the C++ types of the meta screens in one call. Components go into the
 * shared type registry, each under a string equal to its class name. The two settings types
 * register themselves through their own static functions. The strings are separate from the
 * identifiers, so renaming a class leaves its registered name as it was unless the string is
 * edited too.
 */
#include "meta/MetaTypes.h"

#include "meta/CoinsCounter.h"
#include "meta/ConfirmPopup.h"
#include "meta/ConfirmPopupCloser.h"
#include "meta/DailyQuestsManager.h"
#include "meta/MobileDevelopingKit.h"
#include "meta/PlayerUIElement.h"
#include "meta/PrivacyPolicy.h"
#include "meta/QuestPanelRefresh.h"
#include "meta/RankingManager.h"
#include "meta/RateUsManager.h"
#include "meta/RatingEventRewardGiver.h"
#include "meta/RewardCoin.h"
#include "meta/RewardCoinsSpawner.h"
#include "meta/RewardGiver.h"
#include "meta/ScreenSwitch.h"
#include "meta/SettingsPanel.h"
#include "meta/ShopManager.h"
#include "meta/ShopProduct.h"
#include "meta/StorePage.h"
#include "meta/StuffExecutionScreen.h"
#include "meta/StuffToBuy.h"
#include "meta/SupriseUnlockAnimator.h"
#include "meta/Toast.h"
#include "platform/engine/Reflection.h"

namespace tw {

void RegisterMetaTypes() {
    auto& r = TypeRegistry::Get();
    r.Register<DailyQuestsManager>("DailyQuestsManager");
    r.Register<QuestPanelRefresh>("QuestPanelRefresh");
    r.Register<RewardGiver>("RewardGiver");
    r.Register<RewardCoinsSpawner>("RewardCoinsSpawner");
    r.Register<RewardCoin>("RewardCoin");
    r.Register<CoinsCounter>("CoinsCounter");
    // Declared in CoinsCounter.h beside CoinsCounter, yet a separate component that needs its own
    // entry.
    r.Register<CoinsAnimatedCounter>("CoinsAnimatedCounter");
    r.Register<RankingManager>("RankingManager");
    r.Register<PlayerUIElement>("PlayerUIElement");
    r.Register<RatingEventRewardGiver>("RatingEventRewardGiver");
    r.Register<ShopManager>("ShopManager");
    r.Register<StuffToBuy>("StuffToBuy");
    r.Register<CharacterProduct>("CharacterProduct");
    r.Register<SupriseUnlockAnimator>("SupriseUnlockAnimator");
    r.Register<StuffExecutionScreen>("StuffExecutionScreen");
    r.Register<ConfirmPopup>("ConfirmPopup");
    r.Register<ScreenSwitch>("ScreenSwitch");
    r.Register<ConfirmPopupCloser>("ConfirmPopupCloser");
    r.Register<RateUsManager>("RateUsManager");
    r.Register<MobileDevelopingKit>("MobileDevelopingKit");
    r.Register<Toast>("Toast");
    r.Register<SettingsPanel>("SettingsPanel");
    // Settings are assets rather than components: PrivacySettings, for one, hands Assets a loader
    // that builds it from a JSON file, so neither type appears in the component registry above.
    StoreSettings::RegisterAsset();
    PrivacySettings::RegisterAsset();
}

}  // namespace tw
