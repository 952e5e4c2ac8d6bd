#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "character/BreakableCharacter.h"
#include "character/BreakablePart.h"
#include "character/Coin.h"
#include "character/FlipCounter.h"
#include "character/HurtingObstacle.h"
#include "platform/audio/AudioDevice.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/RenderTypes.h"
#include "profile/ProfileFixture.h"
#include "services/Sounds.h"

namespace tw {
namespace {

constexpr float kDt = 1.0f / 32;

// A one-part character flying through a row of coins and a lone one further on, turning a
// full turn, then into a saw; what the game asked the sound device for along the way.
class SoundCuesTest : public test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        auto& r = TypeRegistry::Get();
        r.Register<Coin>("Coin");
        r.Register<FlipCounter>("FlipCounter");
        r.Register<BreakablePart>("BreakablePart");
        r.Register<BreakableCharacter>("BreakableCharacter");
        r.Register<HurtingObstacle>("HurtingObstacle");
        engine.time().SetFixedDeltaTime(kDt);
        Sounds::ResetForTesting();
    }
    void TearDown() override {
        AudioDevice::Install(nullptr);
        Sounds::ResetForTesting();
        ProfileTest::TearDown();
    }

    struct End {
        Vec2 at;
        int coins;
        int flips;
        float hitPoints;
        bool operator==(const End&) const = default;
    };

    void Place(const char* name, Vec2 at, float radius, bool trigger) {
        GameObject* o = engine.CreateGameObject(name);
        o->transform().SetPosition({at.x, at.y, 0});
        auto* shape = o->AddComponent<CircleCollider2D>();
        shape->radius = radius;
        shape->isTrigger = trigger;
        if (trigger)
            o->AddComponent<Coin>();
        else
            o->AddComponent<HurtingObstacle>()->DamageFactor = 1000;
    }

    End Play() {
        GameObject* root = engine.CreateGameObject("Character");
        auto* character = root->AddComponent<BreakableCharacter>();
        GameObject* torso = engine.CreateGameObject("Torso", root);
        auto* body = torso->AddComponent<Rigidbody2D>();
        body->gravityScale = 0;
        torso->AddComponent<CircleCollider2D>()->radius = 0.2f;
        auto* part = torso->AddComponent<BreakablePart>();
        part->parent = character;
        character->Parts = {part};
        root->AddComponent<FlipCounter>()->target = torso;
        for (float x : {1.0f, 2.0f, 3.0f, 14.0f}) Place("Coin", {x, 0}, 0.1f, true);
        Place("Saw", {0, 3}, 0.3f, false);

        body->SetVelocity({8, 0});
        engine.RunFrames(64, kDt);  // the row at 1/8 s apart, the lone coin 1.4 s later
        body->SetVelocity({0, 0});
        body->SetAngularVelocity(360);
        engine.RunFrames(40, kDt);  // one turn and a quarter
        body->SetAngularVelocity(0);
        torso->transform().SetPosition({0, 2, 0});
        body->SetVelocity({0, 8});
        engine.RunFrames(16, kDt);  // into the saw
        character->PassDamage(10);  // a dead character hit again does not die again
        engine.Frame(kDt);
        return {torso->transform().position().xy(), PlayerProfile::Coins(),
                PlayerProfile::FlipsToday(), character->hitPoints()};
    }
};

TEST_F(SoundCuesTest, CoinsClimbOverAStreakAndAFlipAndADeathPlayOnce) {
    RecordingAudioDevice sound;
    AudioDevice::Install(&sound);
    Play();

    std::vector<std::string> expected = {"coin", "coin",    "coin",  "coin",
                                         "flip", "saw_cut", "death", "saw_cut"};
    EXPECT_EQ(sound.Played(), expected);
    std::vector<float> pitches;
    for (const auto& r : sound.requests)
        if (r.effect == "coin") pitches.push_back(r.params.pitch);
    // Two and four semitones up over the row; the lone coin starts again.
    ASSERT_EQ(pitches.size(), 4u);
    EXPECT_FLOAT_EQ(pitches[0], 1.0f);
    EXPECT_FLOAT_EQ(pitches[1], std::exp2(2 / 12.0f));
    EXPECT_FLOAT_EQ(pitches[2], std::exp2(4 / 12.0f));
    EXPECT_FLOAT_EQ(pitches[3], 1.0f);
}

TEST_F(SoundCuesTest, HeadlessPlayNeverOpensTheSoundCardAndSoundChangesNothing) {
    End silent = Play();
    EXPECT_EQ(&AudioDevice::Current(), &NullAudioDevice::Silent());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    // The same play again, from a fresh profile and scene, with every request recorded.
    for (GameObject* o : engine.RootObjects())
        if (o != &game->gameObject()) engine.Destroy(o);
    engine.Frame(kDt);
    PlayerProfile::ResetForNewLaunch();
    store = PrefStore::InMemory();
    PrefStore::Install(store.get());
    Sounds::ResetForTesting();
    RecordingAudioDevice sound;
    AudioDevice::Install(&sound);
    End heard = Play();
    EXPECT_FALSE(sound.requests.empty());
    EXPECT_EQ(heard, silent);
}

}  // namespace
}  // namespace tw
