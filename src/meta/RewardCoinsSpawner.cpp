/*
 * Scatters coin icons around this object and gives each its destination. SpawnCoins creates them
 * under ParentCanvas, places them through RewardCoin's own position rule and sets FlyPoint; from
 * there each RewardCoin flies and removes itself.
 */
#include "meta/RewardCoinsSpawner.h"

#include <algorithm>

#include "meta/RewardCoin.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Template.h"

namespace tw {

void RewardCoinsSpawner::Reflect(TypeBuilder<RewardCoinsSpawner>& b) {
    b.Field("CoinsPrefab", &RewardCoinsSpawner::CoinsPrefab)
        .Field("SpawnRadius", &RewardCoinsSpawner::SpawnRadius)
        .Field("FlyPoint", &RewardCoinsSpawner::FlyPoint)
        .Field("ParentCanvas", &RewardCoinsSpawner::ParentCanvas)
        .Field("MaxIcons", &RewardCoinsSpawner::MaxIcons);
}

void RewardCoinsSpawner::SpawnCoins(int Amount) {
    if (Amount < 1 || !CoinsPrefab) return;
    // An amount of 800 with the default limit makes 500 icons. A negative MaxIcons counts as 0 and
    // makes none.
    const int icons = std::min(Amount, std::max(MaxIcons, 0));
    const Vec3 centre = RewardCoin::PointOf(gameObject());
    for (int i = 0; i < icons; ++i) {
        Vec2 offset = Random::Global().InsideUnitCircle() * SpawnRadius;
        Vec3 at{centre.x + offset.x, centre.y + offset.y, 0};
        GameObject* icon = engine().Instantiate(*CoinsPrefab, at, 0, ParentCanvas.get());
        if (!icon) continue;
        // For a UI icon this puts the pivot on the point in design-screen space, the same space
        // the centre was read in. RewardCoin::Start takes the flight's beginning from this place.
        RewardCoin::MoveTo(*icon, at);
        // Before the icon's start step, which is the first to read it.
        if (auto* coin = icon->GetComponent<RewardCoin>())
            coin->FlyPoint = FlyPoint ? RewardCoin::PointOf(*FlyPoint) : at;
    }
}

}  // namespace tw
