#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/EngineSettings.h"
#include "character/BreakableCharacter.h"
#include "character/CameraControl.h"
#include "character/FlipCounter.h"
#include "platform/device/VibrationDevice.h"
#include "platform/engine/Template.h"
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

constexpr float kDt = 0.02f;

// A character with a counter watching its torso, a main camera, a recording vibrator, and
// label and effect templates in a scratch folder.
class FlipCounterTest : public test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        RegisterRenderTypes();
        auto& r = TypeRegistry::Get();
        r.Register<FlipCounter>("FlipCounter");
        r.Register<CameraControl>("CameraControl");
        r.Register<BreakableCharacter>("BreakableCharacter");
        // The device is lent by pointer from a fixture member, so TearDown has to take it out
        // again before the fixture is gone.
        VibrationDevice::Install(&vibrations);
        Vibrator::ResetInstanceForTesting();

        // The process id keeps test processes that run at once out of each other's folder.
        dir = fs::temp_directory_path() / ("tw-flips-" + std::to_string(::getpid()));
        fs::create_directories(dir / "templates");
        // The stream is a temporary that closes at the end of its statement, so the file is
        // complete before Assets is pointed at the folder.
        std::ofstream(dir / "templates" / "label.json")
            << R"({"name": "CoinLabel", "components": [{"type": "TextMesh", "text": "+1"}]})";
        std::ofstream(dir / "templates" / "burst.json") << R"({"name": "Burst"})";
        assets = std::make_shared<Assets>(dir);

        GameObject* cam = engine.CreateGameObject("Camera");
        cam->AddComponent<Camera>();
        camera = cam->AddComponent<CameraControl>();

        NewCharacter();
    }
    void TearDown() override {
        Vibrator::ResetInstanceForTesting();
        VibrationDevice::Install(nullptr);
        fs::remove_all(dir);
        ProfileTest::TearDown();
    }

    // A character at (10, 0) whose counter watches a torso at (1, 2) from it; started.
    void NewCharacter() {
        body = engine.CreateGameObject("Character");
        body->transform().SetPosition({10, 0, 0});
        character = body->AddComponent<BreakableCharacter>();
        torso = engine.CreateGameObject("Torso", body);
        torso->transform().SetLocalPosition({1, 2, 0});
        auto* counter = body->AddComponent<FlipCounter>();
        counter->target = torso;
        counter->CoinLabelPrefab = assets->LoadTemplate("templates/label");
        counter->VFXPrefab = assets->LoadTemplate("templates/burst");
        // The counter's target and prefabs must be set before this frame, which starts it. The
        // totals are read afterwards, so checks see only what later turns add.
        engine.Frame(kDt);  // start steps
        coinsBefore = PlayerProfile::Coins();
        flipsBefore = PlayerProfile::FlipsToday();
    }
    // Turns the torso by `degrees` in frames of at most 10 degrees each.
    void Turn(float degrees) {
        float left = degrees;
        while (std::fabs(left) > 0) {
            // The last step is exactly what is left, so the subtraction ends on a true zero and no
            // rounding rest keeps the loop alive. Turn(-1079) makes 107 steps of -10 and one of
            // -9. Steps this small also leave no doubt about the direction, which a jump of more
            // than 180 degrees would.
            float step = std::fabs(left) > 10 ? std::copysign(10.0f, left) : left;
            torso->transform().Rotate(step);
            left -= step;
            engine.Frame(kDt);
        }
    }
    int Flips() const { return PlayerProfile::FlipsToday() - flipsBefore; }
    std::vector<GameObject*> Spawned(const char* name) const {
        std::vector<GameObject*> out;
        // Only direct children are searched, so finding an object here also proves that it was
        // parented to the character.
        for (Transform* t : body->transform().children())
            if (t->gameObject().name() == name) out.push_back(&t->gameObject());
        return out;
    }

    RecordingVibrationDevice vibrations;
    fs::path dir;
    std::shared_ptr<Assets> assets;
    CameraControl* camera = nullptr;
    GameObject* body = nullptr;
    BreakableCharacter* character = nullptr;
    GameObject* torso = nullptr;
    int coinsBefore = 0;
    int flipsBefore = 0;
};

TEST_F(FlipCounterTest, FlipsAreCountedOnTheNetRotation) {
    struct Case {
        const char* name;
        std::vector<float> turns;
        int flips;
    };
    // The results fit the most whole turns the net angle has been away from its start, on either
    // side. After 360, turning back by 1079 ends at -719: one whole turn on the other side,
    // already paid for. One degree more reaches -720, a second whole turn, and pays again.
    const Case cases[] = {
        {"there and back", {300, -300}, 0},
        {"exactly one turn", {360}, 1},
        {"just short", {359.9f}, 0},
        {"clockwise", {-360}, 1},
        {"two turns", {720}, 2},
        {"back past the start", {360, -1079}, 1},
        {"net 720 the other way", {360, -1080}, 2},
    };
    for (const Case& c : cases) {
        // A fresh character for each case brings the net angle back to zero and renews the totals
        // that Flips() subtracts.
        engine.Destroy(body);
        NewCharacter();
        for (float t : c.turns) Turn(t);
        EXPECT_EQ(Flips(), c.flips) << c.name;
        EXPECT_EQ(PlayerProfile::Coins() - coinsBefore, c.flips) << c.name;
    }
}

TEST_F(FlipCounterTest, AFlipPaysShakesBuzzesAndSpawnsAtTheTorsoUnderTheCharacter) {
    Turn(355);
    EXPECT_EQ(Flips(), 0);
    EXPECT_TRUE(Spawned("CoinLabel").empty());
    // Cleared just before the flip, so that a value found later can only come from it.
    camera->shakeDuration = 0;
    // Five degrees fit in one step, so exactly one frame runs and the shake can have lost at most
    // one kDt: between 0.06 and 0.08 is left.
    Turn(5);
    EXPECT_EQ(Flips(), 1);
    EXPECT_EQ(PlayerProfile::Coins(), coinsBefore + 1);
    EXPECT_EQ(vibrations.calls().size(), 1u);
    // Set to 0.08 in this frame; the camera may already have run its countdown once.
    EXPECT_GE(camera->shakeDuration, 0.08f - kDt - 1e-6f);
    EXPECT_LE(camera->shakeDuration, 0.08f + 1e-6f);

    // Placed at the torso, upright although the torso is turned, as the character's children.
    torso->transform().Rotate(30);
    engine.Frame(kDt);
    for (const char* name : {"CoinLabel", "Burst"}) {
        auto spawned = Spawned(name);
        ASSERT_EQ(spawned.size(), 1u) << name;
        // The character at (10, 0) plus the torso's offset (1, 2) gives (11, 2).
        EXPECT_EQ(spawned[0]->transform().position(), (Vec3{11, 2, 0})) << name;
        EXPECT_EQ(spawned[0]->transform().rotation(), 0) << name;
    }
    EXPECT_NE(Spawned("CoinLabel")[0]->GetComponent<TextMesh>(), nullptr);
}

TEST_F(FlipCounterTest, FlipsOfAFallingTorsoAfterDeathStillPay) {
    character->IsDead = true;
    torso->transform().SetParent(nullptr);  // the body falls apart
    // The counter sits on the character and still watches the detached torso. The turn passes -360
    // and -720, so it pays twice, and both bursts must still hang under the character.
    Turn(-725);
    EXPECT_EQ(Flips(), 2);
    EXPECT_EQ(PlayerProfile::Coins(), coinsBefore + 2);
    EXPECT_EQ(Spawned("Burst").size(), 2u);
}

// The flips of one jump (no rope holding on between them) are named, each label larger than
// the one before, and the count pays a coin each as ever.
TEST_F(FlipCounterTest, ASecondFlipInOneJumpIsADoubleFlip) {
    Turn(725);
    std::vector<GameObject*> labels = Spawned("CoinLabel");
    ASSERT_EQ(labels.size(), 2u);
    TextMesh* first = labels[0]->GetComponent<TextMesh>();
    TextMesh* second = labels[1]->GetComponent<TextMesh>();
    EXPECT_EQ(first->text, "Flip! +1");
    EXPECT_EQ(second->text, "Double flip! +1");
    EXPECT_GT(second->characterSize, first->characterSize);
    EXPECT_EQ(body->GetComponent<FlipCounter>()->flipsThisJump(), 2);
    EXPECT_EQ(PlayerProfile::Coins(), coinsBefore + 2);
    const std::pair<int, const char*> names[] = {
        {1, "Flip! +1"}, {2, "Double flip! +1"}, {3, "Triple flip! +1"}, {5, "5 flips! +1"}};
    for (const auto& [n, text] : names) EXPECT_EQ(FlipCounter::LabelText(n), text) << n;
}

// The shipped character's flip label: while the torso tumbles on and drifts away, the label
// stays upright over the spot of the flip, rises there and fades out before it goes.
TEST_F(FlipCounterTest, TheShippedLabelRisesAndFadesWhereTheFlipWasMade) {
    engine.Destroy(body);
    auto shipped = std::make_shared<Assets>(TW_ASSETS_DIR);
    RegisterPhysicsTypes();
    EngineSettings::Load(*shipped);
    GameObject* hero =
        engine.Instantiate(*shipped->LoadTemplate("templates/characters/spiderman"), {0, 50, 0});
    Transform* spinning = hero->transform().Find("TorsoUpper");
    for (auto* rb : hero->GetComponentsInChildren<Rigidbody2D>()) rb->gravityScale = 0;
    engine.Frame(kDt);

    // Turned and carried along by hand (a kinematic torso) until a label appears.
    auto* driven = spinning->gameObject().GetComponent<Rigidbody2D>();
    driven->bodyType = BodyType::Kinematic;
    auto drive = [&] {
        driven->SetVelocity({8, 0});
        driven->SetAngularVelocity(900);
        engine.Frame(kDt);
    };
    TextMesh* label = nullptr;
    for (int i = 0; i < 40 && !label; ++i) {
        drive();
        for (TextMesh* t : hero->GetComponentsInChildren<TextMesh>())
            if (t->gameObject().name() == "FlipLabel") label = t;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Flip! +1");
    Ref<GameObject> shown = &label->gameObject();
    const Vec3 start = shown->transform().position();
    const float alpha = label->color.a;
    float lastY = start.y, lastAlpha = alpha;
    bool faded = false;
    int frames = 0;
    for (; frames < 100; ++frames) {
        drive();
        if (!shown) break;
        const Transform& t = shown->transform();
        EXPECT_EQ(t.rotation(), 0) << frames;
        EXPECT_NEAR(t.position().x, start.x, 1e-4) << frames;
        EXPECT_GE(t.position().y, lastY) << frames;
        EXPECT_LE(label->color.a, lastAlpha) << frames;
        faded |= label->color.a < alpha * 0.5f;
        lastY = t.position().y;
        lastAlpha = label->color.a;
    }
    EXPECT_GT(lastY, start.y + 0.5f);  // it rose
    EXPECT_TRUE(faded);
    EXPECT_LT(frames, 100);                          // and went
    EXPECT_GT(spinning->position().x, start.x + 2);  // while the torso moved well away
}

}  // namespace
}  // namespace tw
