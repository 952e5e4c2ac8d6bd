/*
 * Checks how much damage each shipped character takes from the shipped saw by handing a made-up
 * collision straight to one body part. Spawn makes a character and runs a frame, Hit calls the
 * part's collision handler with a chosen speed, and the test reads Broken, IsDead and hitPoints.
 * No real contact is simulated, so the outcome depends on the templates' values and the damage
 * code, not on how bodies happen to meet.
 */
#include <gtest/gtest.h>

#include "app/EngineSettings.h"
#include "character/BreakableCharacter.h"
#include "character/BreakablePart.h"
#include "character/HurtingObstacle.h"
#include "game/GameTypes.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderTypes.h"

namespace tw {
namespace {

// The shipped characters against the shipped saw: what a hit at a given speed does.
class TuningTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        RegisterGameTypes();
        EngineSettings::Load(engine.assets());
        // Parked at x = 80, far from the characters at the origin, so the saw cannot touch them by
        // itself.
        saw =
            engine.Instantiate(*engine.assets().LoadTemplate("templates/hazards/saw"), {80, 0, 0});
    }
    BreakableCharacter* Spawn() {
        GameObject* o = engine.Instantiate(*engine.assets().LoadTemplate(GetParam()), {0, 0, 0});
        // Gives the new character its first frame before it is hit.
        engine.Frame(0.01f);
        return o->GetComponent<BreakableCharacter>();
    }
    // Only the collider and the relative velocity are filled in. The part must be found under that
    // name in the template, as the result of Find is used directly.
    void Hit(BreakableCharacter* c, const char* part, float speed) {
        Collision2D hit;
        hit.collider = saw->GetComponent<Collider2D>();
        hit.relativeVelocity = {speed, 0};
        c->transform().Find(part)->gameObject().GetComponent<BreakablePart>()->OnCollisionEnter2D(
            hit);
    }
    bool Broken(BreakableCharacter* c, const char* part) {
        return c->transform().Find(part)->gameObject().GetComponent<BreakablePart>()->Broken;
    }

    Engine engine{std::make_shared<Assets>(TW_ASSETS_DIR)};
    GameObject* saw = nullptr;
};

TEST_P(TuningTest, ASwingCutsALimbAFastBodyHitKillsABrushOnlyHurts) {
    struct Case {
        const char* part;
        float speed;
        bool cut, dead;
        const char* what;
    };
    // Limbs come off at 7 and 8 but leave the character alive; the chest and head at 8 break and
    // kill. At 2 nothing breaks.
    const Case cases[] = {
        {"LowerArmR", 8, true, false, "a limb at swing speed comes off"},
        {"ShinL", 7, true, false, "so does a leg"},
        {"LowerArmL", 2, false, false, "brushing past costs hit points only"},
        {"TorsoUpper", 2, false, false, "a slow touch of the chest hurts"},
        {"TorsoUpper", 8, true, true, "a fast hit on the chest kills"},
        {"Head", 8, true, true, "so does one on the head"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh character for each case, so that damage from one hit does not add to the next.
        BreakableCharacter* c = Spawn();
        Hit(c, k.part, k.speed);
        EXPECT_EQ(Broken(c, k.part), k.cut);
        EXPECT_EQ(c->IsDead, k.dead);
        if (!k.dead) {
            EXPECT_LT(c->hitPoints(), 100);
        }
        engine.Destroy(&c->gameObject());
        // Lets the destroyed character go before the next one is made in the same place.
        engine.Frame(0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, TuningTest,
                         ::testing::Values("templates/characters/spiderman",
                                           "templates/characters/stickman",
                                           "templates/characters/ninja",
                                           "templates/characters/blaze"));

}  // namespace
}  // namespace tw
