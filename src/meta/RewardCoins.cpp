/*
 * Spawns coin icons at random points around the spawner and flies each one to a target. SpawnCoins
 * places an icon and hands it FlyPoint; the icon's OnEnable sets its timers, Start records its
 * path, and FixedUpdate runs the delay, the hold, the flight and the removal.
 */
#include "meta/RewardCoins.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Template.h"
#include "platform/render/RectTransform.h"

namespace tw {

namespace {

// UI elements are measured by their screen point, other objects by their transform position.
// MoveTo makes the same choice, so a point read here can be written back there.
Vec3 PointOf(const GameObject& object) {
    if (auto* rect = object.GetComponent<RectTransform>()) {
        Vec2 p = rect->ScreenPoint();
        return {p.x, p.y, 0};
    }
    return object.transform().position();
}

void MoveTo(GameObject& object, Vec3 point) {
    if (auto* rect = object.GetComponent<RectTransform>())
        rect->MoveTo({point.x, point.y});
    else
        object.transform().SetPosition(point);
}

}  // namespace

void RewardCoinsSpawner::Reflect(TypeBuilder<RewardCoinsSpawner>& b) {
    b.Field("CoinsPrefab", &RewardCoinsSpawner::CoinsPrefab)
        .Field("SpawnRadius", &RewardCoinsSpawner::SpawnRadius)
        .Field("FlyPoint", &RewardCoinsSpawner::FlyPoint)
        .Field("ParentCanvas", &RewardCoinsSpawner::ParentCanvas)
        .Field("MaxIcons", &RewardCoinsSpawner::MaxIcons);
}

void RewardCoinsSpawner::SpawnCoins(int Amount) {
    if (Amount < 1 || !CoinsPrefab) return;
    // An Amount of 100 with MaxIcons 30 makes 30 icons; a negative MaxIcons counts as 0 and makes
    // none.
    const int icons = std::min(Amount, std::max(MaxIcons, 0));
    const Vec3 centre = PointOf(gameObject());
    for (int i = 0; i < icons; ++i) {
        Vec2 offset = Random::Global().InsideUnitCircle() * SpawnRadius;
        Vec3 at{centre.x + offset.x, centre.y + offset.y, 0};
        GameObject* icon = engine().Instantiate(*CoinsPrefab, at, 0, ParentCanvas.get());
        if (!icon) continue;
        MoveTo(*icon, at);
        // Before the icon's start step, which is the first to read it.
        if (auto* coin = icon->GetComponent<RewardCoin>())
            coin->FlyPoint = FlyPoint ? PointOf(*FlyPoint) : at;
    }
}

void RewardCoin::Reflect(TypeBuilder<RewardCoin>& b) {
    b.Field("FlyDelay", &RewardCoin::FlyDelay)
        .Field("FlyTime", &RewardCoin::FlyTime)
        .Field("FlyRandomDelta", &RewardCoin::FlyRandomDelta);
}

Vec3 RewardCoin::ParentPosition() const {
    Transform* parent = transform().parent();
    return parent ? PointOf(parent->gameObject()) : Vec3{};
}

Vec3 RewardCoin::Position() const {
    return PointOf(gameObject());
}

void RewardCoin::OnEnable() {
    delayTimer = FlyDelay;
    // The random extra lengthens the timer, not the flight: FixedUpdate turns it into a hold at
    // the start point. A negative delta counts as 0.
    flyTimer = FlyTime + Random::Global().Range(0.0f, std::max(FlyRandomDelta, 0.0f));
}

void RewardCoin::Start() {
    parentPosition = ParentPosition();
    // Both ends are kept relative to the parent, so the path moves along when the parent does.
    startPositionOffset = Position() - parentPosition;
    targetPositionOffset = FlyPoint - parentPosition;
    vibrated = false;
}

void RewardCoin::FixedUpdate() {
    const float dt = engine().time().fixedDeltaTime();
    if (delayTimer > 0) {
        delayTimer -= dt;
        return;
    }
    if (flyTimer > 0) {
        Vec3 p = ParentPosition();
        Vec3 from = p + startPositionOffset, to = p + targetPositionOffset;
        // With FlyTime 1 and flyTimer 1.5 the raw share is -0.5, clamped to 0, so the icon holds
        // until the timer falls below 1; at 0.25 it is 0.75 of the way. A FlyTime of 0 skips the
        // division and puts the icon on its target.
        float t = FlyTime > 0 ? std::clamp((FlyTime - flyTimer) / FlyTime, 0.0f, 1.0f) : 1.0f;
        MoveTo(gameObject(), from + (to - from) * t);
        flyTimer -= dt;
        return;
    }
    // The flag lets the removal be requested once, even if another step runs before the object is
    // gone.
    if (!vibrated) {
        vibrated = true;
        engine().Destroy(&gameObject());
    }
}

}  // namespace tw
