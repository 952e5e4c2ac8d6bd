/*
 * Moves one coin icon along a straight line in fixed steps. OnEnable sets the timers, Start
 * records where the flight begins and ends, and FixedUpdate runs the delay, then the flight, then
 * the removal. FlyPoint must be set before Start, which reads it once.
 */
#include "meta/RewardCoin.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/render/RectTransform.h"

namespace tw {

Vec3 RewardCoin::PointOf(const GameObject& object) {
    if (auto* rect = object.GetComponent<RectTransform>()) {
        Vec2 p = rect->ScreenPoint();
        return {p.x, p.y, 0};
    }
    return object.transform().position();
}

void RewardCoin::MoveTo(GameObject& object, Vec3 point) {
    if (auto* rect = object.GetComponent<RectTransform>())
        rect->MoveTo({point.x, point.y});
    else
        object.transform().SetPosition(point);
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
    // The random extra goes on top of FlyTime, and the flight turns it into a pause at the start.
    // A negative FlyRandomDelta counts as 0.
    flyTimer = FlyTime + Random::Global().Range(0.0f, std::max(FlyRandomDelta, 0.0f));
}

void RewardCoin::Start() {
    parentPosition = ParentPosition();
    // Both ends are kept relative to the parent, so the whole path follows a parent that moves
    // during the flight.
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
        // Above FlyTime the fraction is negative and clamps to 0, which holds the icon still. With
        // FlyTime 1 and flyTimer 1.5 it waits half a second; at 0.25 it is at 0.75 of the way. A
        // FlyTime of 0 would divide by zero, so it goes straight to the end.
        float t = FlyTime > 0 ? std::clamp((FlyTime - flyTimer) / FlyTime, 0.0f, 1.0f) : 1.0f;
        MoveTo(gameObject(), from + (to - from) * t);
        flyTimer -= dt;
        return;
    }
    if (!vibrated) {
        vibrated = true;
        engine().Destroy(&gameObject());
    }
}

}  // namespace tw
