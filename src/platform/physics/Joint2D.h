#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

class b2Body;
class b2Joint;
struct b2DistanceJointDef;

namespace tw {

class PhysicsWorld;
class Rigidbody2D;

// A joint from the Rigidbody2D on its own object to `connectedBody`, or to a fixed world
// point when there is none. `anchor` is in the own body's local space; `connectedAnchor` in
// the connected body's, or in world space without one. Disabling the component removes the
// joint from the world; enabling it puts it back.
class Joint2D : public Component {
public:
    Ref<Rigidbody2D> connectedBody;
    Vec2 anchor;
    Vec2 connectedAnchor;
    // When set, connectedAnchor is taken from where `anchor` is at the joint's first creation.
    bool autoConfigureConnectedAnchor = true;
    bool enableCollision = false;

    void SetConnectedAnchor(Vec2 a);
    // The connected anchor in world space.
    Vec2 ConnectedAnchorWorld();
    Vec2 AnchorWorld();
    bool active() const { return joint_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    b2Joint* joint() const { return joint_; }

protected:
    template <class T>
    static void ReflectJoint(TypeBuilder<T>& b) {
        b.Field("connectedBody", &Joint2D::connectedBody)
            .Field("anchor", &Joint2D::anchor)
            .Field("connectedAnchor", &Joint2D::connectedAnchor)
            .Field("autoConfigureConnectedAnchor", &Joint2D::autoConfigureConnectedAnchor)
            .Field("enableCollision", &Joint2D::enableCollision);
    }

    // Creates the Box2D joint between `own` and `other` (the connected body, or the static
    // anchor body placed at the world anchor). Called by the world when it is due.
    virtual b2Joint* Create(PhysicsWorld& world, b2Body* own, b2Body* other) = 0;
    // Before every step while the joint exists.
    virtual void PreStep(PhysicsWorld&) {}
    PhysicsWorld* World();
    // The anchors, bodies and rest length shared by the spring and the distance joint; with
    // `autoConfigure` the length is the anchors' separation, written back to `distance`.
    b2DistanceJointDef DistanceDef(b2Body* own, b2Body* other, bool autoConfigure,
                                   float& distance) const;

    b2Joint* joint_ = nullptr;
    b2Body* anchorBody_ = nullptr;  // the static body at a world anchor

private:
    friend class PhysicsWorld;
    bool anchorsConfigured_ = false;
};

// A hinge: the own body turns about the anchor relative to the connected one. The joint
// angle is the own body's rotation relative to the connected body since creation, in
// degrees; with limits it stays within [lowerAngle, upperAngle] (which must include 0).
class HingeJoint2D : public Joint2D {
public:
    bool useLimits = false;
    float lowerAngle = 0;
    float upperAngle = 0;

    static void Reflect(TypeBuilder<HingeJoint2D>& b);
    float jointAngle();

protected:
    b2Joint* Create(PhysicsWorld& world, b2Body* own, b2Body* other) override;
};

// A spring between the anchors: rest length `distance`, `frequency` in Hz and a damping
// ratio. A frequency of 0 or less makes a rigid rod. With autoConfigureDistance the rest
// length follows the anchors' current separation at every step.
class SpringJoint2D : public Joint2D {
public:
    bool autoConfigureDistance = true;
    float distance = 0.005f;
    float frequency = 1;
    float dampingRatio = 0;
    // Tune the stiffness from the mass of every body joined to this one, not just its own:
    // a spring on a light hand holding a heavy ragdoll is otherwise far too soft.
    bool useAssemblyMass = false;

    static void Reflect(TypeBuilder<SpringJoint2D>& b);
    void SetDistance(float d);
    void SetAutoConfigureDistance(bool on) { autoConfigureDistance = on; }

protected:
    b2Joint* Create(PhysicsWorld& world, b2Body* own, b2Body* other) override;
    void PreStep(PhysicsWorld& world) override;

private:
    void Apply();
};

// Keeps the anchors `distance` apart; with maxDistanceOnly they may come closer (a rope).
class DistanceJoint2D : public Joint2D {
public:
    bool autoConfigureDistance = true;
    float distance = 1;
    bool maxDistanceOnly = false;

    static void Reflect(TypeBuilder<DistanceJoint2D>& b);
    void SetDistance(float d);

protected:
    b2Joint* Create(PhysicsWorld& world, b2Body* own, b2Body* other) override;
};

}  // namespace tw
