/*
 * Runs an engine on frame lengths the tests pass in and checks how they turn into fixed steps and
 * frame updates. A component on one object counts both callbacks and keeps the last delta each one
 * read, and the tests compare these with the engine's clock under plain running, time scaling and
 * a long stall.
 */
#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace tw {
namespace {

class StepCounter : public Component {
public:
    int fixed = 0;
    int frames = 0;
    float lastFixedDelta = 0;
    float lastFrameDelta = 0;
    void FixedUpdate() override {
        ++fixed;
        lastFixedDelta = time().deltaTime();
    }
    void Update() override {
        ++frames;
        lastFrameDelta = time().deltaTime();
    }
};

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry::Get().Register<StepCounter>("StepCounter");
        counter = engine.CreateGameObject("C")->AddComponent<StepCounter>();
        engine.time().SetFixedDeltaTime(0.02f);
    }
    Engine engine;
    StepCounter* counter = nullptr;
};

TEST_F(TimeTest, FixedStepsFollowTheAccumulator) {
    // 60 frames of 1/60 s is one second: exactly 50 steps of 0.02 s.
    engine.RunFrames(60, 1.0f / 60);
    EXPECT_EQ(counter->frames, 60);
    EXPECT_EQ(counter->fixed, 50);
    EXPECT_FLOAT_EQ(counter->lastFixedDelta, 0.02f);
    EXPECT_FLOAT_EQ(counter->lastFrameDelta, 1.0f / 60);
    EXPECT_NEAR(engine.time().time(), 1.0, 1e-5);
}

TEST_F(TimeTest, TimeScaleScalesFrameTimeAndThePhysicsClock) {
    engine.time().SetTimeScale(0.5f);
    engine.RunFrames(100, 0.02f);
    // 100 frames of 0.02 s at half speed make 1 s of scaled time, which holds 50 fixed steps.
    EXPECT_EQ(counter->fixed, 50);
    EXPECT_FLOAT_EQ(counter->lastFrameDelta, 0.01f);
    EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime(), 0.02f);
    EXPECT_NEAR(engine.time().unscaledTime(), 2.0, 1e-5);

    engine.time().SetTimeScale(0);
    int before = counter->fixed;
    engine.RunFrames(10, 0.02f);
    EXPECT_EQ(counter->fixed, before);
    // The value was 0.01 before the pause, so a zero shows that Update still ran.
    EXPECT_EQ(counter->lastFrameDelta, 0);
}

TEST_F(TimeTest, ALongStallIsCappedAndItsBacklogDropped) {
    // The 5 s frame is cut to 1 s, which holds 50 steps, but only 8 run. The next frame adds one,
    // giving 9; a kept backlog would have given 16.
    engine.time().SetMaxStepsPerFrame(8);
    engine.time().SetMaximumDeltaTime(1.0f);
    engine.Frame(5.0f);  // five seconds in one frame
    EXPECT_EQ(counter->fixed, 8);
    EXPECT_FLOAT_EQ(counter->lastFrameDelta, 1.0f);
    engine.Frame(0.02f);
    EXPECT_EQ(counter->fixed, 9);
}

}  // namespace
}  // namespace tw
