#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

class b2Body;

namespace tw {

class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };

// A simulated body. Its shapes are the colliders on its object and on child objects
// without a body of their own. Mass is set, not derived from area; the shapes only place
// the centre of mass and the rotational inertia. Angles are degrees, as on transforms.
class Rigidbody2D : public Component {
public:
    BodyType bodyType = BodyType::Dynamic;
    float mass = 1;
    float gravityScale = 1;
    float linearDrag = 0;
    float angularDrag = 0.05f;
    bool fixedRotation = false;
    // Continuous collision against moving bodies too, for fast parts that would tunnel.
    bool continuous = false;

    static void Reflect(TypeBuilder<Rigidbody2D>& b);

    Vec2 velocity();
    void SetVelocity(Vec2 v);
    // Degrees per second, counter-clockwise.
    float angularVelocity();
    void SetAngularVelocity(float degreesPerSecond);
    Vec2 GetPointVelocity(Vec2 worldPoint);
    Vec2 position();
    float rotation();
    void AddForce(Vec2 force);
    void AddImpulse(Vec2 impulse);
    void AddTorque(float torque);
    bool IsAwake();
    void WakeUp();
    // The mass in force now (the body's, once created).
    float GetMass();

    // Platform side only.
    b2Body* body();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    b2Body* body_ = nullptr;
    bool massDirty_ = true;
    Vec2 lastPosition_;
    float lastAngle_ = 0;
    uint64_t syncedVersion_ = ~0ull;
    // The body's pose the last write-back copied, and the transform's version right after.
    Vec2 pulledPosition_;
    float pulledAngle_ = 0;
    uint64_t pulledVersion_ = ~0ull;
    Vec2 driveVelocity_;
    float driveAngular_ = 0;
};

}  // namespace tw
