// Box2D's step and island timers are stubbed out by PhysicsWorld.cpp. This executable
// carries its own copies of the two clock calls, bound ahead of the C library's the same way
// the stubs are bound ahead of Box2D's, and counts what reaches them while the world steps.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <time.h>

#include <atomic>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Joint2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace {
std::atomic<int> clockReads{0};

template <class Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int gettimeofday(struct timeval* tv, void* tz) noexcept {
    static auto next = Next<int (*)(struct timeval*, void*)>("gettimeofday");
    ++clockReads;
    return next(tv, tz);
}

extern "C" int clock_gettime(clockid_t id, struct timespec* ts) noexcept {
    static auto next = Next<int (*)(clockid_t, struct timespec*)>("clock_gettime");
    ++clockReads;
    return next(id, ts);
}

namespace tw {
namespace {

TEST(Box2DTimerTest, APhysicsStepReadsNoClock) {
    // The counting works: a direct read goes through it.
    int before = clockReads;
    timeval tv;
    ::gettimeofday(&tv, nullptr);
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    ASSERT_EQ(clockReads - before, 2);

    // Islands, contacts, a joint and a fast body's time of impact: every timer Box2D has.
    RegisterPhysicsTypes();
    Engine engine;
    auto box = [&](Vec2 at, BodyType type, Vec2 size) {
        GameObject* o = engine.CreateGameObject("B");
        o->transform().SetPosition({at.x, at.y, 0});
        if (type != BodyType::Static) o->AddComponent<Rigidbody2D>()->bodyType = type;
        o->AddComponent<BoxCollider2D>()->size = size;
        return o;
    };
    box({0, -0.5f}, BodyType::Static, {30, 1});
    for (int i = 0; i < 6; ++i)
        box({-6.0f + 2.0f * static_cast<float>(i), 1}, BodyType::Dynamic, {0.5f, 0.5f});
    GameObject* arm = box({0, 4}, BodyType::Dynamic, {0.2f, 1});
    arm->AddComponent<HingeJoint2D>()->connectedBody =
        box({0, 5}, BodyType::Dynamic, {0.3f, 0.3f})->GetComponent<Rigidbody2D>();
    box({5, 3}, BodyType::Static, {0.1f, 4});
    GameObject* bullet = box({-10, 3}, BodyType::Dynamic, {0.1f, 0.1f});
    auto* fast = bullet->GetComponent<Rigidbody2D>();
    fast->continuous = true;
    fast->gravityScale = 0;

    const float step = engine.time().fixedDeltaTime();
    engine.RunFrames(2, step);
    fast->SetVelocity({300, 0});  // metres a step: through the wall, but for its impact time
    before = clockReads;
    engine.RunFrames(50, step);
    EXPECT_EQ(clockReads - before, 0);
    EXPECT_GT(bullet->transform().position().x, 0.0f);
    EXPECT_LT(bullet->transform().position().x, 5.0f);

    // The benchmarks' timing still reads the clock when asked to.
    PhysicsWorld::Of(engine).SetWorldStepTiming(true);
    engine.RunFrames(1, step);
    EXPECT_GT(PhysicsWorld::Of(engine).lastWorldStepSeconds(), 0.0);
}

}  // namespace
}  // namespace tw
