/*
 * Turns a comma-separated setting into a ladder of prices and keeps the price button, the
 * call-to-action and the items in step with it. UpdateShopState is the one refresh path: it stores
 * the parsed list in stuffPriceList, lets GetNextStuffPrice choose an entry by counting unlocked
 * items, then has the items redraw themselves. The list must be loaded before a price is asked
 * for, because GetNextStuffPrice reads the stored copy and never parses. Items ask for the same
 * price when they are bought.
 */
#include "meta/ShopManager.h"

#include <charconv>

#include "meta/StuffToBuy.h"
#include "platform/engine/Debug.h"
#include "platform/render/Text.h"
#include "settings/GameConfiguration.h"
#include "settings/SceneRoot.h"

namespace tw {

namespace {

// Trims, then demands that the whole piece is one number: " +50 " gives 50, while "", "12a" and
// "1.5" give no value.
std::optional<int32_t> ParsePrice(std::string_view piece) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    size_t first = piece.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return std::nullopt;
    piece = piece.substr(first, piece.find_last_not_of(kSpace) - first + 1);
    // from_chars takes a minus but not a plus.
    if (piece.front() == '+') {
        piece.remove_prefix(1);
        // Without this check "+-5" would lose its plus and be read as -5.
        if (piece.empty() || piece.front() == '-') return std::nullopt;
    }
    int32_t value = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // Both tests are needed: "12a" converts without an error but stops at the "a", while
    // 3000000000 is consumed in full and reported as out of range.
    if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

}  // namespace

// stuffPriceList and nextPriceId are not bound, since a refresh works them out again.
void ShopManager::Reflect(TypeBuilder<ShopManager>& b) {
    b.Field("configuration", &ShopManager::configuration)
        .Field("stuffToBuyList", &ShopManager::stuffToBuyList)
        .Field("BuyStuffLabel", &ShopManager::BuyStuffLabel)
        .Field("NextStuffButtonText", &ShopManager::NextStuffButtonText)
        .Field("LobbyScreen", &ShopManager::LobbyScreen)
        .Action("UpdateShopState", &ShopManager::UpdateShopState);
}

void ShopManager::OnEnable() {
    UpdateShopState();
}

void ShopManager::Start() {
    UpdateShopState();
}

// A configuration set on the component wins over the scene's.
const GameConfiguration& ShopManager::Configuration() const {
    if (const GameConfiguration* config = configuration.get()) return *config;
    return SceneRoot::Configuration();
}

PriceList ShopManager::ParsePriceList(std::string_view text,
                                      const std::function<void(size_t, std::string_view)>& bad) {
    PriceList prices;
    for (size_t start = 0;;) {
        // At the last piece comma is npos, so the count passed to substr is huge and gets cut at
        // the end of the text. A trailing comma leaves start equal to the size, which substr
        // accepts as an empty piece: "10,,30" gives 10, no value, 30, and an empty text gives a
        // single entry with no value.
        size_t comma = text.find(',', start);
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
    // Compared before reportedList_ is overwritten below, so an edited list is reported afresh
    // while an unchanged one stays quiet.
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

std::optional<int32_t> ShopManager::GetNextStuffPrice() {
    // Counted anew from the items' lock state, so no purchase counter has to be kept. Items free
    // from the start count too: with one such item and "10,20,30", the first purchase costs 20.
    // Empty references are skipped.
    nextPriceId = 0;
    for (const Ref<StuffToBuy>& item : stuffToBuyList)
        if (const StuffToBuy* s = item.get(); s && !s->IsLocked()) ++nextPriceId;
    // Past the end of the list (every price used, or more items than prices): no price.
    if (static_cast<size_t>(nextPriceId) >= stuffPriceList.size()) return std::nullopt;
    return stuffPriceList[static_cast<size_t>(nextPriceId)];
}

// Everything is derived from the setting and the lock states, so repeated calls do not move the
// price on.
void ShopManager::UpdateShopState() {
    // Hidden first, and shown again below by the first locked item found; with no items it stays
    // hidden.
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
        s->PreviousScreen = LobbyScreen;
        if (s->IsLocked())
            if (GameObject* label = BuyStuffLabel.get()) label->SetActive(true);
    }
}

}  // namespace tw
