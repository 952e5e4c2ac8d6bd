/*
 * Hits a two-part character by calling the collision handler directly and checks what follows: hit
 * points lost, parts worn down and cut off, death, and the shake, flash, buzz and blast that go
 * with a cut. Bleeding and slow motion are tested by stepping the engine. Effects are read from
 * the scene itself or from a vibration device that records its calls. SetUp writes the template
 * files before it creates the engine that loads them, and TearDown takes everything down in
 * reverse.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "character/BloodEmitter.h"
#include "character/BreakableCharacter.h"
#include "character/BreakablePart.h"
#include "character/CameraControl.h"
#include "character/HurtingObstacle.h"
#include "character/TimeScaler.h"
#include "effects/BlinkPanel.h"
#include "platform/device/VibrationDevice.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Joint2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/RenderTypes.h"
#include "services/Vibrator.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// A two-part body (torso, arm hanging from it on a hinge), a camera to shake, a panel to
// flash, a recording vibrator, and blast and blood templates in a scratch assets folder.
class DamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        auto& r = TypeRegistry::Get();
        r.Register<BreakableCharacter>("BreakableCharacter");
        r.Register<BreakablePart>("BreakablePart");
        r.Register<HurtingObstacle>("HurtingObstacle");
        r.Register<BloodEmitter>("BloodEmitter");
        r.Register<TimeScaler>("TimeScaler");
        r.Register<CameraControl>("CameraControl");
        r.Register<BlinkPanel>("BlinkPanel");
        VibrationDevice::Install(&vibrations);
        // Vibrator is shared by the whole process; the reset drops whatever state an earlier test
        // left in it.
        Vibrator::ResetInstanceForTesting();

        root = fs::temp_directory_path() / ("tw-damage-" + std::to_string(::getpid()));
        fs::create_directories(root / "templates");
        // Only a name is needed, as Blasts counts objects by it.
        std::ofstream(root / "templates" / "blast.json") << R"({"name": "Blast"})";
        // Without gravity a drop keeps the speed it was sprayed with, so the test can measure it
        // later.
        std::ofstream(root / "templates" / "drop.json")
            << R"({"name": "Drop", "components": [{"type": "Rigidbody2D", "gravityScale": 0}]})";
        engine = std::make_unique<Engine>(std::make_shared<Assets>(root));

        GameObject* body = engine->CreateGameObject("Body");
        character = body->AddComponent<BreakableCharacter>();
        character->MaxHP = 100;
        torso = Part("Torso", body, {0, 0});
        arm = Part("Arm", body, {0.6f, 0});
        auto* hinge = arm->gameObject().AddComponent<HingeJoint2D>();
        hinge->connectedBody = torso->GetComponent<Rigidbody2D>();
        // The arm sits at x 0.6, so the joint lies at 0.3, in the gap between the torso's edge at
        // 0.25 and the arm's at 0.35.
        hinge->anchor = {-0.3f, 0};
        // Only the arm gets a blast template, and only the arm has a hinge.
        arm->blastPrefab = engine->assets().LoadTemplate("templates/blast");
        torso->childs = {arm};
        character->Parts = {torso, arm};
        camera = engine->CreateGameObject("Camera")->AddComponent<CameraControl>();
        GameObject* flash = engine->CreateGameObject("Flash");
        flash->AddComponent<RectTransform>();
        panel = flash->AddComponent<BlinkPanel>();
        panel->image = flash->AddComponent<Image>();
        character->cameraControl = camera;
        character->blinkPanel = panel;
        GameObject* saw = engine->CreateGameObject("Saw");
        saw->transform().SetPosition({50, 0, 0});  // out of reach: the tests hit by hand
        saw->AddComponent<CircleCollider2D>();
        obstacle = saw->AddComponent<HurtingObstacle>();
        engine->Frame(0.02f);  // start steps
    }
    void TearDown() override {
        // The engine goes first, so none of its components can still reach the vibration device.
        // The device is a member of the fixture and must be uninstalled before the fixture is
        // gone.
        engine.reset();
        VibrationDevice::Install(nullptr);
        Vibrator::ResetInstanceForTesting();
        fs::remove_all(root);
    }

    BreakablePart* Part(const char* name, GameObject* parent, Vec2 at) {
        GameObject* o = engine->CreateGameObject(name, parent);
        o->transform().SetPosition({at.x, at.y, 0});
        o->AddComponent<Rigidbody2D>()->gravityScale = 0;
        o->AddComponent<BoxCollider2D>()->size = {0.5f, 0.2f};
        auto* p = o->AddComponent<BreakablePart>();
        p->parent = character;
        return p;
    }
    // The saw touches a part at this relative speed.
    void Hit(BreakablePart* part, float speed) {
        // No physics step is involved, so the part receives exactly this speed and a test knows
        // the damage in advance.
        Collision2D c;
        c.collider = obstacle->GetComponent<Collider2D>();
        c.relativeVelocity = {speed, 0};
        part->OnCollisionEnter2D(c);
    }
    // Counts the hard buzzes: single vibrations with the one duration 30. Other recorded calls are
    // left out.
    int Hard() const {
        int n = 0;
        for (auto& call : vibrations.calls())
            n += call.kind == RecordingVibrationDevice::Kind::Vibrate &&
                 call.durations == std::vector<int64_t>{30};
        return n;
    }
    // Looks at the character's direct children only, which is where the blasts are spawned.
    size_t Blasts() const {
        size_t n = 0;
        for (Transform* t : character->transform().children())
            n += t->gameObject().name() == "Blast";
        return n;
    }

    fs::path root;
    std::unique_ptr<Engine> engine;
    RecordingVibrationDevice vibrations;
    BreakableCharacter* character = nullptr;
    BreakablePart* torso = nullptr;
    BreakablePart* arm = nullptr;
    CameraControl* camera = nullptr;
    BlinkPanel* panel = nullptr;
    HurtingObstacle* obstacle = nullptr;
};

TEST_F(DamageTest, HitsArePricedBySpeedOrAtAFixedPrice) {
    struct Case {
        const char* what;
        bool velocityDependent;
        float obstacleFactor, speed, velocityFactor, hurtingFactor, hpLost;
    };
    // By speed, the loss is obstacle factor * speed * velocity factor: 3 * 5 * 2 = 30 and 1 * 0.5
    // * 2 = 1. The fixed price is obstacle factor * hurting factor, 4 * 2.5 = 10, and ignores the
    // speed of 9.
    const Case cases[] = {
        {"by speed", true, 3, 5, 2, 1, 30},
        {"by speed, slow", true, 1, 0.5f, 2, 1, 1},
        {"fixed price", false, 4, 9, 2, 2.5f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        obstacle->VelocityDependent = c.velocityDependent;
        obstacle->DamageFactor = c.obstacleFactor;
        torso->DamageVelocityFactor = c.velocityFactor;
        torso->DamageHurtingFactor = c.hurtingFactor;
        // Damage adds up over the cases, 100 to 70 to 69 to 59, so each one is measured from its
        // own start.
        float before = character->hitPoints();
        Hit(torso, c.speed);
        EXPECT_NEAR(before - character->hitPoints(), c.hpLost, 1e-4);
    }
    // An object without the marker never hurts, however hard the impact.
    float before = character->hitPoints();
    Collision2D plain;
    // The torso's collider stands in for any object that carries no HurtingObstacle.
    plain.collider = torso->GetComponent<Collider2D>();
    plain.relativeVelocity = {500, 0};
    arm->OnCollisionEnter2D(plain);
    EXPECT_EQ(character->hitPoints(), before);
}

TEST_F(DamageTest, SmallHitsWearAPartOnlyDownToItsFloor) {
    arm->Fragile = true;
    // Keeps the damage on the arm alone, so the character's hit points must still be full at the
    // end.
    arm->PassDamageToParent = false;
    arm->Fragility = 10;
    arm->fragilityThreshold = 3;
    struct Step {
        float damage, fragility;
        bool cut;
    };
    // 10 - 8 = 2 is raised to 3; a hit to exactly 0 does not cut; only more than what is
    // left does.
    for (Step s :
         {Step{8, 3, false}, Step{2, 3, false}, Step{3, 3, false}, Step{3.5f, -0.5f, true}}) {
        // The steps build on each other: after the first, the arm stands at 3, and 3 - 2 = 1 and 3
        // - 3 = 0 are both raised back to 3. 3 - 3.5 = -0.5 is below zero, so the arm is cut and
        // the value stays negative.
        arm->DealDamage(s.damage);
        EXPECT_NEAR(arm->Fragility, s.fragility, 1e-4) << s.damage;
        EXPECT_EQ(arm->Broken, s.cut) << s.damage;
    }
    // A cut switches the hinge off and leaves the component in place, so it can still be looked
    // up.
    EXPECT_FALSE(arm->GetComponent<HingeJoint2D>()->enabled());
    EXPECT_EQ(character->hitPoints(), 100);
    EXPECT_FALSE(character->IsDead);
    // One cut while alive: one shake, one hard buzz, one flash, one blast.
    EXPECT_FLOAT_EQ(camera->shakeDuration, 0.08f);
    EXPECT_EQ(Hard(), 1);
    EXPECT_TRUE(panel->blinking());
    EXPECT_EQ(Blasts(), 1u);
    // A broken part takes no more hits.
    obstacle->DamageFactor = 50;
    Hit(arm, 1);
    EXPECT_EQ(character->hitPoints(), 100);
}

TEST_F(DamageTest, APartThatNeitherPassesNorBreaksIsInvulnerable) {
    torso->PassDamageToParent = false;
    torso->Fragile = false;
    // Far more than the 100 hit points, so any damage that got through would show.
    obstacle->DamageFactor = 1000;
    Hit(torso, 10);
    EXPECT_EQ(character->hitPoints(), 100);
    EXPECT_FALSE(torso->Broken);
}

TEST_F(DamageTest, HitPointsRunningOutAtExactlyZeroBreakEveryPart) {
    obstacle->DamageFactor = 100;
    // Priced by speed, a hit at 0 would cost nothing. The test relies on the obstacle charging a
    // fixed price by default: 100 against a MaxHP of 100.
    Hit(torso, 0);
    EXPECT_TRUE(character->IsDead);
    EXPECT_TRUE(torso->Broken);
    EXPECT_TRUE(arm->Broken);
    EXPECT_FALSE(arm->GetComponent<HingeJoint2D>()->enabled());
    // One cut-off per part: two buzzes; only the part with a hinge spawns a blast.
    EXPECT_EQ(Hard(), 2);
    EXPECT_EQ(Blasts(), 1u);
    engine->Frame(0.02f);
    // The part is marked broken at once, but its component is checked for being switched off only
    // after a frame has run.
    EXPECT_FALSE(torso->enabled());
}

TEST_F(DamageTest, AHitThatKillsAndCutsCutsThePartTwice) {
    arm->Fragile = true;
    // A hit of 100 exceeds both the arm's 5 and the character's 100, so the arm is cut once for
    // itself and once more when death breaks every part.
    arm->Fragility = 5;
    obstacle->DamageFactor = 100;
    Hit(arm, 0);
    EXPECT_TRUE(character->IsDead);
    // Both blasts come from the arm, as the torso has no hinge.
    EXPECT_EQ(Blasts(), 2u);
    // Two buzzes for the arm's two cuts and one for the torso.
    EXPECT_EQ(Hard(), 3);
}

TEST_F(DamageTest, BleedingSpraysDropsForTwoSecondsAndIsNotExtended) {
    auto* blood = arm->gameObject().AddComponent<BloodEmitter>();
    blood->bloodPrefab = engine->assets().LoadTemplate("templates/drop");
    blood->emitPeriod = 0.45f;
    // Drops are spawned under this object, which is why they are counted among the character's
    // children below.
    blood->parent = &character->gameObject();
    engine->Frame(0.02f);
    blood->StartBloodEmitting();
    engine->RunFrames(50, 0.02f);  // one second in
    // Called again with one second left: a restart would bring the remaining time back to 2.
    blood->StartBloodEmitting();
    EXPECT_NEAR(blood->remaining(), 1.0f, 0.03f);
    // 1.2 s, enough to outlast the remaining second.
    engine->RunFrames(60, 0.02f);
    EXPECT_EQ(blood->remaining(), 0);
    std::vector<GameObject*> drops;
    for (Transform* t : character->transform().children())
        if (t->gameObject().name() == "Drop") drops.push_back(&t->gameObject());
    // The next drop would be due at 2.25 s, after the bleeding has ended.
    EXPECT_EQ(drops.size(), 5u);  // at 0, 0.45, 0.9, 1.35 and 1.8 s
    // Sprayed along the emit point's up direction at 2 units a second.
    Vec2 v = drops.front()->GetComponent<Rigidbody2D>()->velocity();
    EXPECT_NEAR(v.Length(), 2, 1e-3);
}

TEST_F(DamageTest, SlowMotionStartsDeepAndEasesBackAndIdleHoldsNormalSpeed) {
    auto* scaler = engine->CreateGameObject("Slow")->AddComponent<TimeScaler>();
    scaler->damageTimeScale = 0.8f;
    scaler->damageTimeScaleDuration = 0.5f;
    engine->Frame(0.02f);
    engine->time().SetTimeScale(0);  // someone paused
    // Frames still reach the scaler at time scale 0, so it can lift the pause by itself.
    engine->Frame(0.02f);
    EXPECT_EQ(engine->time().timeScale(), 1);  // lasts one frame while the scaler idles
    scaler->DoDamageTimeScale();
    engine->Frame(0.02f);
    // The dip goes to 1 - damageTimeScale: 1 - 0.8 = 0.2.
    EXPECT_NEAR(engine->time().timeScale(), 0.2f, 1e-4);
    float last = 0.2f;
    // The limit of 200 frames ends the loop if the scale never gets back to 1; the last check then
    // fails instead of the test hanging.
    for (int i = 0; i < 200 && engine->time().timeScale() < 1; ++i) {
        engine->Frame(0.02f);
        // The scale may stand still for a frame but must not drop again on its way back.
        EXPECT_GE(engine->time().timeScale(), last);
        last = engine->time().timeScale();
    }
    EXPECT_EQ(engine->time().timeScale(), 1);
}

}  // namespace
}  // namespace tw
