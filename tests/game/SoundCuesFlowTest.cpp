#include <gtest/gtest.h>

#include <algorithm>

#include "game/LevelFixture.h"
#include "platform/audio/AudioDevice.h"
#include "platform/physics/Rigidbody2D.h"

namespace tw {
namespace {

using test::kFrame;

// The session flow with a recording sound device: what the rope, the swing and the finish
// ask for.
class SoundCuesFlowTest : public test::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        AudioDevice::Install(&sound);
        PlayerProfile::SetDefaultCharacterName("Hero");
        AddFlow();
        engine.RunFrames(10, kFrame);
    }
    void TearDown() override {
        AudioDevice::Install(nullptr);
        LevelTest::TearDown();
    }
    // The whoosh as last fed: volume and pitch.
    PlayParams Whoosh() const {
        for (auto r = sound.requests.rbegin(); r != sound.requests.rend(); ++r)
            if (r->kind == RecordingAudioDevice::Kind::Loop && r->effect == "whoosh")
                return r->params;
        return {-1, -1, 0};
    }

    RecordingAudioDevice sound;
};

TEST_F(SoundCuesFlowTest, TheRopeShootsAndLetsGoTheSwingWhooshesAndAPassPlaysOnce) {
    // Hanging in the lobby is no shot.
    EXPECT_TRUE(sound.Played().empty());
    Touch(true);  // takes control on the lobby's rope
    engine.Frame(kFrame);
    Touch(false);
    engine.Frame(kFrame);
    Touch(true);
    engine.Frame(kFrame);
    Touch(false);
    engine.RunFrames(8, kFrame);  // a tap in the first levels holds for a fifth of a second
    EXPECT_EQ(sound.Played(),
              (std::vector<std::string>{"rope_release", "rope_shot", "rope_release"}));

    // Louder and higher with the torso's speed; silent when slow.
    struct Case {
        float speed;
        float volume, pitch;
    };
    for (Case c : {Case{0, 0, 0.8f}, Case{10, 0.15f, 1.1f}, Case{30, 0.6f, 1.4f}}) {
        SCOPED_TRACE(c.speed);
        Body()->GetComponent<Rigidbody2D>()->SetVelocity({c.speed, 0});
        MoveTo(5);
        engine.Frame(kFrame);
        EXPECT_NEAR(Whoosh().volume, c.volume, 0.02f);
        EXPECT_NEAR(Whoosh().pitch, c.pitch, 0.02f);
    }

    sound.requests.clear();
    MoveTo(36);
    engine.RunFrames(10, kFrame);
    const std::vector<std::string> played = sound.Played();
    EXPECT_EQ(std::count(played.begin(), played.end(), "level_passed"), 1);
}

}  // namespace
}  // namespace tw
