#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class BreakableCharacter;
class DistanceJoint2D;
class LineRenderer;
class SpringJoint2D;

// The player's only control: a touch shoots a rope up and forward to the ceiling, holding
// keeps it, lifting lets go. Until the first touch of a level it holds the character at the
// lobby length.
class RopeController : public Component {
public:
    Ref<BreakableCharacter> parent;
    bool controlByPlayer = false;
    bool ropeRise = false;
    float ropeRiseSpeed = 1;
    float ropeHitTime = 0.1f;
    Ref<GameObject> ropeStartPoint;
    float MinTouchTime = 0.2f;

    static void Reflect(TypeBuilder<RopeController>& b);
    void Start() override;
    void FixedUpdate() override;
    // Whether the rope holds on to the rock: a jump lasts from a release to the next catch.
    bool Hooked() const { return achorFixed; }

private:
    bool IsPointerOverUIObject(Vec2 touchPosition);
    bool IsPointerOverButton(Vec2 touchPosition);
    // Lying or leaning on the floor's rock, nearly still.
    bool RestsOnRock(Vec2 at);
    void Attach(float dt);
    void Release();
    void DrawRope();

    Ref<SpringJoint2D> springJoint;
    Ref<DistanceJoint2D> distanceJoint;
    bool achorFixed = false;
    float ropeHitTimeCounter = 0;
    float tounchStartTimer = 0;
    Ref<LineRenderer> line;
    Vec3 point1;
    Vec3 point2;
    Vec2 ropeShootAngle;
    bool lastTouchOverUI = false;
    bool touchHolded = false;
};

}  // namespace tw
