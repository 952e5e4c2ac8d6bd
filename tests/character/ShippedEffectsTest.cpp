#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/EngineSettings.h"
#include "character/BreakableCharacter.h"
#include "character/SawSparks.h"
#include "effects/Particle.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Template.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderers.h"
#include "profile/ProfileFixture.h"

namespace tw {
namespace {

constexpr float kDt = 0.01f;

// The shipped effect and hazard templates over a floor whose face is at y = -4.2, as a
// level's is, seen by a camera at the origin.
class ShippedEffectsTest : public test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        EngineSettings::Load(*assets);
        GameObject* floor = engine.CreateGameObject("Floor");
        floor->transform().SetPosition({0, -5, 0});
        floor->AddComponent<BoxCollider2D>()->size = {40, 1.6f};
        engine.CreateGameObject("Camera")->AddComponent<Camera>()->orthographicSize = 6.6f;
    }
    GameObject* Spawn(const char* name, Vec2 at, float z = 0) {
        return engine.Instantiate(*assets->LoadTemplate(name), {at.x, at.y, z});
    }

    std::shared_ptr<Assets> assets = std::make_shared<Assets>(TW_ASSETS_DIR);
};

TEST_F(ShippedEffectsTest, ABloodDropLiesWhereItMeetsTheFloorAndIsDrawnBehindTheRock) {
    GameObject* drop = Spawn("templates/effects/blood", {0, 1}, -5);
    EXPECT_LT(drop->GetComponent<SpriteRenderer>()->sortingOrder, 0);  // the rock's face is 0
    drop->GetComponent<Particle>()->velocity = {1.5f, 2};
    Ref<GameObject> alive = drop;
    float lowest = 1;
    Vec3 last;
    while (alive) {
        last = alive->transform().position();
        lowest = std::min(lowest, last.y);
        engine.Frame(kDt);
    }
    EXPECT_GT(lowest, -4.2f - 0.01f);   // never below the face
    EXPECT_NEAR(last.y, -4.2f, 0.01f);  // and lying on it when it goes
    EXPECT_EQ(last.z, -5);
}

TEST_F(ShippedEffectsTest, ASawThrowsSparksOnlyWhereItGrindsRockInView) {
    struct Case {
        const char* name;
        Vec2 at;
        bool sparks;
    };
    const Case cases[] = {{"on the floor", {2, -3.3f}, true},
                          {"in the open", {2, 0}, false},
                          {"on the floor out of view", {60, -3.3f}, false}};
    for (const Case& c : cases) {
        GameObject* saw = Spawn("templates/hazards/saw", c.at);
        bool seen = false, below = true;
        for (int i = 0; i < 40; ++i) {
            engine.Frame(kDt);
            for (SpriteRenderer* s : saw->GetComponent<SawSparks>()->streaks()) {
                if (s->color.a <= 0) continue;
                seen = true;
                below &=
                    saw->transform().TransformPoint({s->points[2].x, s->points[2].y, 0}).y < c.at.y;
            }
        }
        EXPECT_EQ(seen, c.sparks) << c.name;
        EXPECT_TRUE(below) << c.name;  // from the teeth that meet the floor
        engine.Destroy(saw);
        engine.Frame(kDt);
    }
}

// A saw's look at the rock only reads the world: how many saws a window shows must not
// change when bodies are built, or a wider window would play a different game.
TEST_F(ShippedEffectsTest, ASawsLookAtTheRockNeverBuildsTheWorld) {
    GameObject* saw = Spawn("templates/hazards/saw", {2, -3.3f});
    engine.Frame(kDt);
    engine.CreateGameObject("New rock")->AddComponent<BoxCollider2D>()->size = {1, 1};
    auto* sparks = saw->GetComponent<SawSparks>();
    auto& world = PhysicsWorld::Of(engine);
    ASSERT_TRUE(world.pending());
    sparks->Start();
    sparks->LateUpdate();
    EXPECT_TRUE(world.pending());
}

// The shipped character's hook sits on the rope's far end, pointing along the rope, and
// goes with the rope.
TEST_F(ShippedEffectsTest, TheRopesHookMarksItsAnchorWhileThereIsARope) {
    GameObject* ceiling = engine.CreateGameObject("Ceiling");
    ceiling->SetLayer(Layers::NameToLayer("Ceiling"));
    ceiling->transform().SetPosition({0, 7, 0});
    ceiling->AddComponent<BoxCollider2D>()->size = {40, 2};
    GameObject* hero = Spawn("templates/characters/spiderman", {-1.5f, 0});
    Transform* hook = hero->transform().Find("Hook");
    ASSERT_NE(hook, nullptr);
    auto* line = hero->transform().Find("TorsoUpper")->gameObject().GetComponent<LineRenderer>();
    engine.RunFrames(30, kDt);  // the lobby rope has shot out
    ASSERT_EQ(line->positionCount(), 2);
    const Vec3 hand = line->GetPosition(0), end = line->GetPosition(1);
    EXPECT_NEAR(end.y, 6, 1e-3);  // on the ceiling's face
    EXPECT_NEAR(hook->position().x, end.x, 1e-4);
    EXPECT_NEAR(hook->position().y, end.y, 1e-4);
    const float along = std::atan2(end.y - hand.y, end.x - hand.x) * 57.29578f - 90;
    EXPECT_NEAR(hook->rotation(), along, 0.01f);
    for (WorldRenderer* r : hook->gameObject().GetComponentsInChildren<WorldRenderer>())
        EXPECT_TRUE(r->enabled());

    hero->GetComponent<BreakableCharacter>()->IsDead = true;  // the rope lets go
    engine.RunFrames(2, kDt);
    EXPECT_EQ(line->positionCount(), 0);
    for (WorldRenderer* r : hook->gameObject().GetComponentsInChildren<WorldRenderer>())
        EXPECT_FALSE(r->enabled());
}

}  // namespace
}  // namespace tw
