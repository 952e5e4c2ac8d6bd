#pragma once

#include <map>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsSettings.h"

class b2Body;
class b2World;

namespace tw {

class Collider2D;
class Joint2D;
class Rigidbody2D;

// The Box2D world of one engine. Bodies, shapes and joints are made lazily (before a step,
// a query, or a read of a body) so that a cloned tree is complete before anything is built.
// Contact begins are buffered during the step and delivered after it, so callbacks may
// change the world freely.
class PhysicsWorld final : public EngineService {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    static PhysicsWorld& Of(Engine& engine);

    const PhysicsSettings& settings() const { return settings_; }
    PhysicsSettings& settings() { return settings_; }
    b2World& world() { return *world_; }
    // Wall time of Box2D's own Step in the last physics step, and in all of them since
    // timing went on (the bot's summary, benchmarks; a step reads no clock otherwise).
    void SetWorldStepTiming(bool on) { timeWorldStep_ = on; }
    double lastWorldStepSeconds() const { return lastWorldStep_; }
    double worldStepSeconds() const { return worldStepTotal_; }

    // The first shape on the segment from a to b whose layer is in `layerMask` (the settings'
    // raycast layers when none is given). Triggers count only when the settings say so; a
    // shape that contains `a` is not reported.
    RaycastHit2D Linecast(Vec2 a, Vec2 b) { return Linecast(a, b, settings_.raycastMask); }
    RaycastHit2D Linecast(Vec2 a, Vec2 b, unsigned layerMask);
    // The same against what is built, never building: for what only looks (effects), so how
    // many rays a picture casts, which may depend on the window, cannot move the game.
    RaycastHit2D LinecastBuilt(Vec2 a, Vec2 b, unsigned layerMask);
    // For each end, whether LinecastBuilt(a, end, layerMask) would hit anything: one box
    // query for the whole fan, then a ray test against each shape it found, where separate
    // casts would each walk the tree. `hits` has one entry per end.
    void LinecastFanBuilt(Vec2 a, std::span<const Vec2> ends, unsigned layerMask,
                          std::span<bool> hits);
    // Linecast along each chord of the path points[0], points[1], ... in turn until one hits:
    // that hit, and in `chord` the index of the chord's end. The answer is the separate
    // casts', but a chord no shape of the mask comes near (one box query for the whole
    // path finds the shapes) is passed without a cast.
    RaycastHit2D LinecastPath(std::span<const Vec2> points, unsigned layerMask, size_t& chord);
    // True while shapes, bodies or joints wait to be built.
    bool pending() const {
        return !pendingBodies_.empty() || !pendingShapes_.empty() || !pendingJoints_.empty();
    }

    // Builds whatever is pending now.
    void Sync();
    void FixedStep(Engine& engine, float dt) override;
    void SceneUnloading(Engine& engine) override;

    // Bookkeeping for the components.
    void Want(Rigidbody2D* body);
    void Want(Collider2D* collider);
    void Want(Joint2D* joint);
    void DropBody(Rigidbody2D& body);
    void DropShapes(Collider2D& collider);
    void DropJoint(Joint2D& joint);
    // Every shape (re)attaches to the right body: after a body appears or goes away.
    void ReattachShapesOf(GameObject& object);
    b2Body* CreateStaticBody(Vec2 position, float angleDegrees, void* owner);
    void DestroyB2Body(b2Body* body);
    // Sum of the masses of the dynamic bodies joined to `body` by joints.
    float AssemblyMass(b2Body* body) const;

    struct Listener;

private:
    void BuildBody(Rigidbody2D& rb);
    void BuildShapes(Collider2D& c);
    void BuildJoint(Joint2D& j);
    void ApplyMass(Rigidbody2D& rb);
    static Rigidbody2D* NearestBody(Collider2D& c);
    void ApplySettings(Rigidbody2D& rb);
    void PushTransforms(float dt);
    void PullTransforms();
    void Deliver(Engine& engine);

    PhysicsSettings settings_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::vector<Ref<Rigidbody2D>> bodies_;  // every live body component
    std::vector<Ref<Collider2D>> colliders_;
    std::vector<Ref<Rigidbody2D>> pendingBodies_;
    std::vector<Ref<Collider2D>> pendingShapes_;
    std::vector<Ref<Joint2D>> pendingJoints_;
    std::vector<Ref<Joint2D>> joints_;
    // A body, shape or joint made or removed, or a body's type or mass set: what
    // AssemblyMass adds up may have changed.
    void MassesChanged() { ++massVersion_; }

    bool syncing_ = false;
    uint64_t massVersion_ = 1;
    // AssemblyMass's last answer, for the mass version beside it.
    mutable b2Body* assemblyOf_ = nullptr;
    mutable uint64_t assemblyAt_ = 0;
    mutable float assemblyMass_ = 0;
    bool timeWorldStep_ = false;
    double lastWorldStep_ = 0;
    double worldStepTotal_ = 0;
};

// Line casts from game code: the world of the component's engine.
class Physics2D {
public:
    static RaycastHit2D Linecast(Engine& engine, Vec2 a, Vec2 b) {
        return PhysicsWorld::Of(engine).Linecast(a, b);
    }
    static RaycastHit2D Linecast(Engine& engine, Vec2 a, Vec2 b, unsigned layerMask) {
        return PhysicsWorld::Of(engine).Linecast(a, b, layerMask);
    }
};

void RegisterPhysicsTypes();

}  // namespace tw
