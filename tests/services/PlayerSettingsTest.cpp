#include "services/PlayerSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <tuple>

#include "character/BreakableCharacter.h"
#include "character/CameraControl.h"
#include "effects/BlinkPanel.h"
#include "platform/ads/FakeAdService.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundSettings.h"
#include "platform/device/VibrationDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "services/Vibrator.h"
#include "support/LogCapture.h"
#include "support/StoredValue.h"

namespace tw {
namespace {

using test::Stored;

class PlayerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefStore::Install(store.get());
        AdService::Install(&ads);
        PlayerSettings::ResetForNewLaunch();
    }
    void TearDown() override {
        PlayerSettings::ResetForNewLaunch();
        AdService::Install(nullptr);
        PrefStore::Install(nullptr);
    }
    void Put(const char* key, const Stored& value) { test::PutStored(*store, key, value); }
    Stored Get(const char* key) const { return test::GetStored(*store, key); }
    // The next run of the game on the same device.
    static void Relaunch() { PlayerSettings::ResetForNewLaunch(); }

    std::unique_ptr<PrefStore> store = PrefStore::InMemory();
    FakeAdService ads;
};

// Each flag reads its stored 0 or 1; anything else is one line and the default, and stays
// stored as it was.
TEST_F(PlayerSettingsTest, StoredFlagsReadBackAndBadOnesGiveTheDefaultWithOneLine) {
    const struct {
        const char* key;
        bool (*read)();
        bool fallback;
    } flags[] = {
        {PlayerSettings::kVibrationKey, PlayerSettings::VibrationOn, true},
        {PlayerSettings::kReduceMotionKey, PlayerSettings::ReduceMotion, false},
        {PlayerSettings::kFirstSwingKey, PlayerSettings::FirstSwingMade, false},
    };
    const struct {
        Stored value;
        std::optional<bool> reads;  // none: the default
        size_t errors;
    } cases[] = {
        {std::nullopt, std::nullopt, 0},
        {0, false, 0},
        {1, true, 0},
        {2, std::nullopt, 1},
        {-1, std::nullopt, 1},
        {std::string("yes"), std::nullopt, 1},
    };
    for (const auto& f : flags)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << f.key << " " << testing::PrintToString(c.value));
            for (const auto& other : flags) store->DeleteKey(other.key);
            Put(f.key, c.value);
            Relaunch();
            test::LogCapture log;
            EXPECT_EQ(f.read(), c.reads.value_or(f.fallback));
            EXPECT_EQ(f.read(), c.reads.value_or(f.fallback));  // read once a launch
            EXPECT_EQ(log.Errors().size(), c.errors);
            EXPECT_EQ(Get(f.key), c.value);
        }
}

// A change is stored at once and is what the next launch reads; a bad stored value is
// replaced by the first change.
TEST_F(PlayerSettingsTest, ChangesAreStoredAndSurviveARelaunch) {
    store->SetString(PlayerSettings::kReduceMotionKey, "much");
    test::LogCapture log;
    PlayerSettings::SetVibrationOn(false);
    PlayerSettings::SetReduceMotion(true);
    PlayerSettings::SetFirstSwingMade();
    PlayerSettings::SetSoundVolume(135);  // kept within 0 to 100
    PlayerSettings::SetSoundMuted(true);
    Relaunch();
    EXPECT_FALSE(PlayerSettings::VibrationOn());
    EXPECT_TRUE(PlayerSettings::ReduceMotion());
    EXPECT_TRUE(PlayerSettings::FirstSwingMade());
    EXPECT_EQ(PlayerSettings::SoundVolume(), 100);
    EXPECT_TRUE(PlayerSettings::SoundMuted());
    EXPECT_EQ(store->GetInt(PlayerSettings::kReduceMotionKey), 1);
    EXPECT_EQ(store->GetInt(SoundSettings::kVolumeKey), 100);
    PlayerSettings::SetSoundVolume(-20);
    EXPECT_EQ(store->GetInt(SoundSettings::kVolumeKey), 0);
}

// The sound's settings reach the device at once, and the window's copy is the same one: a
// bad stored volume is one line a run, however often it is read.
TEST_F(PlayerSettingsTest, SoundChangesReachTheDeviceAndABadVolumeIsOneLine) {
    store->SetString(SoundSettings::kVolumeKey, "loud");
    RecordingAudioDevice device;
    AudioDevice::Install(&device);
    {
        test::LogCapture log;
        EXPECT_EQ(SoundSettings::Current().volumePercent, 100);  // the window opens
        EXPECT_EQ(PlayerSettings::SoundVolume(), 100);           // the panel opens
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    PlayerSettings::SetSoundVolume(PlayerSettings::SoundVolume() - PlayerSettings::kVolumeStep);
    PlayerSettings::SetSoundMuted(true);
    EXPECT_EQ(SoundSettings::Current().volumePercent, 90);
    EXPECT_TRUE(SoundSettings::Current().muted);
    ASSERT_EQ(device.requests.size(), 2u);
    EXPECT_EQ(device.requests[0].kind, RecordingAudioDevice::Kind::Volume);
    EXPECT_FLOAT_EQ(device.requests[0].params.volume, 0.9f);
    EXPECT_EQ(device.requests[1].kind, RecordingAudioDevice::Kind::Mute);
    AudioDevice::Install(nullptr);
}

// Vibration switched off drops every request before it reaches the device.
TEST_F(PlayerSettingsTest, VibrationOffDropsEveryRequest) {
    RecordingVibrationDevice device;
    VibrationDevice::Install(&device);
    Vibrator::ResetInstanceForTesting();
    Vibrator::MakeVibrationLight();
    PlayerSettings::SetVibrationOn(false);
    Vibrator::MakeVibrationLight();
    Vibrator::MakeVibrationHard();
    PlayerSettings::SetVibrationOn(true);
    Vibrator::MakeVibrationHard();
    EXPECT_EQ(device.calls().size(), 2u);
    Vibrator::ResetInstanceForTesting();
    VibrationDevice::Install(nullptr);
}

// Either answer is stored as the consent scene stores any answer; the ads hear yes only
// after a yes, and a change later reaches them at once. An answer given before the ads'
// flag was kept could only have been yes.
TEST_F(PlayerSettingsTest, TheConsentAnswerIsStoredAndReachesTheAds) {
    EXPECT_FALSE(PlayerSettings::ConsentAnswered());
    EXPECT_FALSE(PlayerSettings::AdsConsent());
    PlayerSettings::AnswerConsent(false);
    EXPECT_TRUE(PlayerSettings::ConsentAnswered());
    EXPECT_FALSE(PlayerSettings::AdsConsent());
    EXPECT_EQ(store->GetInt(PlayerSettings::kConsentAnsweredKey), 1);
    EXPECT_EQ(store->GetInt(PlayerSettings::kAdsConsentKey, -1), 0);
    PlayerSettings::AnswerConsent(true);
    Relaunch();
    EXPECT_TRUE(PlayerSettings::AdsConsent());
    EXPECT_EQ(ads.consentUpdates, (std::vector<bool>{false, true}));

    store->DeleteKey(PlayerSettings::kAdsConsentKey);
    Relaunch();
    EXPECT_TRUE(PlayerSettings::AdsConsent());
}

// Reduced motion: no full-screen flash starts, and the camera holds still through a shake
// while drawing what a shake draws, so that play goes on exactly as without.
TEST_F(PlayerSettingsTest, ReducedMotionKeepsFlashesAndShakesOffButPlayTheSame) {
    auto run = [](bool reduce) {
        PlayerSettings::SetReduceMotion(reduce);
        Random::Global().Seed(5);
        Engine engine;
        auto* flash = engine.CreateGameObject("Flash")->AddComponent<BlinkPanel>();
        GameObject* target = engine.CreateGameObject("Target");
        GameObject* cam = engine.CreateGameObject("Camera");
        cam->AddComponent<Camera>();
        auto* control = cam->AddComponent<CameraControl>();
        auto* character = target->AddComponent<BreakableCharacter>();
        character->objectToCameraFollow = target;
        control->objectToFollow = character;
        engine.Frame(0.02f);
        flash->Blink();
        const Vec3 still = cam->transform().position();
        control->Shake();
        engine.Frame(0.02f);
        const bool moved = !(cam->transform().position() == still);
        return std::make_tuple(flash->blinking(), moved, Random::Global().Range(0.0f, 1.0f));
    };
    auto [flashOff, movedOff, nextOff] = run(false);
    auto [flashOn, movedOn, nextOn] = run(true);
    EXPECT_TRUE(flashOff);
    EXPECT_TRUE(movedOff);
    EXPECT_FALSE(flashOn);
    EXPECT_FALSE(movedOn);
    EXPECT_EQ(nextOn, nextOff);
}

}  // namespace
}  // namespace tw
