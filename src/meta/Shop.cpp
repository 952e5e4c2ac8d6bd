/*
 * Sells items at prices that depend on how many are already unlocked, not on which one is bought.
 * UpdateShopState loads the price list, picks the next price and refreshes every listed card.
 * BuyStuff checks the price and balance, the unlock animator calls back into FinishPurchase, and
 * that checks again, takes the coins, stores the unlock and refreshes the shop. ExecuteStuff then
 * uses an item, through its own screen or by toggling its product. Ownership lives in PlayerPrefs,
 * so each IsLocked call reads the stored state.
 */
#include "meta/Shop.h"

#include <algorithm>
#include <charconv>

#include "character/CameraControl.h"
#include "meta/ShopProduct.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"
#include "services/Vibrator.h"
#include "settings/GameConfiguration.h"
#include "settings/SceneRoot.h"

namespace tw {

namespace {

// Accepts one whole number with optional space around it and an optional sign: " +120 " gives 120
// and "-3" gives -3. Empty text, "5.5" and a number too large for 32 bits give no price.
std::optional<int32_t> ParsePrice(std::string_view piece) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    size_t first = piece.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return std::nullopt;
    piece = piece.substr(first, piece.find_last_not_of(kSpace) - first + 1);
    // from_chars takes a minus but not a plus.
    if (piece.front() == '+') {
        piece.remove_prefix(1);
        // Without this "+-5" would lose its plus and pass as -5.
        if (piece.empty() || piece.front() == '-') return std::nullopt;
    }
    int32_t value = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The end check refuses text left after the digits, which from_chars alone would accept: "12x"
    // stops at the x.
    if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

// Switches the image component, not its object, so the object and its children stay active.
void SetImage(Ref<Image>& image, bool on) {
    if (Image* i = image.get()) i->SetEnabled(on);
}

}  // namespace

// ---- ShopManager ------------------------------------------------------------------------

void ShopManager::Reflect(TypeBuilder<ShopManager>& b) {
    b.Field("configuration", &ShopManager::configuration)
        .Field("stuffToBuyList", &ShopManager::stuffToBuyList)
        .Field("BuyStuffLabel", &ShopManager::BuyStuffLabel)
        .Field("NextStuffButtonText", &ShopManager::NextStuffButtonText)
        .Field("LobbyScreen", &ShopManager::LobbyScreen)
        .Action("UpdateShopState", &ShopManager::UpdateShopState);
}

// The shop is brought up to date each time it is enabled, which also loads the prices that
// GetNextStuffPrice relies on.
void ShopManager::OnEnable() {
    UpdateShopState();
}

void ShopManager::Start() {
    UpdateShopState();
}

// A configuration set on the shop itself wins over the scene's.
const GameConfiguration& ShopManager::Configuration() const {
    if (const GameConfiguration* config = configuration.get()) return *config;
    return SceneRoot::Configuration();
}

// A bad piece keeps its place as an entry without a price, so later prices do not shift:
// "100,x,300" gives 100, none, 300, and bad gets position 1 with "x". Empty text gives a single
// entry without a price.
PriceList ShopManager::ParsePriceList(std::string_view text,
                                      const std::function<void(size_t, std::string_view)>& bad) {
    PriceList prices;
    for (size_t start = 0;;) {
        size_t comma = text.find(',', start);
        // After the last comma the length is npos minus start, far past the end; substr cuts it to
        // what is left.
        std::string_view piece = text.substr(start, comma - start);
        prices.push_back(ParsePrice(piece));
        if (!prices.back() && bad) bad(prices.size() - 1, piece);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return prices;
}

PriceList ShopManager::LoadStuffPriceList() {
    const std::string& text = Configuration().StuffToBuyPriceList();
    // The shop reloads its list often, so the same text is reported only once; a changed text is
    // reported again. It has to be worked out before the two fields below are overwritten.
    const bool report = !reported_ || text != reportedList_;
    reported_ = true;
    reportedList_ = text;
    return ParsePriceList(text, [report](size_t position, std::string_view piece) {
        if (!report) return;
        Debug::LogError("Shop: price " + std::to_string(position + 1) +
                        " of stuffToBuyPriceList, \"" + std::string(piece) +
                        "\", is not a whole number: nothing is for sale at that step.");
    });
}

// The number of unlocked items is the index of the next price. With prices 100, 200, 300 and two
// items unlocked the index is 2 and the price 300; with three unlocked there is none. Items
// unlocked by default count too. It reads stuffPriceList as last loaded by UpdateShopState.
std::optional<int32_t> ShopManager::GetNextStuffPrice() {
    nextPriceId = 0;
    for (const Ref<StuffToBuy>& item : stuffToBuyList)
        if (const StuffToBuy* s = item.get(); s && !s->IsLocked()) ++nextPriceId;
    // Past the end of the list (every price used, or more items than prices): no price.
    if (static_cast<size_t>(nextPriceId) >= stuffPriceList.size()) return std::nullopt;
    return stuffPriceList[static_cast<size_t>(nextPriceId)];
}

void ShopManager::UpdateShopState() {
    // Off first, then switched on again in the loop below if at least one listed item is still
    // locked.
    if (GameObject* label = BuyStuffLabel.get()) label->SetActive(false);
    stuffPriceList = LoadStuffPriceList();
    std::optional<int32_t> price = GetNextStuffPrice();
    if (Text* text = NextStuffButtonText.get()) {
        // A price of 0 or less leaves the text as it was.
        if (!price)
            text->text = kNoPriceText;
        else if (*price > 0)
            text->text = std::to_string(*price);
    }
    for (const Ref<StuffToBuy>& item : stuffToBuyList) {
        StuffToBuy* s = item.get();
        if (!s) continue;
        s->UpdateState();
        // Gives each card the lobby as the screen to return to, which ExecuteStuff uses.
        s->PreviousScreen = LobbyScreen;
        if (s->IsLocked())
            if (GameObject* label = BuyStuffLabel.get()) label->SetActive(true);
    }
}

// ---- StuffToBuy -------------------------------------------------------------------------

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

// Only reports a badly set up item. The other methods test these references themselves and carry
// on without them.
void StuffToBuy::Awake() {
    if (!LockedStateImage || !UnlockedStateImage)
        Debug::LogError("Shop: the item \"" + Name + "\" lacks its locked or unlocked image.");
    if (!shopManager) Debug::LogError("Shop: the item \"" + Name + "\" belongs to no shop.");
}

void StuffToBuy::OnEnable() {
    UpdateState();
}

// An item not locked by default is open whatever is stored. For the rest, a missing key reads as
// 0, which means locked, until UnlockStuff writes 1.
bool StuffToBuy::IsLocked() const {
    return isLockedByDefault && PlayerPrefs::GetInt(PrefKey(), 0) == 0;
}

// One empty result covers no shop, nothing for sale and too few coins: 99 coins against a price of
// 100 gives none, 100 coins gives 100.
std::optional<int32_t> StuffToBuy::AffordablePrice() const {
    ShopManager* shop = shopManager.get();
    std::optional<int32_t> price = shop ? shop->GetNextStuffPrice() : std::nullopt;
    if (price && PlayerProfile::Coins() < *price) return std::nullopt;
    return price;
}

// Takes no coins yet. It tells a missing price, which does nothing, from a low balance, which
// shows the hint, and that is why it does not use AffordablePrice.
void StuffToBuy::BuyStuff() {
    if (!IsLocked()) return;
    ShopManager* shop = shopManager.get();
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
    // Without an animator the purchase is completed straight away.
    SupriseUnlockAnimator* animator = SurpriseAnimator.get();
    if (!animator) {
        FinishPurchase();
        return;
    }
    Ref<StuffToBuy> self(this);
    // Must be set before StartAnimation, which runs the action inside the call. The Ref covers an
    // item that is gone by the time it is called.
    animator->ActionAfterAnimation = [self] {
        if (StuffToBuy* s = self.get()) s->FinishPurchase();
    };
    animator->StartAnimation();
}

void StuffToBuy::FinishPurchase() {
    // Checked again here: the animator may call back more than once, and a purchase must
    // never be made twice, without a price or beyond the balance.
    if (!IsLocked()) return;
    // With 250 coins and a price of 100 the balance becomes 150. The price is read again because
    // other purchases may have moved the shop to its next step.
    std::optional<int32_t> price = AffordablePrice();
    if (!price) return;
    // The price checked before this item unlocks; 0 or less charges nothing.
    PlayerProfile::SetCoins(PlayerProfile::Coins() - std::max(0, *price));
    UnlockStuff();
    if (ShopManager* shop = shopManager.get()) {
        PreviousScreen = shop->LobbyScreen;
        // The unlock raised the count of open items, so the button's price and the other cards
        // have to be worked out again.
        shop->UpdateShopState();
    }
}

void StuffToBuy::UnlockStuff() {
    PlayerPrefs::SetInt(PrefKey(), 1);
    UpdateState();
}

// Both images go off before the right one goes on, so the two are not left on together whatever
// state they were in. The selected mark needs an unlocked item whose product is applied.
void StuffToBuy::UpdateState() {
    const bool locked = IsLocked();
    SetImage(LockedStateImage, false);
    SetImage(UnlockedStateImage, false);
    SetImage(locked ? LockedStateImage : UnlockedStateImage, true);
    if (GameObject* mark = LockedMark.get()) mark->SetActive(locked);
    if (GameObject* mark = SelectedMark.get()) {
        const ShopProduct* product = StuffProduct.get();
        mark->SetActive(!locked && product && product->IsApplied());
    }
}

void StuffToBuy::ExecuteStuff() {
    ShopManager* shop = shopManager.get();
    // With a screen of its own, the item opens a copy under the shop, and the previous screen
    // returns only when that copy is closed. Without one, the product is toggled at once.
    if (StuffScreen) {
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
    // Runs after the toggle so that the selected marks on all cards follow the change. For listed
    // items it also sets PreviousScreen to the lobby, which the test below reads: with no lobby
    // set the shop stays open.
    if (shop) shop->UpdateShopState();
    // Chosen straight from its card: the shop gives way to the lobby it came from.
    if (!StuffScreen && shop && PreviousScreen) shop->gameObject().SetActive(false);
}

void StuffToBuy::ActivatePreviousScreen() {
    if (GameObject* screen = PreviousScreen.get()) screen->SetActive(true);
}

// ---- the unlock effect and the item screens ---------------------------------------------

void SupriseUnlockAnimator::Reflect(TypeBuilder<SupriseUnlockAnimator>& b) {
    b.Field("VFX", &SupriseUnlockAnimator::VFX);
}

// Effect, vibration and camera shake are started, not waited for: the action runs before this
// returns. Each part is skipped when it is not there, but the action still runs, so a purchase
// does not depend on the effects.
void SupriseUnlockAnimator::StartAnimation() {
    if (GameObject* vfx = VFX.get()) vfx->SetActive(true);
    Vibrator::MakeVibrationHard();
    if (CameraControl* camera = CameraControl::OnMainCamera(engine())) camera->Shake();
    // A copy: the action may set a new one while it runs.
    if (std::function<void()> action = ActionAfterAnimation) action();
}

void StuffExecutionScreen::Reflect(TypeBuilder<StuffExecutionScreen>& b) {
    b.Action("CloseScreen", &StuffExecutionScreen::CloseScreen);
}

// Runs the stored action before hiding, so the screen underneath is active again before this one
// goes. The copy keeps the action alive if it replaces itself while running.
void StuffExecutionScreen::CloseScreen() {
    if (std::function<void()> action = ToDoAfterExecution) action();
    gameObject().SetActive(false);
}

void ConfirmPopup::Reflect(TypeBuilder<ConfirmPopup>& b) {
    b.Field("Avatar", &ConfirmPopup::Avatar)
        .Field("ConfirmPrice", &ConfirmPopup::ConfirmPrice)
        .Action("Confirm", &ConfirmPopup::Confirm);
}

void ScreenSwitch::Reflect(TypeBuilder<ScreenSwitch>& b) {
    b.Field("From", &ScreenSwitch::From)
        .Field("To", &ScreenSwitch::To)
        .Action("Switch", &ScreenSwitch::Switch);
}

// From goes off before To comes on, so if both name the same object it ends up active.
void ScreenSwitch::Switch() {
    if (GameObject* from = From.get()) from->SetActive(false);
    if (GameObject* to = To.get()) to->SetActive(true);
}

void ConfirmPopupCloser::Reflect(TypeBuilder<ConfirmPopupCloser>& b) {
    b.Field("ConfirmPopup", &ConfirmPopupCloser::ConfirmPopup)
        .Action("ClosePopup", &ConfirmPopupCloser::ClosePopup);
}

// Hides the popup without destroying it, so the same object can be shown again.
void ConfirmPopupCloser::ClosePopup() {
    if (GameObject* popup = ConfirmPopup.get()) popup->SetActive(false);
}

}  // namespace tw
