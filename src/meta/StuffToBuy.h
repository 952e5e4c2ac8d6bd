#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Image;
class ShopManager;
class ShopProduct;
class SupriseUnlockAnimator;

// One item of the shop, keyed in the store by "StuffToBuy_" + Name (1 once bought).
class StuffToBuy : public Component {
public:
    static constexpr const char* kKeyPrefix = "StuffToBuy_";

    std::string Name;
    // False for the items that are free from the start.
    bool isLockedByDefault = true;
    Ref<ShopManager> shopManager;
    Ref<Image> LockedStateImage;
    Ref<Image> UnlockedStateImage;
    // Carries an AnimatedHint: the not-enough-coins hint, made under ParentTransform.
    TemplateRef HintPrefab;
    Ref<GameObject> ParentTransform;
    Ref<SupriseUnlockAnimator> SurpriseAnimator;
    // Carries a StuffExecutionScreen: shown instead of applying the product.
    TemplateRef StuffScreen;
    Ref<ShopProduct> StuffProduct;
    // Shown while the item is unlocked and its product is what the game uses.
    Ref<GameObject> SelectedMark;
    // Shown while the item is locked (a lock over its preview).
    Ref<GameObject> LockedMark;
    // Set to the lobby by every refresh of the shop and every purchase.
    Ref<GameObject> PreviousScreen;

    static void Reflect(TypeBuilder<StuffToBuy>& b);
    void Awake() override;
    void OnEnable() override;

    bool IsLocked() const;
    std::string PrefKey() const { return kKeyPrefix + Name; }

    void BuyStuff();
    void ExecuteStuff();
    void StartSurpriseAnimation();
    void FinishPurchase();
    void UnlockStuff();
    void UpdateState();
    void ActivatePreviousScreen();

private:
    // The price this purchase may be made at now, if any and if the balance covers it.
    std::optional<int32_t> AffordablePrice() const;
};

}  // namespace tw
