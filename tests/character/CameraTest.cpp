/*
 * Steps a small scene frame by frame and checks where the camera ends up. CameraControl follows
 * the torso sideways, eases between a lobby framing and an offset framing according to the rope's
 * controlByPlayer flag, and adds a shake on top. CameraFollower objects in turn keep their
 * distance to the camera. Expected positions follow from the fixed frame time and the start
 * positions set in Build.
 */
#include <gtest/gtest.h>

#include "character/BreakableCharacter.h"
#include "character/CameraControl.h"
#include "character/CameraFollower.h"
#include "character/RopeController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"

namespace tw {
namespace {

// The gap closes by speed times this each frame, so a speed of 50 covers it exactly: 50 * 0.02 =
// 1.
constexpr float kDt = 0.02f;

// A main camera at (0, 5, -10) following a torso at (2, 3, 0): the offset is (-2, 2, -10).
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        auto& r = TypeRegistry::Get();
        r.Register<CameraControl>("CameraControl");
        r.Register<CameraFollower>("CameraFollower");
        r.Register<BreakableCharacter>("BreakableCharacter");
        r.Register<RopeController>("RopeController");
        // A fixed seed makes the random draws the same in every run.
        Random::Global().Seed(11);
        Build();
    }
    // Separate from SetUp so that a test can put up a fresh scene in the same engine; the pointers
    // then refer to the new objects.
    void Build() {
        GameObject* body = engine.CreateGameObject("Character");
        character = body->AddComponent<BreakableCharacter>();
        // Only its flag is read here: kept disabled so it never starts shooting ropes.
        rope = body->AddComponent<RopeController>();
        rope->SetEnabled(false);
        character->Rope = rope;
        torso = engine.CreateGameObject("Torso", body);
        torso->transform().SetPosition({2, 3, 0});
        character->objectToCameraFollow = torso;

        GameObject* cam = engine.CreateGameObject("Camera");
        cam->transform().SetPosition({0, 5, -10});
        cam->AddComponent<Camera>();
        camera = cam->AddComponent<CameraControl>();
        camera->objectToFollow = character;
        // Added to the framing while the player is in control: x goes from 0 to 1 and y from 0 to
        // 4.
        camera->CameraOffset = {1, 4, 0};
    }
    Vec3 CameraAt() const { return camera->transform().position(); }

    Engine engine;
    BreakableCharacter* character = nullptr;
    RopeController* rope = nullptr;
    GameObject* torso = nullptr;
    CameraControl* camera = nullptr;
};

TEST_F(CameraTest, FramingEasesTowardTheOffsetAndJumpsWhenTheRateCoversTheFrame) {
    struct Case {
        float speed;
        std::vector<float> heights;  // camera y after each frame with control, then without
    };
    // At 25 a frame covers 25 * 0.02 = 0.5 of the gap: up from 0 to 2 and 3, then back down to 1.5
    // and 0.75. At 200 the product is 4 and has to be capped at 1.
    const Case cases[] = {
        {25, {2, 3, 1.5f, 0.75f}},  // half the gap a frame
        {50, {4, 4, 0, 0}},         // the whole gap
        {200, {4, 4, 0, 0}},        // more than the gap: no overshoot
    };
    for (const Case& c : cases) {
        // Each speed starts from a new scene, as the easing of the last case would otherwise carry
        // over.
        engine.Destroy(&character->gameObject());
        engine.Destroy(&camera->gameObject());
        Build();
        camera->OffSetChangeSpeed = c.speed;
        engine.Frame(kDt);  // start: lobby framing
        EXPECT_EQ(CameraAt(), (Vec3{0, 0, -10})) << c.speed;
        rope->controlByPlayer = true;
        for (size_t i = 0; i < c.heights.size(); ++i) {
            if (i == 2) rope->controlByPlayer = false;
            engine.Frame(kDt);
            // Both axes ease by the same fraction, so the height gives the expected x: at a height
            // of 3, x is 0.75.
            float f = c.heights[i] / 4;
            EXPECT_NEAR(CameraAt().x, 0 + f * 1, 1e-5) << c.speed << " frame " << i;
            EXPECT_NEAR(CameraAt().y, c.heights[i], 1e-5) << c.speed << " frame " << i;
        }
    }
}

TEST_F(CameraTest, TheCameraFollowsSidewaysOnlyAndIgnoresTheCharactersHeight) {
    engine.Frame(kDt);
    // 10 to the right and 43 down: the camera's x follows to 12 - 2 = 10 while its y stays 0.
    torso->transform().SetPosition({12, -40, 0});
    engine.Frame(kDt);
    EXPECT_EQ(CameraAt(), (Vec3{10, 0, -10}));

    // The rope may be missing (a character without one): lobby framing.
    character->Rope = nullptr;
    // Fast enough to finish any change of framing in one frame, so an unchanged position means
    // that no offset was applied.
    camera->OffSetChangeSpeed = 1000;
    engine.Frame(kDt);
    EXPECT_EQ(CameraAt(), (Vec3{10, 0, -10}));
}

// Frames in which the camera sits off its framing position.
int ShakenFrames(Engine& engine, CameraControl& camera, Vec3 rest, float maxRadius) {
    int n = 0;
    // 40 frames are 0.8 s, longer than any shake here, so the count covers the whole shake.
    for (int i = 0; i < 40; ++i) {
        engine.Frame(kDt);
        Vec3 d = camera.transform().position() - rest;
        EXPECT_LE(d.Length(), maxRadius + 1e-6f);  // never adds up over frames
        n += d.Length() > 0;
    }
    return n;
}

TEST_F(CameraTest, AShakeRunsForItsTimeAndARepeatRestartsItWithoutAddingUp) {
    // The first frame brings the camera to its framing; only then is its position a valid rest
    // point.
    engine.Frame(kDt);
    const Vec3 rest = CameraAt();
    camera->Shake();
    EXPECT_EQ(camera->shakeDuration, 0.08f);
    const int fresh = ShakenFrames(engine, *camera, rest, camera->shakeAmount);
    EXPECT_EQ(fresh, 4);  // 0.08 s of 0.02 s frames
    EXPECT_EQ(camera->shakeDuration, 0);

    camera->Shake();
    // Uses up half of the shake. The repeat has to set the time back to 0.08, not add to the 0.04
    // that is left.
    engine.RunFrames(2, kDt);
    camera->Shake();
    EXPECT_EQ(camera->shakeDuration, 0.08f);
    EXPECT_EQ(ShakenFrames(engine, *camera, rest, camera->shakeAmount), fresh);
}

TEST_F(CameraTest, SlowMotionSlowsTheShakeAndTheEasing) {
    camera->OffSetChangeSpeed = 50;  // the whole gap in one frame at full speed
    engine.Frame(kDt);
    // A frame now lasts 0.02 * 0.25 = 0.005 s of game time, so a speed of 50 covers a quarter of
    // the gap.
    engine.time().SetTimeScale(0.25f);
    rope->controlByPlayer = true;
    engine.Frame(kDt);
    EXPECT_NEAR(CameraAt().y, 4 * 0.25f, 1e-5);

    // 1000 * 0.005 = 5 covers the gap even in slow motion. The easing must be over before rest is
    // taken, or it would count as shaking.
    camera->OffSetChangeSpeed = 1000;
    engine.Frame(kDt);
    const Vec3 rest = CameraAt();
    camera->Shake();
    EXPECT_EQ(ShakenFrames(engine, *camera, rest, camera->shakeAmount), 16);  // four times 4
}

TEST_F(CameraTest, AFollowerKeepsItsOffsetFromTheCameraAndItsRotation) {
    GameObject* sky = engine.CreateGameObject("Sky");
    sky->transform().SetPosition({3, -4, 1});
    sky->transform().SetRotation(30);
    sky->AddComponent<CameraFollower>()->FollowCamera = true;
    GameObject* still = engine.CreateGameObject("Still");
    still->transform().SetPosition({3, -4, 1});
    still->AddComponent<CameraFollower>()->FollowCamera = false;

    engine.Frame(kDt);
    torso->transform().SetPosition({50, 0, 0});
    // The follower has to take in the shake of the same frame, or the distances below would be
    // off.
    camera->Shake();
    for (int i = 0; i < 3; ++i) {
        engine.Frame(kDt);
        Vec3 d = sky->transform().position() - CameraAt();
        // The offset comes from the positions as placed: (3, -4, 1) - (0, 5, -10) = (3, -9, 11).
        // Measured from the framed camera at y 0, it would be -4 in y.
        EXPECT_NEAR(d.x, 3, 1e-4);
        EXPECT_NEAR(d.y, -9, 1e-4);
        EXPECT_NEAR(d.z, 11, 1e-4);
    }
    EXPECT_EQ(sky->transform().rotation(), 30);
    EXPECT_EQ(still->transform().position(), (Vec3{3, -4, 1}));
}

}  // namespace
}  // namespace tw
