#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Creates the coin icons of a payout around itself, flying to FlyPoint. UI elements: their
// positions are the pivots' points on the design screen.
class RewardCoinsSpawner : public Component {
public:
    TemplateRef CoinsPrefab;
    float SpawnRadius = 0;
    Ref<GameObject> FlyPoint;
    Ref<GameObject> ParentCanvas;
    // One icon per coin up to this many, past every payout of ordinary play (a ladder prize of
    // 100, a doubled quest of a few hundred): an icon costs about 2 µs to make, so even this
    // many fit well inside a frame. Only a huge reward is cut short, as a million objects in
    // one frame would not be; the counters still count the whole amount.
    int MaxIcons = 500;

    static void Reflect(TypeBuilder<RewardCoinsSpawner>& b);
    void SpawnCoins(int Amount);
};

}  // namespace tw
