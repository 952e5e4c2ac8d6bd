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

}  // namespace tw
