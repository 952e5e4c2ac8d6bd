#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/EngineSettings.h"
#include "character/BreakableCharacter.h"
#include "character/RopeController.h"
#include "platform/engine/Random.h"
#include "platform/engine/Template.h"
#include "platform/input/Input.h"
#include "platform/physics/Joint2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/RenderTypes.h"
#include "profile/ProfileFixture.h"

namespace tw {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kSecond = 60;

// A shipped tile between two start tiles where the level puts it, and the shipped character
// dropped onto its floor with the player in control; then a player holds for a second and
// lets go for a second, twelve times.
class FloorEscapeTest : public test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        EngineSettings::Load(*assets);
        Random::Global().Seed(1);
        PlayerProfile::SetCurrentLevel(5);  // past the levels that pad out a short tap
    }
    void Build(const char* tile, float x) {
        level = std::make_unique<Engine>(assets);
        Engine& engine = *level;
        engine.Instantiate(*assets->LoadTemplate("templates/tiles/tile_0"), {-10, 0.4f, 0});
        engine.Instantiate(*assets->LoadTemplate(tile), {0, 0.4f, 0});
        engine.Instantiate(*assets->LoadTemplate("templates/tiles/tile_0"), {10, 0.4f, 0});
        GameObject* c =
            engine.Instantiate(*assets->LoadTemplate("templates/characters/spiderman"), {x, -2, 0});
        GameObject& torso = c->transform().Find("TorsoUpper")->gameObject();
        rope = torso.GetComponent<RopeController>();
        body = torso.GetComponent<Rigidbody2D>();
        spring = torso.GetComponent<SpringJoint2D>();
        rope->controlByPlayer = true;
        engine.RunFrames(2 * kSecond, kFrame);  // falls and comes to rest
    }
    void Hold(bool down) {
        std::vector<Touch> touches;
        if (down) touches.push_back({0, {640, 360}, TouchPhase::Began});
        Input::Of(*level).SetTouches(touches);
    }
    // The number of holds until one lifts the chest `height` above where it lay, or 0.
    int HoldsToRise(float height) {
        const float lying = body->position().y;
        for (int hold = 1; hold <= 12; ++hold) {
            Hold(true);
            for (int f = 0; f < kSecond; ++f) {
                level->Frame(kFrame);
                if (body->position().y > lying + height) return hold;
            }
            Hold(false);
            level->RunFrames(kSecond, kFrame);
        }
        return 0;
    }

    std::shared_ptr<Assets> assets = std::make_shared<Assets>(TW_ASSETS_DIR);
    std::unique_ptr<Engine> level;  // one per case: the tiles and the character alone
    RopeController* rope = nullptr;
    Rigidbody2D* body = nullptr;
    SpringJoint2D* spring = nullptr;
};

// Fallen where the rope's cast (up and forward) finds its anchor beyond a pillar or out of
// reach, a second's hold each time must still get the character back into the air: not
// dragged along the floor, not pinned to the pillar, not pulled back to an old anchor.
TEST_F(FloorEscapeTest, HoldsLiftAFallenCharacterOffTheFloor) {
    const struct {
        const char* what;
        const char* tile;
        float x;
    } cases[] = {
        {"left of the narrow pass's floor pillar", "templates/tiles/tile_4", 3.0f},
        {"at the foot of that pillar", "templates/tiles/tile_4", 3.5f},
        {"past it, the floor ahead", "templates/tiles/tile_4", 7.0f},
        {"under the high vault, out of the usual reach", "templates/tiles/tile_3", 3.5f},
        {"a flat floor", "templates/tiles/tile_1", 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.tile, c.x);
        const int holds = HoldsToRise(3.0f);
        EXPECT_GE(holds, 1);
        EXPECT_LE(holds, 4);
    }
}

}  // namespace
}  // namespace tw
