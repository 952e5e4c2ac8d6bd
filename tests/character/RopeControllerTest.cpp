/*
 * Drives a RopeController frame by frame and checks how it turns touches into a rope that is shot,
 * held, reeled in, drawn and let go. A test sets touches with Hold or Lift, advances with Step,
 * then reads the spring joint, the line renderer and controlByPlayer. The rope first hangs at a
 * fixed lobby length; once a touch gives the player control, lifting releases it and a new touch
 * shoots again. Shots vary at random within a range, so a body or hand position that a check needs
 * is read before the step that shoots.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "character/BreakableCharacter.h"
#include "character/RopeController.h"
#include "game/Game.h"
#include "game/GameTypes.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Joint2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Button.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderers.h"
#include "profile/PlayerProfile.h"
#include "services/PlayerSettings.h"
#include "settings/GameConfiguration.h"

namespace tw {
namespace {

constexpr float kStep = 0.02f;
// The ceiling box is 1 high and centred at y = 8.5, so its lower face is at 8.5 - 0.5 = 8.
constexpr float kCeilingBottom = 8.0f;
constexpr float kLobbyLength = 3.3f;
constexpr Vec2 kOpen{900, 400};    // nothing of the interface here
constexpr Vec2 kOverUi{100, 100};  // on the corner panel

// A body hanging under a wide ceiling, a corner panel of the interface, and the character
// whose death the rope watches. Level 3 (no forced touch time) unless a test says otherwise.
class RopeControllerTest : public ::testing::Test {
protected:
    // No frame runs in here, so the rope has not been shot when a test begins. A test can still
    // change the level, the seed or the rope's fields before its first Step.
    void SetUp() override {
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        RegisterGameTypes();
        auto& types = TypeRegistry::Get();
        types.Register<RopeController>("RopeController");
        types.Register<BreakableCharacter>("BreakableCharacter");
        PrefStore::Install(store.get());
        AnalyticsService::Install(&analytics);
        Clock::Install(&clock);
        // The shot's direction is drawn from this generator; a fixed seed gives every run of a
        // test the same anchors.
        Random::Global().Seed(20261223);
        engine.time().SetFixedDeltaTime(kStep);
        Game* game = engine.CreateGameObject("Game")->AddComponent<Game>();
        game->GameConfiguration = std::make_shared<GameConfiguration>();
        PlayerProfile::ResetForNewLaunch();
        PlayerProfile::SetCurrentLevel(3);

        ceiling = engine.CreateGameObject("Ceiling");
        ceiling->transform().SetPosition({0, 8.5f, 0});
        ceiling->AddComponent<BoxCollider2D>()->size = {100, 1};

        // The character's own steps are not under test: an inactive holder keeps them idle.
        GameObject* holder = engine.CreateGameObject("Character");
        holder->SetActive(false);
        character = holder->AddComponent<BreakableCharacter>();

        GameObject* body = engine.CreateGameObject("Body");
        body->transform().SetPosition({0, 5, 0});
        body->AddComponent<Rigidbody2D>();
        body->AddComponent<CircleCollider2D>()->radius = 0.4f;
        spring = body->AddComponent<SpringJoint2D>();
        spring->frequency = 2;
        spring->dampingRatio = 0.5f;
        distanceJoint = body->AddComponent<DistanceJoint2D>();
        distanceJoint->SetEnabled(false);
        line = body->AddComponent<LineRenderer>();
        // The hand is a child of the body, offset by (0.2, 0.3), so the drawn rope starts at a
        // different point from the one the shot is measured from, and it moves as the body swings.
        hand = engine.CreateGameObject("Hand", body);
        hand->transform().SetLocalPosition({0.2f, 0.3f, 0});
        rope = body->AddComponent<RopeController>();
        rope->parent = character;
        rope->ropeStartPoint = hand;
        // In steps of 0.02 s: the drawn rope takes 5 steps to reach its anchor, the minimum touch
        // time falls between 7 and 8 steps, and reeling at 2 units a second shortens the rope by
        // 0.04 a step.
        rope->ropeHitTime = 0.1f;
        rope->MinTouchTime = 0.15f;
        rope->ropeRiseSpeed = 2;

        GameObject* panel = engine.CreateGameObject("Panel");
        auto* rect = panel->AddComponent<RectTransform>();
        // Anchors and pivot in the lower left corner make the panel cover 0 to 200 on both axes.
        // That puts kOverUi inside it and kOpen well outside. It has an Image but no Button, which
        // matters on the first levels.
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
        rect->sizeDelta = {200, 200};
        panel->AddComponent<Image>();
    }
    // The installed services are members of this fixture, so they are uninstalled here, before
    // those members are destroyed and the globals are left pointing at them.
    void TearDown() override {
        PlayerProfile::ResetForNewLaunch();
        Clock::Install(nullptr);
        AnalyticsService::Install(nullptr);
        PrefStore::Install(nullptr);
    }

    static Touch Finger(int id, Vec2 at) { return Touch{id, at, TouchPhase::Began}; }
    // Replaces the whole set of touches, which then stays in place through later steps until the
    // next Hold or Lift. A finger missing from the new set has been lifted.
    void Hold(std::vector<Touch> touches) { Input::Of(engine).SetTouches(std::move(touches)); }
    void Hold(Vec2 at) { Hold({Finger(0, at)}); }
    void Lift() { Hold(std::vector<Touch>{}); }
    // The frame length equals the fixed step set in SetUp, so one frame stands for one physics
    // step and the tests can count time in steps.
    void Step(int frames = 1) { engine.RunFrames(frames, kStep); }

    Vec2 BodyPosition() const { return rope->transform().position().xy(); }
    Vec2 Anchor() const { return spring->connectedAnchor; }
    // Spring and line must agree. A spring without a drawn line, or a line without a spring, is
    // neither Attached nor Released, so a half-finished change fails whichever of the two a test
    // expects.
    bool Attached() const { return spring->enabled() && line->positionCount() == 2; }
    bool Released() const { return !spring->enabled() && line->positionCount() == 0; }

    // The first touch of the level, then let go.
    void TakeControl() {
        // In the lobby this touch takes over the rope that already hangs there, and lifting it
        // drops that rope. Callers therefore start in free flight with controlByPlayer set, and
        // their next touch is the first that shoots. A failed ASSERT leaves this helper, not the
        // calling test.
        Hold(kOpen);
        Step();
        ASSERT_TRUE(rope->controlByPlayer);
        Lift();
        Step();
        ASSERT_TRUE(Released());
    }

    // The anchor is where a shot from `from`, 10 up and 5 to 6 forward, meets the ceiling.
    void ExpectShotFrom(Vec2 from) const {
        // Compares a ratio, as the ceiling cuts the shot short: from (0, 5) the rope rises 3, so
        // the anchor's x must lie between 1.5 and 1.8. `from` has to be the body's position before
        // the step that shot.
        Vec2 a = Anchor();
        EXPECT_NEAR(a.y, kCeilingBottom, 0.02f);
        float forwardPerUp = (a.x - from.x) / (a.y - from.y);
        EXPECT_GE(forwardPerUp, 0.5f - 1e-3f);
        EXPECT_LE(forwardPerUp, 0.6f + 1e-3f);
    }

    // The line leaves from where the hand was when the step began and covers `fraction` of
    // the way to the anchor, behind the scene.
    void ExpectDrawn(Vec3 handBefore, float fraction) const {
        // Length and direction are checked apart: the drawn length against its share of the full
        // one, and the dot product of the two unit vectors against 1, which holds when they point
        // the same way.
        ASSERT_EQ(line->positionCount(), 2);
        Vec3 from = line->GetPosition(0), to = line->GetPosition(1);
        EXPECT_NEAR(from.x, handBefore.x, 1e-5f);
        EXPECT_NEAR(from.y, handBefore.y, 1e-5f);
        EXPECT_NEAR(from.z, handBefore.z - 5, 1e-5f);
        EXPECT_NEAR(to.z, -5, 1e-5f);
        Vec3 full = Vec3(Anchor(), -5) - from, drawn = to - from;
        EXPECT_NEAR(drawn.Length(), fraction * full.Length(), 1e-3f);
        Vec3 along = drawn.Normalized(), whole = full.Normalized();
        EXPECT_NEAR(along.x * whole.x + along.y * whole.y + along.z * whole.z, 1, 1e-4f);
    }

    // Declared ahead of the engine, so the store, the analytics and the clock outlive it: members
    // are destroyed in reverse order.
    std::unique_ptr<PrefStore> store = PrefStore::InMemory();
    MemoryAnalyticsService analytics;
    FakeClock clock;
    Engine engine;
    GameObject* ceiling = nullptr;
    GameObject* hand = nullptr;
    BreakableCharacter* character = nullptr;
    SpringJoint2D* spring = nullptr;
    DistanceJoint2D* distanceJoint = nullptr;
    LineRenderer* line = nullptr;
    RopeController* rope = nullptr;
};

TEST_F(RopeControllerTest, LobbyHangsFromOneAnchorAtTheLobbyLength) {
    Vec2 from = BodyPosition();
    Random::Global().Seed(99);
    // A second generator with the same seed foretells the controller's first draw. With the body
    // at y = 5 the anchor is then expected at x = 5 * spread * 3 / 10, between 1.5 and 1.8.
    const float spread = Random(99).Range(1.0f, 1.2f);
    Step();
    ASSERT_TRUE(Attached());
    EXPECT_FALSE(rope->controlByPlayer);
    ExpectShotFrom(from);
    EXPECT_NEAR(Anchor().x, from.x + 5 * spread * (kCeilingBottom - from.y) / 10, 0.01f);
    EXPECT_FALSE(spring->autoConfigureDistance);
    // In the step of the shot the length is still 0; the lobby length is seen in the steps after
    // it.
    EXPECT_EQ(spring->distance, 0);

    Vec2 anchor = Anchor();
    Step(50);
    EXPECT_TRUE(Attached());
    EXPECT_EQ(Anchor(), anchor);
    EXPECT_FALSE(spring->autoConfigureDistance);
    EXPECT_FLOAT_EQ(spring->distance, kLobbyLength);
    EXPECT_FALSE(rope->controlByPlayer);

    EXPECT_FLOAT_EQ(line->startWidth, 0.03f);
    EXPECT_FLOAT_EQ(line->endWidth, 0.03f);
    EXPECT_EQ(line->color, Color::White());
    EXPECT_TRUE(line->useWorldSpace);
    EXPECT_FALSE(distanceJoint->enabled());
    EXPECT_FLOAT_EQ(distanceJoint->distance, 1);
}

TEST_F(RopeControllerTest, StartingTouchKeepsTheLobbyRopeUntilLiftedAndTheNextShootsANewOne) {
    Step(10);
    Vec2 lobbyAnchor = Anchor();
    // The touch that takes control shoots nothing: 30 steps later the rope still has the lobby
    // anchor and length.
    Hold(kOpen);
    Step(30);
    EXPECT_TRUE(rope->controlByPlayer);
    EXPECT_TRUE(Attached());
    EXPECT_EQ(Anchor(), lobbyAnchor);
    EXPECT_FLOAT_EQ(spring->distance, kLobbyLength);

    Lift();
    Step();
    EXPECT_TRUE(Released());
    // Control outlasts the release. Were it cleared, the controller would shoot a new lobby rope
    // by itself in the next step.
    EXPECT_TRUE(rope->controlByPlayer);

    Step(10);
    Vec2 from = BodyPosition();
    Hold(kOpen);
    Step();
    ASSERT_TRUE(Attached());
    ExpectShotFrom(from);
    EXPECT_NE(Anchor(), lobbyAnchor);
    EXPECT_FALSE(spring->autoConfigureDistance);
    EXPECT_EQ(spring->distance, 0);
    // With ropeRise left alone, the length of a player's rope stays 0 for as long as it is held.
    Step(20);
    EXPECT_EQ(spring->distance, 0);
}

TEST_F(RopeControllerTest, TheTouchThatStartsTheLevelGetsNoForcedTime) {
    // Level 0 is one of those with a minimum touch time, yet this touch of one step, 0.02 s
    // against 0.15 s, lets go in the very next step.
    PlayerProfile::SetCurrentLevel(0);
    Step(5);
    Hold(kOpen);
    Step();
    Lift();
    Step();
    EXPECT_TRUE(Released());
}

TEST_F(RopeControllerTest, ReelingTakesTheSeparationAtANewAnchorThenShortensWhileHeld) {
    rope->ropeRise = true;
    Step();
    // With reeling on, the step that sets a new anchor lets the joint take its own length. The
    // following step turns that off again and, in the lobby, sets the lobby length.
    EXPECT_TRUE(spring->autoConfigureDistance);
    Step();
    EXPECT_FALSE(spring->autoConfigureDistance);
    EXPECT_FLOAT_EQ(spring->distance, kLobbyLength);

    // The starting touch reels in from the lobby length.
    Hold(kOpen);
    Step();
    // One step of reeling: 3.3 - 2 * 0.02 = 3.26.
    EXPECT_NEAR(spring->distance, kLobbyLength - 2 * kStep, 1e-5f);

    Lift();
    Step(5);
    Vec2 from = BodyPosition();
    Hold(kOpen);
    Step();
    ExpectShotFrom(from);
    EXPECT_TRUE(spring->autoConfigureDistance);
    // The spring's own end is read after the step, when the body may have moved since the length
    // was taken, hence the wide tolerance.
    EXPECT_NEAR(spring->distance, Vec2::Distance(spring->AnchorWorld(), Anchor()), 0.1f);
    for (int i = 0; i < 5; ++i) {
        float before = spring->distance;
        Step();
        EXPECT_FALSE(spring->autoConfigureDistance);
        EXPECT_NEAR(spring->distance, before - 2 * kStep, 1e-5f);
    }
}

TEST_F(RopeControllerTest, ClearingControlHoldsTheRopeAtTheLobbyLength) {
    TakeControl();
    Hold(kOpen);
    Step(3);
    Vec2 anchor = Anchor();
    ASSERT_EQ(spring->distance, 0);

    // The level is passed while attached: the same anchor, the lobby length.
    Lift();
    // Lifting and clearing control fall in the same step, and the cleared control wins: the rope
    // is kept, not released.
    rope->controlByPlayer = false;
    Step();
    EXPECT_TRUE(Attached());
    EXPECT_EQ(Anchor(), anchor);
    EXPECT_FLOAT_EQ(spring->distance, kLobbyLength);

    // Passed while flying free: a new anchor, then the lobby length.
    Hold(kOpen);
    // With control cleared, this touch counts as a starting one again, so lifting it lets go of
    // the rope and leaves the body flying free.
    Step();
    Lift();
    Step(5);
    ASSERT_TRUE(Released());
    rope->controlByPlayer = false;
    Vec2 from = BodyPosition();
    Step();
    EXPECT_TRUE(Attached());
    ExpectShotFrom(from);
    Step();
    EXPECT_FLOAT_EQ(spring->distance, kLobbyLength);
    EXPECT_FALSE(rope->controlByPlayer);
}

// One tap and the number of steps, out of the 21 watched, in which the rope must be attached.
struct TapCase {
    int level;
    bool overUi;
    int attachedSteps;
};

class ForcedTouchTimeTest : public RopeControllerTest,
                            public ::testing::WithParamInterface<TapCase> {};

// MinTouchTime is 0.15 s: a tap holds for 7 steps of 0.02 s on the first three levels.
TEST_P(ForcedTouchTimeTest, ATapHoldsTheRopeForTheMinimumTimeOnlyOnTheFirstLevels) {
    const TapCase c = GetParam();
    PlayerProfile::SetCurrentLevel(c.level);
    TakeControl();
    Step(5);
    Hold(c.overUi ? kOverUi : kOpen);
    Step();
    // The step of the touch counts as well, so 7 means this one and six after the finger has
    // lifted. Seven steps are 0.14 s, the last whole step below 0.15 s.
    int attached = Attached();
    Lift();
    for (int i = 0; i < 20; ++i) {
        Step();
        attached += Attached();
    }
    EXPECT_EQ(attached, c.attachedSteps);
    EXPECT_TRUE(rope->controlByPlayer);
}

// Levels 2 and 3 sit on either side of the limit. Once the player has control, a tap on the plain
// panel still swings on level 2 but shoots nothing on level 3, where a tap in the open lasts just
// the step it was held.
INSTANTIATE_TEST_SUITE_P(Levels, ForcedTouchTimeTest,
                         ::testing::Values(TapCase{0, false, 7}, TapCase{2, false, 7},
                                           TapCase{2, true, 7}, TapCase{3, false, 1},
                                           TapCase{3, true, 0}));

// A tap on a button (the pause button, in play) is the button's: even on the first levels it
// shoots no rope.
TEST_F(RopeControllerTest, ATapOnAButtonIsNeverASwingOnTheFirstLevels) {
    GameObject* pause = engine.CreateGameObject("Pause Button");
    auto* rect = pause->AddComponent<RectTransform>();
    // Anchored in the upper right corner. On a screen of 1280 by 720 the button covers x from 1180
    // to 1280 and y from 620 to 720, with (1230, 670) in its middle.
    rect->anchorMin = rect->anchorMax = rect->pivot = {1, 1};
    rect->sizeDelta = {100, 100};
    pause->AddComponent<Image>();
    pause->AddComponent<Button>();
    PlayerProfile::SetCurrentLevel(0);
    TakeControl();
    Step(5);
    Hold(Vec2{1230, 670});
    int attached = 0;
    for (int i = 0; i < 3; ++i) {
        Step();
        attached += Attached();
    }
    Lift();
    // Keeps watching after the finger lifts, so that a rope shot late or held on by the minimum
    // time would be counted too.
    for (int i = 0; i < 20; ++i) {
        Step();
        attached += Attached();
    }
    EXPECT_EQ(attached, 0);
}

TEST_F(RopeControllerTest, ATouchBegunOverTheInterfaceNeverTakesControl) {
    // The panel blocks the starting touch even on level 0, unlike a tap there once the player has
    // control.
    PlayerProfile::SetCurrentLevel(0);
    Step(5);
    Vec2 lobbyAnchor = Anchor();
    Hold(kOverUi);
    Step(20);
    // Sliding off the panel does not make it a new touch.
    Hold(kOpen);
    Step(5);
    EXPECT_FALSE(rope->controlByPlayer);
    EXPECT_TRUE(Attached());
    EXPECT_EQ(Anchor(), lobbyAnchor);
    EXPECT_FLOAT_EQ(spring->distance, kLobbyLength);

    // The step without touches is what ends the old touch; the next one is then judged by where it
    // begins.
    Lift();
    Step();
    Hold(kOpen);
    Step();
    EXPECT_TRUE(rope->controlByPlayer);
}

TEST_F(RopeControllerTest, ASecondFingerChangesNothingAndKeepsTheRopeWhenTheFirstLifts) {
    TakeControl();
    Step(5);
    Hold(kOpen);
    Step();
    Vec2 anchor = Anchor();
    // The second finger lands on the panel: were it taken for a new touch, the rope would go.
    Hold({Finger(0, kOpen), Finger(1, kOverUi)});
    Step(10);
    EXPECT_TRUE(Attached());
    EXPECT_EQ(Anchor(), anchor);
    // The first finger is gone and the one left is over the panel, yet the rope stays: it is let
    // go when no finger remains.
    Hold({Finger(1, kOverUi)});
    Step(10);
    EXPECT_TRUE(Attached());
    EXPECT_EQ(Anchor(), anchor);
    Lift();
    Step();
    EXPECT_TRUE(Released());
}

TEST_F(RopeControllerTest, TheDrawnRopeShootsOutOverTheHitTimeUnlessItIsNotPositive) {
    rope->ropeHitTime = 0;
    // Read before each step, because the line is drawn from where the hand was when the step began
    // and the body moves on during it.
    Vec3 handBefore = hand->transform().position();
    Step();
    ExpectDrawn(handBefore, 1);

    TakeControl();
    rope->ropeHitTime = -1;
    Step(3);
    Hold(kOpen);
    handBefore = hand->transform().position();
    Step();
    ExpectDrawn(handBefore, 1);

    Lift();
    Step();
    rope->ropeHitTime = 0.1f;
    Hold(kOpen);
    // Each step covers 0.02 / 0.1 = 0.2 of the way: 0.2, 0.4, 0.6, then 0.8.
    for (int k = 1; k <= 4; ++k) {
        handBefore = hand->transform().position();
        Step();
        ExpectDrawn(handBefore, 0.2f * k);
    }
    // Three more steps make seven since the shot, which would be 1.4 of the way if the drawn part
    // were not capped at the anchor.
    Step(2);
    handBefore = hand->transform().position();
    Step();
    ExpectDrawn(handBefore, 1);
}

TEST_F(RopeControllerTest, DeathReleasesTheRopeAndStopsTheController) {
    TakeControl();
    Hold(kOpen);
    Step(2);
    ASSERT_TRUE(Attached());
    // The finger is still down here, so it is the death that releases the rope. The controller
    // also disables itself, which is why the new touch below does nothing.
    character->IsDead = true;
    Step();
    EXPECT_TRUE(Released());
    EXPECT_FALSE(rope->enabled());

    Lift();
    Step();
    Hold(kOpen);
    Step(10);
    EXPECT_TRUE(Released());
}

TEST_F(RopeControllerTest, AShotThatMissesKeepsTheOldAnchorAndLengthAttached) {
    Step(3);
    Vec2 lobbyAnchor = Anchor();
    // With the ceiling inactive the ray has nothing to hit. The touch still attaches the rope,
    // with the anchor and length left in the spring from the lobby.
    ceiling->SetActive(false);
    TakeControl();
    Hold(kOpen);
    Step();
    EXPECT_TRUE(Attached());
    EXPECT_EQ(Anchor(), lobbyAnchor);
    EXPECT_FLOAT_EQ(spring->distance, kLobbyLength);
    // The ceiling coming back under the same hold must not pull a new anchor.
    ceiling->SetActive(true);
    Step(5);
    EXPECT_TRUE(Attached());
    EXPECT_EQ(Anchor(), lobbyAnchor);
}

// The lobby stops explaining how to swing once the player has held a rope and let go: not
// while it hangs in the lobby, and not for a rope let go of by a death.
TEST_F(RopeControllerTest, LettingGoOfAFirstRopeIsStoredAsTheFirstSwing) {
    PlayerSettings::ResetForNewLaunch();
    Step(30);  // the lobby rope, never let go of
    EXPECT_FALSE(PlayerSettings::FirstSwingMade());
    Hold(kOpen);
    Step(5);
    EXPECT_FALSE(PlayerSettings::FirstSwingMade());  // still held
    Lift();
    Step();
    EXPECT_TRUE(PlayerSettings::FirstSwingMade());
    EXPECT_EQ(store->GetInt(PlayerSettings::kFirstSwingKey), 1);

    // Both the stored key and the settings' state are cleared, so the second half starts with no
    // swing made. The player already has control, so the next touch shoots a rope, and the death,
    // not a lift, ends it.
    store->DeleteKey(PlayerSettings::kFirstSwingKey);
    PlayerSettings::ResetForNewLaunch();
    Hold(kOpen);
    Step(5);
    character->IsDead = true;
    Step();
    EXPECT_FALSE(PlayerSettings::FirstSwingMade());
    PlayerSettings::ResetForNewLaunch();
}

TEST_F(RopeControllerTest, ATapBetweenTwoStepsIsNeverSeen) {
    Step(3);
    Hold(kOpen);
    // Half a fixed step passes with the finger down and half with it up. The physics step comes
    // due in the second frame, when no touch is left for the controller to find.
    engine.Frame(kStep / 2);
    Lift();
    engine.Frame(kStep / 2);
    EXPECT_FALSE(rope->controlByPlayer);
}

}  // namespace
}  // namespace tw
