#include "game/CoinBalanceLabel.h"

#include <string>

#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"

namespace tw {

void CoinBalanceLabel::Update() {
    int coins = PlayerProfile::Coins();
    if (coins == shown_) return;  // the label re-renders its text only when it changes
    shown_ = coins;
    if (auto* label = GetComponent<Text>()) label->text = std::to_string(coins);
}

}  // namespace tw
