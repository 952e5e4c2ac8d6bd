/*
 * Carries one shop item through purchase and use. A purchase goes from BuyStuff through
 * StartSurpriseAnimation to FinishPurchase, which charges the coins, unlocks the item and
 * refreshes the shop; without an animator the middle step calls FinishPurchase directly. Whether
 * the item was bought is kept in the player profile, not in the component, so the images and marks
 * are redrawn from there. ExecuteStuff is the separate path for using the item, either through its
 * own screen or by applying its product.
 */
#include "meta/StuffToBuy.h"

#include <algorithm>

#include "meta/ShopManager.h"
#include "meta/ShopProduct.h"
#include "meta/StuffExecutionScreen.h"
#include "meta/SupriseUnlockAnimator.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "platform/render/Image.h"
#include "profile/PlayerProfile.h"

namespace tw {

namespace {

void SetImage(Ref<Image>& image, bool on) {
    if (Image* i = image.get()) i->SetEnabled(on);
}

}  // namespace

// PreviousScreen is not bound, as it is filled in at run time.
void StuffToBuy::Reflect(TypeBuilder<StuffToBuy>& b) {
    b.Field("Name", &StuffToBuy::Name)
        .Field("isLockedByDefault", &StuffToBuy::isLockedByDefault)
        .Field("shopManager", &StuffToBuy::shopManager)
        .Field("LockedStateImage", &StuffToBuy::LockedStateImage)
        .Field("UnlockedStateImage", &StuffToBuy::UnlockedStateImage)
        .Field("HintPrefab", &StuffToBuy::HintPrefab)
        .Field("ParentTransform", &StuffToBuy::ParentTransform)
        .Field("SurpriseAnimator", &StuffToBuy::SurpriseAnimator)
        .Field("StuffScreen", &StuffToBuy::StuffScreen)
        .Field("StuffProduct", &StuffToBuy::StuffProduct)
        .Field("SelectedMark", &StuffToBuy::SelectedMark)
        .Field("LockedMark", &StuffToBuy::LockedMark)
        .Action("BuyStuff", &StuffToBuy::BuyStuff)
        .Action("ExecuteStuff", &StuffToBuy::ExecuteStuff);
}

// Only reports the gaps: the other methods test these references before using them, so a badly
// wired item still runs.
void StuffToBuy::Awake() {
    if (!LockedStateImage || !UnlockedStateImage)
        Debug::LogError("Shop: the item \"" + Name + "\" lacks its locked or unlocked image.");
    if (!shopManager) Debug::LogError("Shop: the item \"" + Name + "\" belongs to no shop.");
}

void StuffToBuy::OnEnable() {
    UpdateState();
}

// An item that is free from the start never consults the profile.
bool StuffToBuy::IsLocked() const {
    return isLockedByDefault && !PlayerProfile::ItemUnlocked(PrefKey());
}

// No value covers three cases alike: no shop, no price at this step, or too few coins.
std::optional<int32_t> StuffToBuy::AffordablePrice() const {
    ShopManager* shop = shopManager.get();
    std::optional<int32_t> price = shop ? shop->GetNextStuffPrice() : std::nullopt;
    if (price && PlayerProfile::Coins() < *price) return std::nullopt;
    return price;
}

void StuffToBuy::BuyStuff() {
    if (!IsLocked()) return;
    ShopManager* shop = shopManager.get();
    // Takes the price itself instead of calling AffordablePrice, because only a short balance
    // brings up the hint and that method does not tell the cases apart.
    std::optional<int32_t> price = shop ? shop->GetNextStuffPrice() : std::nullopt;
    if (!price) return;  // nothing for sale at this step
    // A balance equal to the price is enough.
    if (PlayerProfile::Coins() < *price) {
        if (HintPrefab) engine().Instantiate(*HintPrefab, ParentTransform.get());
        return;
    }
    StartSurpriseAnimation();
}

void StuffToBuy::StartSurpriseAnimation() {
    SupriseUnlockAnimator* animator = SurpriseAnimator.get();
    if (!animator) {
        FinishPurchase();
        return;
    }
    // The callback holds a Ref instead of this, so the item is looked up again when the animator
    // calls and skipped if it is gone.
    Ref<StuffToBuy> self(this);
    // Must be set before StartAnimation, which may run the action at once. It replaces any earlier
    // action, so an animator shared between items serves the latest one.
    animator->ActionAfterAnimation = [self] {
        if (StuffToBuy* s = self.get()) s->FinishPurchase();
    };
    animator->StartAnimation();
}

void StuffToBuy::FinishPurchase() {
    // Checked again here: the animator may call back more than once, and a purchase must
    // never be made twice, without a price or beyond the balance.
    if (!IsLocked()) return;
    // Has to come before UnlockStuff, because the price depends on how many items are unlocked:
    // with "10,20" and nothing unlocked it is 10, but after the unlock the same call would give
    // 20.
    std::optional<int32_t> price = AffordablePrice();
    if (!price) return;
    // The price checked before this item unlocks; 0 or less charges nothing.
    PlayerProfile::SetCoins(PlayerProfile::Coins() - std::max(0, *price));
    UnlockStuff();
    if (ShopManager* shop = shopManager.get()) {
        PreviousScreen = shop->LobbyScreen;
        // Runs after the unlock so that this item is counted and the button moves on to the
        // following price.
        shop->UpdateShopState();
    }
}

void StuffToBuy::UnlockStuff() {
    PlayerProfile::SetItemUnlocked(PrefKey());
    UpdateState();
}

void StuffToBuy::UpdateState() {
    const bool locked = IsLocked();
    // Both go off before one comes on, so the right one ends up shown even if the two references
    // name the same image.
    SetImage(LockedStateImage, false);
    SetImage(UnlockedStateImage, false);
    SetImage(locked ? LockedStateImage : UnlockedStateImage, true);
    if (GameObject* mark = LockedMark.get()) mark->SetActive(locked);
    if (GameObject* mark = SelectedMark.get()) {
        const ShopProduct* product = StuffProduct.get();
        // A locked item is never marked as selected, even if its product is the one in use.
        mark->SetActive(!locked && product && product->IsApplied());
    }
}

// With a StuffScreen the product is not toggled here, and the previous screen returns only when
// the copy closes; without one, both happen at once.
void StuffToBuy::ExecuteStuff() {
    ShopManager* shop = shopManager.get();
    if (StuffScreen) {
        // The copy is placed under the shop's object when there is a shop, and the shop is left
        // active on this path.
        GameObject* copy = engine().Instantiate(*StuffScreen, shop ? &shop->gameObject() : nullptr);
        if (auto* screen = copy->GetComponent<StuffExecutionScreen>()) {
            Ref<StuffToBuy> self(this);
            screen->ToDoAfterExecution = [self] {
                if (StuffToBuy* s = self.get()) s->ActivatePreviousScreen();
            };
        }
    } else {
        ActivatePreviousScreen();
        if (ShopProduct* product = StuffProduct.get()) product->ToggleProduct();
    }
    // Comes after ToggleProduct so that the selected marks of all listed items follow the new
    // choice.
    if (shop) shop->UpdateShopState();
    // Chosen straight from its card: the shop gives way to the lobby it came from.
    if (!StuffScreen && shop && PreviousScreen) shop->gameObject().SetActive(false);
}

void StuffToBuy::ActivatePreviousScreen() {
    if (GameObject* screen = PreviousScreen.get()) screen->SetActive(true);
}

}  // namespace tw
