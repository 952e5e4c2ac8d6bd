#include "character/RopeController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "character/BreakableCharacter.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/Joint2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Button.h"
#include "platform/render/Renderers.h"
#include "platform/render/UiSystem.h"
#include "profile/PlayerProfile.h"
#include "services/PlayerSettings.h"
#include "services/Sounds.h"

namespace tw {

namespace {

// How long the character hangs before the level starts.
constexpr float kLobbyLength = 3.3f;
// Behind the character and the level's props.
constexpr float kRopeZ = -5;
constexpr float kRopeWidth = 0.03f;
// The last level that forces a short tap to hold long enough to be felt.
constexpr int kLastTutorialLevel = 2;
// A body lying on the floor takes up the reel by sliding along it rather than rising, so a
// rope shot from there catches this much shorter than the way to its anchor: the first pull
// lifts it off the rock.
constexpr float kGroundYank = 2.5f;
// Resting on rock: this slow, with the floor's rock this close below or beside it.
constexpr float kRestingSpeed = 2.0f;
constexpr float kRockReach = 0.8f;
// A shot that meets no rock within its reach flies on this much further: from the floor a
// high vault is out of the usual reach.
constexpr float kLongShot = 2.0f;

}  // namespace

void RopeController::Reflect(TypeBuilder<RopeController>& b) {
    b.Field("parent", &RopeController::parent)
        .Field("controlByPlayer", &RopeController::controlByPlayer)
        .Field("ropeRise", &RopeController::ropeRise)
        .Field("ropeRiseSpeed", &RopeController::ropeRiseSpeed)
        .Field("ropeHitTime", &RopeController::ropeHitTime)
        .Field("ropeStartPoint", &RopeController::ropeStartPoint)
        .Field("MinTouchTime", &RopeController::MinTouchTime);
}

void RopeController::Start() {
    springJoint = GetComponent<SpringJoint2D>();
    distanceJoint = GetComponent<DistanceJoint2D>();
    line = GetComponent<LineRenderer>();
    if (!springJoint || !line)
        Debug::LogError(gameObject().name() + " has a rope without its spring joint or line.");
    if (line) {
        line->SetPositionCount(0);
        line->startWidth = kRopeWidth;
        line->endWidth = kRopeWidth;
        line->color = Color::White();
    }
    ropeShootAngle = Vec2(5, 10);
    if (line) line->useWorldSpace = true;
}

void RopeController::FixedUpdate() {
    if (!springJoint || !line) return;  // a template without its rope parts
    const float dt = time().deltaTime();

    std::vector<Touch> touches = InputHelper::GetTouches(engine());
    if (touches.empty()) {
        touchHolded = false;
    } else if (!touchHolded) {
        lastTouchOverUI = IsPointerOverUIObject(touches.front().position);
        // A tap on a button (the pause button, in play) is the button's, not a short swing.
        if (PlayerProfile::CurrentLevel() <= kLastTutorialLevel &&
            !IsPointerOverButton(touches.front().position))
            tounchStartTimer = MinTouchTime;
        touchHolded = true;
    }

    // The touch that starts the level is a deliberate hold, not a tap to pad out.
    if (!touches.empty() && !lastTouchOverUI && !controlByPlayer) {
        tounchStartTimer = 0;
        controlByPlayer = true;
    }

    tounchStartTimer -= dt;

    const bool attached =
        tounchStartTimer > 0 || (!touches.empty() && !lastTouchOverUI) || !controlByPlayer;
    if (attached)
        Attach(dt);
    else
        Release();
    if (auto* body = GetComponent<Rigidbody2D>()) Sounds::Swing(body->velocity().Length());

    if (parent && parent->IsDead) {
        Release();
        SetEnabled(false);
    }
}

void RopeController::Attach(float dt) {
    springJoint->SetEnabled(true);
    ropeHitTimeCounter += dt;

    if (!achorFixed) {
        if (controlByPlayer) Sounds::RopeShot();
        const Vec3 p = transform().position();
        const float r = Random::Global().Range(1.0f, 1.2f);
        const Vec2 from{p.x, p.y};
        const Vec2 to{p.x + r * ropeShootAngle.x, p.y + ropeShootAngle.y};
        RaycastHit2D hit = Physics2D::Linecast(engine(), from, to);
        if (!hit) hit = Physics2D::Linecast(engine(), from, from + (to - from) * kLongShot);
        if (hit) {
            if (ropeRise && RestsOnRock(from)) {
                springJoint->SetAutoConfigureDistance(false);
                springJoint->SetDistance(std::max(
                    0.0f, Vec2::Distance(springJoint->AnchorWorld(), hit.point) - kGroundYank));
            } else if (ropeRise) {
                // Starts at the current separation; the next step takes over the length.
                springJoint->SetAutoConfigureDistance(true);
            } else {
                springJoint->SetAutoConfigureDistance(false);
                springJoint->SetDistance(0);
            }
            springJoint->SetConnectedAnchor(hit.point);
        }
        // A miss keeps the old anchor rather than retrying every step while held.
        achorFixed = true;
    } else if (ropeRise && controlByPlayer) {
        springJoint->SetAutoConfigureDistance(false);
        springJoint->SetDistance(springJoint->distance - ropeRiseSpeed * dt);
    } else if (!controlByPlayer) {
        springJoint->SetAutoConfigureDistance(false);
        springJoint->SetDistance(kLobbyLength);
    }

    DrawRope();
}

void RopeController::Release() {
    if (achorFixed && !(parent && parent->IsDead)) {
        Sounds::RopeRelease();  // death is heard instead
        // Held and let go: the lobby stops explaining how to swing.
        if (controlByPlayer) PlayerSettings::SetFirstSwingMade();
    }
    springJoint->SetEnabled(false);
    ropeHitTimeCounter = 0;
    achorFixed = false;
    line->SetPositionCount(0);
}

void RopeController::DrawRope() {
    line->SetPositionCount(2);
    // Without a hand point the rope leaves from the body itself.
    const Vec3 start =
        ropeStartPoint ? ropeStartPoint->transform().position() : transform().position();
    point1 = start + Vec3(0, 0, kRopeZ);
    const Vec2 anchor = springJoint->connectedAnchor;
    point2 = Vec3(anchor.x, anchor.y, kRopeZ);
    if (ropeHitTimeCounter < ropeHitTime) {
        // The rope visibly shoots out instead of appearing at full length.
        const Vec3 d = point2 - point1;
        const float fraction = std::clamp(ropeHitTimeCounter / ropeHitTime, 0.0f, 1.0f);
        point2 = point1 + d.Normalized() * std::lerp(0.0f, d.Length(), fraction);
    }
    line->SetPosition(0, point1);
    line->SetPosition(1, point2);
}

bool RopeController::RestsOnRock(Vec2 at) {
    auto* body = GetComponent<Rigidbody2D>();
    if (!body || body->velocity().Length() >= kRestingSpeed) return false;
    // The floor's rock is on the default layer.
    const unsigned floorMask = 1u << Layers::NameToLayer("Default");
    const Vec2 around[] = {{0, -1}, {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}, {1, 0}, {-1, 0}};
    for (Vec2 d : around)
        if (Physics2D::Linecast(engine(), at, at + d * kRockReach, floorMask)) return true;
    return false;
}

bool RopeController::IsPointerOverUIObject(Vec2 touchPosition) {
    return !UiSystem::Of(engine()).RaycastAll(touchPosition).empty();
}

bool RopeController::IsPointerOverButton(Vec2 touchPosition) {
    for (GameObject* o : UiSystem::Of(engine()).RaycastAll(touchPosition))
        if (o->GetComponent<Button>()) return true;
    return false;
}

}  // namespace tw
