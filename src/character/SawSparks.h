#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Camera;
class PhysicsWorld;
class RollingSaw;
class SpriteRenderer;

// Sparks thrown off a saw's teeth where they grind the rock, and a burst where a body
// meets the blade. A spark is a streak drawn by a sprite of the saw's own, made the first
// time one flies (no objects: a level holds dozens of saws): it flies along the turning
// rim, falls a little and fades. Only a saw in view throws any, and a smashed one none.
class SawSparks : public Component {
public:
    int Count = 6;
    Color color{1, 0.94f, 0.66f, 1};
    float Length = 0.26f;
    float Width = 0.06f;
    int SortingOrder = 14;
    // Solid rock this near the centre is ground by the teeth...
    float Reach = 1;
    // ...which throw their sparks from this far out.
    float Rim = 0.68f;
    // Seconds between two sparks at one grinding point.
    float Period = 0.06f;
    float Life = 0.25f;
    int BurstCount = 4;

    static void Reflect(TypeBuilder<SawSparks>& b);
    void Start() override;
    void LateUpdate() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

    // The streaks, once made; a streak at rest is fully transparent.
    const std::vector<SpriteRenderer*>& streaks() const { return streaks_; }

private:
    struct Spark {
        Vec2 position, velocity;
        float age = 0;
        bool live = false;
    };
    void FindGrinding();
    bool InView();
    void Throw(Vec2 at, Vec2 awayFromBlade);
    void Draw(size_t i);
    void HideAll();
    float Random01();

    Ref<RollingSaw> saw_;
    PhysicsWorld* physics_ = nullptr;
    // The main camera as of the hierarchy version beside it.
    const Camera* camera_ = nullptr;
    uint64_t cameraAt_ = ~uint64_t{0};
    std::vector<Spark> sparks_;
    std::vector<SpriteRenderer*> streaks_;
    // Where the teeth grind, from the centre (a moving saw looks again as it goes), and the
    // direction from each back to the centre.
    std::vector<Vec2> grind_, grindNormal_;
    size_t nextGrind_ = 0, nextSpark_ = 0;
    float emitTimer_ = 0, lookTimer_ = 0;
    unsigned rockMask_ = 0;
    bool anyLive_ = false;
    bool looked_ = false;  // at the rock around it, once in view
    float cos_ = 1, sin_ = 0, invScale_ = 1;
    uint32_t seed_ = 0x9e3779b9u;
};

}  // namespace tw
