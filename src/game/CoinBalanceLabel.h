#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Shows the player's coin balance in the Text on the same object, kept up to date.
class CoinBalanceLabel : public Component {
public:
    static void Reflect(TypeBuilder<CoinBalanceLabel>&) {}
    void Update() override;

private:
    int shown_ = -1;
};

}  // namespace tw
