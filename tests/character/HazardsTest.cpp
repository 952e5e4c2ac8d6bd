/*
 * Checks saws, coins and the speed cap in a small hand-built scene. The fixture links a manager, a
 * level controller and a character to the game root, and tests change or cut those links to see
 * how the hazards react. Movement tests set a saw's fields before its first frame and then compare
 * positions frame by frame; contact tests drop or place round bodies and let physics bring them
 * together. Effects are counted as root objects and vibrations through the recording device.
 * CoinTest adds one coin and its starting totals to the same scene.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "app/EngineSettings.h"
#include "character/BreakableCharacter.h"
#include "character/BreakablePart.h"
#include "character/CameraControl.h"
#include "character/Coin.h"
#include "character/HurtingObstacle.h"
#include "character/RollingSaw.h"
#include "character/VelocityLimiter.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "platform/device/VibrationDevice.h"
#include "platform/engine/Template.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderers.h"
#include "profile/ProfileFixture.h"
#include "services/Vibrator.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Binary-exact frame time, so timers land on zero without rounding.
constexpr float kDt = 1.0f / 32;

// Pushes its body far past any cap in every Update, later than the limiter's order.
class Booster : public Component {
public:
    // The late order is the point: a cap applied during the limiter's own Update would be
    // overwritten here, and the body would keep a speed of 40.
    static void Reflect(TypeBuilder<Booster>& b) { b.ExecutionOrder(100); }
    void Update() override { GetComponent<Rigidbody2D>()->SetVelocity({0, 40}); }
};

// A root with a manager, a level controller and a character; a main camera to shake; a
// recording vibrator; effect templates in a scratch folder.
class HazardsTest : public test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        auto& r = TypeRegistry::Get();
        r.Register<RollingSaw>("RollingSaw");
        r.Register<Coin>("Coin");
        r.Register<VelocityLimiter>("VelocityLimiter");
        r.Register<BreakablePart>("BreakablePart");
        r.Register<BreakableCharacter>("BreakableCharacter");
        r.Register<HurtingObstacle>("HurtingObstacle");
        r.Register<CameraControl>("CameraControl");
        r.Register<Booster>("Booster");
        // The global device now points into this fixture, so TearDown must uninstall it before the
        // fixture goes away.
        VibrationDevice::Install(&vibrations);
        Vibrator::ResetInstanceForTesting();

        dir = fs::temp_directory_path() / ("tw-hazards-" + std::to_string(::getpid()));
        fs::create_directories(dir / "templates");
        std::ofstream(dir / "templates" / "sparkle.json") << R"({"name": "Sparkle"})";
        std::ofstream(dir / "templates" / "shards.json") << R"({"name": "Shards"})";
        assets = std::make_shared<Assets>(dir);

        manager = engine.CreateGameObject("GameManager")->AddComponent<GameManager>();
        manager->SetEnabled(false);  // only holds the character here; the flow is not under test
        level = engine.CreateGameObject("LevelController")->AddComponent<LevelController>();
        character = engine.CreateGameObject("Character")->AddComponent<BreakableCharacter>();
        manager->character = character;
        // The links are made by hand. Later tests set them to null, or destroy the root, to take
        // away one step of the way to the character.
        game->GameManager = manager;
        game->LevelController = level;
        GameObject* cam = engine.CreateGameObject("Camera");
        cam->AddComponent<Camera>();
        camera = cam->AddComponent<CameraControl>();
    }
    void TearDown() override {
        Vibrator::ResetInstanceForTesting();
        VibrationDevice::Install(nullptr);
        fs::remove_all(dir);
        ProfileTest::TearDown();
    }

    RollingSaw* Saw(Vec2 at, bool solid = false) {
        GameObject* o = engine.CreateGameObject("Saw");
        o->transform().SetPosition({at.x, at.y, 0});
        o->AddComponent<SpriteRenderer>()->shape = SpriteShape::Saw;
        // Without a collider the saw is moved by its own script alone, which is what the position
        // tests need. The caller still has time to set fields, as nothing starts before the next
        // frame.
        if (solid) {
            o->AddComponent<CircleCollider2D>();
            o->AddComponent<HurtingObstacle>();
        }
        return o->AddComponent<RollingSaw>();
    }
    GameObject* Ball(const char* name, Vec2 at, float radius, bool part) {
        GameObject* o = engine.CreateGameObject(name);
        o->transform().SetPosition({at.x, at.y, 0});
        // The body falls under gravity unless the test sets its gravityScale to 0. Only with
        // `part` set does it count as a piece of a character.
        o->AddComponent<Rigidbody2D>();
        o->AddComponent<CircleCollider2D>()->radius = radius;
        if (part) o->AddComponent<BreakablePart>();
        return o;
    }
    int Vibrations() const { return static_cast<int>(vibrations.calls().size()); }
    int Count(const char* name) const {
        int n = 0;
        // Looks at root objects only, so an effect spawned under some parent would count as
        // missing.
        for (GameObject* o : engine.RootObjects()) n += o->name() == name;
        return n;
    }

    RecordingVibrationDevice vibrations;
    fs::path dir;
    std::shared_ptr<Assets> assets;
    GameManager* manager = nullptr;
    LevelController* level = nullptr;
    BreakableCharacter* character = nullptr;
    CameraControl* camera = nullptr;
};

TEST_F(HazardsTest, TheSawSpinsAt45DegreesPerSecondPerUnitOfRollSpeed) {
    for (float speed : {1.0f, 2.5f, -4.0f}) {
        RollingSaw* saw = Saw({0, 0});
        saw->RollSpeed = speed;
        engine.RunFrames(16, kDt);
        // 16 frames of 1/32 s make half a second: a speed of 2.5 gives 56.25 degrees, and -4 gives
        // -90, so the sign sets the direction.
        EXPECT_NEAR(saw->transform().rotation(), 0.5f * 45 * speed, 1e-4) << speed;
        engine.Destroy(&saw->gameObject());
    }
}

TEST_F(HazardsTest, TheSawRunsAlongItsVectorFirstPausesThenTurnsBack) {
    RollingSaw* saw = Saw({1, 3});
    saw->MoveVector = {2, -1};
    // Times are whole numbers of frames, so the saw arrives exactly at its end point and the pause
    // ends exactly on a frame.
    saw->MoveTime = 4 * kDt;
    saw->StopDelay = 2 * kDt;
    saw->RollSpeed = 3;
    // Fractions of MoveVector from the start point, frame by frame: the first frame turns,
    // four frames run out, the arrival frame and one more pause, then the way back.
    const float expected[] = {0, 0.25f, 0.5f, 0.75f, 1, 1, 0.75f, 0.5f, 0.25f, 0, 0, 0.25f};
    for (float f : expected) {
        engine.Frame(kDt);
        Vec3 p = saw->transform().position();
        // A fraction of 0.25 means (1.5, 2.75): the vector (2, -1) is added to the start point (1,
        // 3), not taken as a target.
        EXPECT_NEAR(p.x, 1 + 2 * f, 1e-5) << "frame " << engine.time().frameCount();
        EXPECT_NEAR(p.y, 3 - f, 1e-5) << "frame " << engine.time().frameCount();
    }
    // Moving keeps the spin.
    EXPECT_NEAR(saw->transform().rotation(), 12 * kDt * 45 * 3, 1e-3);
}

TEST_F(HazardsTest, ANewRunStartsWhereTheLastOneActuallyEnded) {
    RollingSaw* saw = Saw({0, 0});
    saw->MoveVector = {7, 0};
    // Each frame covers 7 / 3.5 = 2 units. After three steps the saw is at 6 with half a frame of
    // time left, and the fourth step is still a full one, to 8.
    saw->MoveTime = 3.5f * kDt;  // the fourth step overshoots to 8/7 of the run
    saw->StopDelay = 0;
    std::vector<float> xs;
    for (int i = 0; i < 9; ++i) {
        engine.Frame(kDt);
        xs.push_back(saw->transform().position().x);
    }
    // Out to 8, and back by a full 8 from there: home again, not one short of it.
    const std::vector<float> expected = {0, 2, 4, 6, 8, 6, 4, 2, 0};
    // Stops the test before the loop could index past the shorter list.
    ASSERT_EQ(xs.size(), expected.size());
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-4) << i;
}

TEST_F(HazardsTest, WithoutAPauseTheSawTurnsInTheFrameItArrives) {
    // A negative delay has to act just like zero.
    for (float delay : {0.0f, -1.0f}) {
        RollingSaw* saw = Saw({0, 0});
        saw->MoveVector = {4, 0};
        saw->MoveTime = 4 * kDt;
        saw->StopDelay = delay;
        // One frame for the first turn and four of one unit each bring the saw to x = 4. The very
        // next frame must already show 3; a pause would leave it at 4.
        engine.RunFrames(5, kDt);
        EXPECT_NEAR(saw->transform().position().x, 4, 1e-5) << delay;
        engine.Frame(kDt);
        EXPECT_NEAR(saw->transform().position().x, 3, 1e-5) << delay;
        engine.Destroy(&saw->gameObject());
    }
}

TEST_F(HazardsTest, ASawWithoutMoveTimeOnlySpinsAndKeepsItsFirstDirection) {
    for (float moveTime : {0.0f, -1.0f}) {
        RollingSaw* saw = Saw({1, 2});
        saw->MoveVector = {4, 0};
        saw->MoveTime = moveTime;
        saw->RollSpeed = 1;
        engine.RunFrames(20, kDt);
        // Compared exactly, so even a tiny drift, or a NaN from dividing by a zero MoveTime, would
        // fail.
        EXPECT_EQ(saw->transform().position(), (Vec3{1, 2, 0})) << moveTime;
        // Given a run now, it still starts out along +MoveVector: no turn happened before.
        saw->MoveTime = 4 * kDt;
        // The first frame sets up the run and four more carry it from x = 1 to 5. Had the
        // direction flipped during the idle frames, it would end at -3.
        engine.RunFrames(5, kDt);
        EXPECT_NEAR(saw->transform().position().x, 5, 1e-5) << moveTime;
        engine.Destroy(&saw->gameObject());
    }
}

TEST_F(HazardsTest, TheSawTakesTheLevelsTintAtStart) {
    // Set before the saw's first frame, because the tint is taken when the saw starts.
    level->LevelDesignConfig.SawColor = {0.5f, 0.25f, 0.125f, 1};
    RollingSaw* saw = Saw({0, 0});
    engine.Frame(kDt);
    EXPECT_EQ(saw->GetComponent<SpriteRenderer>()->color, (Color{0.5f, 0.25f, 0.125f, 1}));

    // No level controller on the root: the template's tint stays.
    game->LevelController = nullptr;
    RollingSaw* plain = Saw({3, 0});
    engine.Frame(kDt);
    // White is the renderer's own colour here, so a saw that finds no level controller must leave
    // it alone.
    EXPECT_EQ(plain->GetComponent<SpriteRenderer>()->color, Color::White());
}

TEST_F(HazardsTest, OnlyABurningCharacterSmashesTheSawAndItKeepsColliding) {
    RollingSaw* saw = Saw({0, 0}, true);
    saw->DestroyEffect = assets->LoadTemplate("templates/shards");
    auto* sprite = saw->GetComponent<SpriteRenderer>();

    // A body part, but the character is not burning, so touching the saw must not smash it.
    GameObject* first = Ball("First", {0, 1.5f}, 0.25f, true);
    engine.RunFrames(40, 0.02f);
    // The saw's radius of 0.5 plus the ball's 0.25 puts the resting centre at 0.75.
    EXPECT_NEAR(first->transform().position().y, 0.75f, 0.05f);  // landed on the saw
    EXPECT_TRUE(sprite->enabled());
    EXPECT_EQ(Count("Shards"), 0);
    EXPECT_EQ(Vibrations(), 0);

    engine.Destroy(first);
    character->IsBurning = true;
    // Not a body part, and still it smashes the saw: what counts is that the character burns, not
    // what makes the contact.
    GameObject* second = Ball("Second", {0, 1.5f}, 0.25f, false);
    // Stops in the very frame of the smash. The shake check below relies on that, as it allows for
    // exactly one countdown of 0.02 from 0.08.
    for (int i = 0; i < 40 && sprite->enabled(); ++i) engine.Frame(0.02f);
    EXPECT_FALSE(sprite->enabled());
    EXPECT_EQ(Count("Shards"), 1);
    EXPECT_EQ(engine.Find("Shards")->transform().position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(Vibrations(), 1);
    EXPECT_NEAR(camera->shakeDuration, 0.08f - 0.02f, 1e-6);

    // Still there, still hard, still hurting; and no second smash for later contacts.
    engine.RunFrames(40, 0.02f);
    // Resting at the same height as the first ball shows that the hidden saw still has its full
    // shape.
    EXPECT_NEAR(second->transform().position().y, 0.75f, 0.05f);
    EXPECT_TRUE(saw->GetComponent<CircleCollider2D>()->enabled());
    EXPECT_NE(saw->GetComponent<HurtingObstacle>(), nullptr);
    // Placed 0.6 to the side, it clears the ball on top, since their radii add up to 0.5, but
    // still hits the saw, where they add up to 0.75.
    Ball("Third", {0.6f, 2.5f}, 0.25f, false);
    engine.RunFrames(40, 0.02f);
    EXPECT_EQ(Count("Shards"), 1);
    EXPECT_EQ(Vibrations(), 1);
}

TEST_F(HazardsTest, WithNoCharacterManagerOrRootNothingBurns) {
    RollingSaw* saw = Saw({0, 0}, true);
    // The way to the character is cut one link at a time: first the character, then the manager,
    // then the root. Each stage drops a new ball so that a fresh contact asks the question again.
    manager->character = nullptr;
    Ball("First", {0, 1.5f}, 0.25f, true);
    engine.RunFrames(40, 0.02f);
    game->GameManager = nullptr;
    Ball("Second", {0.6f, 2.5f}, 0.25f, true);
    engine.RunFrames(40, 0.02f);
    engine.Destroy(&game->gameObject());  // no root at all
    Ball("Third", {-0.6f, 2.5f}, 0.25f, true);
    engine.RunFrames(40, 0.02f);
    // One check at the end covers all three stages, because a smash hides the sprite for good.
    EXPECT_TRUE(saw->GetComponent<SpriteRenderer>()->enabled());
    EXPECT_EQ(Vibrations(), 0);
}

class CoinTest : public HazardsTest {
protected:
    void SetUp() override {
        // Must come first: it registers the types and creates the assets that the coin's effect is
        // loaded from.
        HazardsTest::SetUp();
        GameObject* o = engine.CreateGameObject("Coin");
        o->transform().SetPosition({2, 1, 0});
        // As a trigger the coin reports contacts without stopping anything, so bodies pass through
        // it.
        o->AddComponent<CircleCollider2D>()->isTrigger = true;
        o->AddComponent<SpriteRenderer>()->shape = SpriteShape::Circle;
        coin = o->AddComponent<Coin>();
        coin->VFXPrefab = assets->LoadTemplate("templates/sparkle");
        coinsBefore = PlayerProfile::Coins();
        todayBefore = PlayerProfile::CoinsCollectedToday();
    }
    Coin* coin = nullptr;
    int coinsBefore = 0;
    int todayBefore = 0;
};

TEST_F(CoinTest, SomethingThatIsNotABodyPartPassesThroughAndTheCoinStays) {
    Ball("Rock", {2, 2}, 0.2f, false);
    // Two seconds, enough for the rock to fall from y = 2 through a coin centred at y = 1.
    engine.RunFrames(64, kDt);  // falls through the coin and on
    EXPECT_NE(engine.Find("Coin"), nullptr);
    EXPECT_TRUE(coin->GetComponent<SpriteRenderer>()->enabled());
    EXPECT_EQ(PlayerProfile::Coins(), coinsBefore);
    EXPECT_EQ(Count("Sparkle"), 0);

    // A shape whose parent is a body part, on an object that is not one itself.
    GameObject* torso = engine.CreateGameObject("Torso");
    torso->transform().SetPosition({2, 2, 0});
    torso->AddComponent<Rigidbody2D>();
    torso->AddComponent<BreakablePart>();
    // The strap's shape moves with the torso's body, but the coin must judge the object that
    // carries the shape, and that one has no BreakablePart.
    engine.CreateGameObject("Strap", torso)->AddComponent<CircleCollider2D>()->radius = 0.2f;
    engine.RunFrames(64, kDt);
    EXPECT_EQ(PlayerProfile::Coins(), coinsBefore);
    EXPECT_TRUE(coin->GetComponent<SpriteRenderer>()->enabled());
}

TEST_F(CoinTest, TwoPartsInOneStepPayOneCoinAndTheCoinGoesASecondLater) {
    // Both parts start 0.2 from the coin's centre, well inside it, so both contacts arrive in the
    // same step. Without gravity they also stay there for the rest of the test.
    for (float dx : {-0.2f, 0.2f}) {
        GameObject* part = Ball("Part", {2 + dx, 1}, 0.1f, true);
        part->GetComponent<Rigidbody2D>()->gravityScale = 0;
    }
    engine.Frame(kDt);
    EXPECT_EQ(PlayerProfile::Coins(), coinsBefore + 1);
    EXPECT_EQ(PlayerProfile::CoinsCollectedToday(), todayBefore + 1);
    // Taking the coin only hides it at first; the object lives on until its second is over.
    EXPECT_FALSE(coin->GetComponent<SpriteRenderer>()->enabled());
    EXPECT_EQ(Vibrations(), 1);
    ASSERT_EQ(Count("Sparkle"), 1);  // at the top level, where the coin was, upright
    GameObject* sparkle = engine.Find("Sparkle");
    EXPECT_EQ(sparkle->transform().position(), (Vec3{2, 1, 0}));
    EXPECT_EQ(sparkle->transform().rotation(), 0);

    // With the frame of the pickup this makes 31 frames, one short of a full second.
    engine.RunFrames(30, kDt);
    EXPECT_NE(engine.Find("Coin"), nullptr);
    engine.Frame(kDt);  // 32 frames of 1/32 s
    EXPECT_EQ(engine.Find("Coin"), nullptr);
    // The parts lay inside the coin all that time, so staying in contact must not pay again.
    EXPECT_EQ(PlayerProfile::Coins(), coinsBefore + 1);
}

// The shipped coin and saw lose every renderer they carry, children included, the moment
// they are taken or smashed.
TEST_F(HazardsTest, TheShippedCoinAndSawHideTheirWholePictureAtOnce) {
    auto shipped = std::make_shared<Assets>(TW_ASSETS_DIR);
    EngineSettings::Load(*shipped);  // the layers the templates name
    // Needed for the saw, which breaks only for a burning character. The coin is taken either way.
    character->IsBurning = true;
    for (const char* name : {"templates/pickups/coin", "templates/hazards/saw"}) {
        GameObject* thing = engine.Instantiate(*shipped->LoadTemplate(name), {0, 0, 0});
        const auto renderers = thing->GetComponentsInChildren<WorldRenderer>();
        ASSERT_GE(renderers.size(), 3u) << name;  // a disc and its details
        // It is a body part because the coin pays for nothing else, and it is sent downwards to
        // reach the coin or saw within the 40 frames.
        GameObject* part = Ball("Part", {0, 1.2f}, 0.2f, true);
        part->GetComponent<Rigidbody2D>()->SetVelocity({0, -6});
        bool shown = true;
        for (int i = 0; i < 40 && shown; ++i) {
            engine.Frame(0.01f);
            // The root's own sprite marks the moment. The other renderers are then checked in that
            // same frame, so one hidden a frame late fails.
            shown = thing->GetComponent<SpriteRenderer>()->enabled();
        }
        ASSERT_FALSE(shown) << name;
        for (WorldRenderer* r : renderers)
            EXPECT_FALSE(r->enabled()) << name << ": " << r->gameObject().name();
        // Nothing comes back later (a spark, a shine), before the coin goes a second on.
        engine.RunFrames(20, 0.01f);
        // Fetched anew rather than reusing the first list, to catch a renderer added after the
        // pickup or smash.
        for (WorldRenderer* r : thing->GetComponentsInChildren<WorldRenderer>())
            EXPECT_FALSE(r->enabled()) << name << ": " << r->gameObject().name();
        engine.Destroy(part);
        engine.Destroy(thing);
        // Lets a frame pass before the next object is set up at the same spot.
        engine.Frame(0.01f);
    }
}

TEST_F(HazardsTest, TheSpeedCapCutsOnlyWhatIsStrictlyAboveIt) {
    struct Case {
        Vec2 velocity;
        float cap;
        Vec2 expected;
    };
    // At exactly the cap, (2, 7) would come back from a rescale a bit off: it must not be
    // rescaled at all.
    const float exact = Vec2{2, 7}.Length();
    // (6, 8) has length 10, so a cap of 5 halves it to (3, 4) and keeps its direction. The others
    // are at or below their cap and must come through unchanged.
    const Case cases[] = {{{6, 8}, 5, {3, 4}},
                          {{2, 7}, exact, {2, 7}},
                          {{3, 4}, 5, {3, 4}},
                          {{-0.5f, 1}, 5, {-0.5f, 1}}};
    for (const Case& c : cases) {
        GameObject* o = Ball("Body", {0, 0}, 0.2f, false);
        auto* rb = o->GetComponent<Rigidbody2D>();
        // Gravity would add to the velocity during the frame and spoil the exact comparison.
        rb->gravityScale = 0;
        o->AddComponent<VelocityLimiter>()->maxVelocityMagnitude = c.cap;
        rb->SetVelocity(c.velocity);
        engine.Frame(0.02f);
        Vec2 v = rb->velocity();
        if (c.velocity == c.expected) {
            // Exact equality is what catches a needless rescale; a tolerance would hide its small
            // rounding error.
            EXPECT_EQ(v, c.expected) << c.velocity.x;  // untouched, bit for bit
        } else {
            EXPECT_NEAR(v.x, c.expected.x, 1e-5);
            EXPECT_NEAR(v.y, c.expected.y, 1e-5);
        }
        // The next body is created at the same place, so this one goes first; two overlapping
        // bodies would push each other and change the velocity.
        engine.Destroy(o);
        engine.Frame(0.02f);
    }
}

TEST_F(HazardsTest, TheSpeedCapComesAfterEveryUpdate) {
    GameObject* o = Ball("Body", {0, 0}, 0.2f, false);
    o->GetComponent<Rigidbody2D>()->gravityScale = 0;
    o->AddComponent<VelocityLimiter>()->maxVelocityMagnitude = 5;
    o->AddComponent<Booster>();
    // Booster sets the speed back to 40 in each of the three frames, so ending at 5 shows that the
    // cap is applied after it and anew each time.
    engine.RunFrames(3, 0.02f);
    Vec2 v = o->GetComponent<Rigidbody2D>()->velocity();
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 5, 1e-5);
}

}  // namespace
}  // namespace tw
