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
    // One icon per coin up to this many: a reward of a million coins must not make a million
    // objects in one frame. The counters still count the whole amount.
    int MaxIcons = 30;

    static void Reflect(TypeBuilder<RewardCoinsSpawner>& b);
    void SpawnCoins(int Amount);
};

}  // namespace tw
