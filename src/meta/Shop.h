#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class GameConfiguration;
class Image;
class ShopProduct;
class StuffToBuy;
class Text;

// A price for each step of the shop: the n-th purchase costs entry n, whichever item it is.
// An entry with no value (a piece of the setting that is not a whole number, or a step past
// the end of the list) means nothing is for sale at that step.
using PriceList = std::vector<std::optional<int32_t>>;

// The shop screen: the next price on its button and the buy call-to-action while anything
// is still locked.
class ShopManager : public Component {
public:
    // What the price button says when the step has no price.
    static constexpr const char* kNoPriceText = "Not for sale";

    AssetRef<GameConfiguration> configuration;
    std::vector<Ref<StuffToBuy>> stuffToBuyList;
    Ref<GameObject> BuyStuffLabel;
    Ref<Text> NextStuffButtonText;
    Ref<GameObject> LobbyScreen;
    // Runtime: recomputed on every refresh.
    PriceList stuffPriceList;
    int nextPriceId = 0;

    static void Reflect(TypeBuilder<ShopManager>& b);
    void OnEnable() override;
    void Start() override;

    void UpdateShopState();
    // No value: nothing can be bought at this step.
    std::optional<int32_t> GetNextStuffPrice();
    PriceList LoadStuffPriceList();
    // Split at every comma, each piece a signed decimal 32-bit integer with white space
    // around it allowed; a piece that is not one has no value and is passed to `bad` with
    // its zero-based position.
    static PriceList ParsePriceList(
        std::string_view text,
        const std::function<void(size_t position, std::string_view piece)>& bad = {});

private:
    const GameConfiguration& Configuration() const;
    // The bad pieces of a list are logged once, not on every refresh.
    std::string reportedList_;
    bool reported_ = false;
};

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

// The unlock effect: the effect object, a hard buzz and a camera shake, then the purchase
// at once, in the same frame.
class SupriseUnlockAnimator : public Component {
public:
    Ref<GameObject> VFX;
    std::function<void()> ActionAfterAnimation;

    static void Reflect(TypeBuilder<SupriseUnlockAnimator>& b);
    void StartAnimation();
};

// A screen an item may show when used; closing it runs what the item asked for.
class StuffExecutionScreen : public Component {
public:
    std::function<void()> ToDoAfterExecution;

    static void Reflect(TypeBuilder<StuffExecutionScreen>& b);
    void CloseScreen();
};

// The shop entry's button and the shop's back button: one screen goes, the other comes.
class ScreenSwitch : public Component {
public:
    Ref<GameObject> From;
    Ref<GameObject> To;

    static void Reflect(TypeBuilder<ScreenSwitch>& b);
    void Switch();
};

class ConfirmPopup : public Component {
public:
    Ref<Image> Avatar;
    Ref<Text> ConfirmPrice;

    static void Reflect(TypeBuilder<ConfirmPopup>& b);
    void Confirm() {}
};

class ConfirmPopupCloser : public Component {
public:
    Ref<GameObject> ConfirmPopup;

    static void Reflect(TypeBuilder<ConfirmPopupCloser>& b);
    void ClosePopup();
};

}  // namespace tw
