/*
 * Checks the audio layer from stored settings up to real SDL output. The settings tests write raw
 * values into an in-memory preference store and read them back through SoundSettings. The device
 * tests swap the process-wide current AudioDevice, wrap the silent device in a request log whose
 * lines are parsed back as JSON, and open SdlAudioDevice on drivers that need no hardware. The
 * sound bank tests load the asset folder and a temporary folder with broken files. Installed
 * stores and devices are held by raw pointer, so each test must uninstall what it owns before that
 * object dies.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioRequestLog.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/audio/SoundBank.h"
#include "platform/audio/SoundSettings.h"
#include "platform/prefs/PrefStore.h"
#include "support/LogCapture.h"
#include "support/StoredValue.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

using test::Stored;

class SoundSettingsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with its own empty
    // store. TearDown runs before the members are destroyed, which takes the pointer out of use
    // while the store is still alive.
    void SetUp() override { PrefStore::Install(store.get()); }
    void TearDown() override { PrefStore::Install(nullptr); }
    void Put(const char* key, const Stored& value) { test::PutStored(*store, key, value); }
    Stored Get(const char* key) const { return test::GetStored(*store, key); }
    std::unique_ptr<PrefStore> store = PrefStore::InMemory();
};

TEST_F(SoundSettingsTest, StoredValuesReadBackAndBadOnesGiveTheDefaultWithOneLine) {
    struct Case {
        Stored volume, muted;
        int expectedVolume;
        bool expectedMuted;
        size_t errors;
    };
    // The errors column counts one line per bad key, not per load: 101 with "yes" gives 2, while
    // "loud" with a good 1 gives 1. A missing value is not an error. The good half of a mixed pair
    // still counts, so "loud" with 1 loads as volume 100 and muted.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 100, false, 0},
        {40, 1, 40, true, 0},
        {0, 0, 0, false, 0},
        {std::string("loud"), 1, 100, true, 1},
        {101, std::string("yes"), 100, false, 2},
        {-1, 2, 100, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expectedVolume << " " << c.errors);
        // The assignment destroys the previous store while it is still the installed one, so the
        // new store has to be installed before anything reads preferences.
        store = PrefStore::InMemory();
        PrefStore::Install(store.get());
        Put(SoundSettings::kVolumeKey, c.volume);
        Put(SoundSettings::kMutedKey, c.muted);
        // Capturing starts after the values are stored, so the count covers what loading says.
        test::LogCapture log;
        SoundSettings s = SoundSettings::Load();
        EXPECT_EQ(s.volumePercent, c.expectedVolume);
        EXPECT_EQ(s.muted, c.expectedMuted);
        EXPECT_EQ(log.Errors().size(), c.errors);
        // Reading keeps what was stored, bad or not.
        EXPECT_EQ(Get(SoundSettings::kVolumeKey), c.volume);
        EXPECT_EQ(Get(SoundSettings::kMutedKey), c.muted);
    }
}

TEST_F(SoundSettingsTest, MuteAndVolumeRoundTripEachThroughItsOwnKey) {
    // An unreadable volume makes the check sharp: Load turns it into 100 in memory, so a SaveMuted
    // that also wrote the volume would replace "loud" in the store.
    store->SetString(SoundSettings::kVolumeKey, "loud");
    test::LogCapture log;
    SoundSettings s = SoundSettings::Load();
    s.muted = true;
    s.SaveMuted();
    EXPECT_EQ(store->GetString(SoundSettings::kVolumeKey), "loud");  // untouched by the mute
    EXPECT_TRUE(SoundSettings::Load().muted);
    s.volumePercent = 35;
    s.SaveVolume();
    SoundSettings again = SoundSettings::Load();
    EXPECT_EQ(again.volumePercent, 35);
    EXPECT_FLOAT_EQ(again.Volume(), 0.35f);
    EXPECT_TRUE(again.muted);
}

TEST(AudioDeviceTest, TheSilentDeviceStandsInUntilAnotherIsInstalled) {
    // Addresses are compared, so it must be the one shared silent object and not merely another
    // silent device. This also relies on earlier tests in the process having uninstalled theirs.
    EXPECT_EQ(&AudioDevice::Current(), &NullAudioDevice::Silent());
    AudioDevice::Current().Play("coin");  // nothing to open, nothing to fail
    RecordingAudioDevice recorder;
    AudioDevice::Install(&recorder);
    AudioDevice::Current().Play("coin", {0.5f, 1.5f, -1});
    AudioDevice::Current().Loop("whoosh", 0.2f, 0.9f);
    // The recorder is a local, so it is uninstalled before the test ends and the current device
    // would be left dangling.
    AudioDevice::Install(nullptr);
    EXPECT_EQ(&AudioDevice::Current(), &NullAudioDevice::Silent());
    using K = RecordingAudioDevice::Kind;
    // A loop has no pan argument and is recorded with pan 0. The two calls to the silent device,
    // before and after, must leave no trace here.
    EXPECT_EQ(recorder.requests,
              (std::vector<RecordingAudioDevice::Request>{{K::Play, "coin", {0.5f, 1.5f, -1}},
                                                          {K::Loop, "whoosh", {0.2f, 0.9f, 0}}}));
}

// Every line of the sound log is one JSON object, whatever an effect's name holds.
TEST(AudioRequestLogTest, EffectNamesAreEscapedAndEveryLineReadsBack) {
    // The process id keeps test processes running at the same time from writing to one file.
    const fs::path path =
        fs::temp_directory_path() / ("tw-sound-log-" + std::to_string(::getpid()) + ".jsonl");
    // Each name after the first holds something JSON must escape. An unescaped newline would also
    // split one object over two lines and upset the line count below.
    const std::vector<std::string> names = {"coin", "say \"hi\"", "back\\slash", "new\nline",
                                            "tab\tand \x01"};
    {
        // The fixed clock makes the time predictable. 1.25, 0.5 and -0.5 are exact in binary, so
        // they survive float, text and double and can be compared with plain equality.
        AudioRequestLog log(NullAudioDevice::Silent(), path.string(), [] { return 1.25; });
        for (const std::string& name : names) log.Play(name, {0.5f, 1.25f, -0.5f});
        EXPECT_TRUE(log.Close());
    }
    std::ifstream in(path);
    size_t i = 0;
    for (std::string line; std::getline(in, line); ++i) {
        // With exceptions turned off, a malformed line comes back as a discarded value, so the
        // test can print that line.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        ASSERT_LT(i, names.size());
        EXPECT_EQ(j["effect"], names[i]);
        EXPECT_EQ(j["kind"], "play");
        EXPECT_EQ(j["time"], 1.25);
        EXPECT_EQ(j["pitch"], 1.25);
        EXPECT_EQ(j["pan"], -0.5);
    }
    // The loop alone would pass on an empty or shortened file; this catches missing lines.
    EXPECT_EQ(i, names.size());
    fs::remove(path);
}

// A log that cannot be written whole says so, once, and why: the caller fails the run.
TEST(AudioRequestLogTest, AFullDeviceOrAFolderIsAFailureWithItsReason) {
    struct Case {
        std::string path, says;
    };
    // The two paths fail at different moments: /dev/full opens but refuses the data with "no space
    // left", while a folder cannot be opened for writing at all.
    const Case cases[] = {
        {"/dev/full", "The sound log /dev/full is not complete: No space left on device."},
        {fs::temp_directory_path().string(), "Cannot write the sound log"},
    };
    for (const Case& c : cases) {
        test::LogCapture capture;
        AudioRequestLog log(NullAudioDevice::Silent(), c.path, [] { return 0.0; });
        // Ten plays against a single expected error line show that the failure is not repeated for
        // each request.
        for (int i = 0; i < 10; ++i) log.Play("coin", {});
        EXPECT_FALSE(log.Close()) << c.path;
        EXPECT_FALSE(log.ok()) << c.path;
        ASSERT_EQ(capture.Errors().size(), 1u) << c.path;
        EXPECT_NE(capture.Errors()[0].find(c.says), std::string::npos) << capture.Errors()[0];
    }
}

// The window's device on SDL's drivers that need no hardware: a missing driver is one line
// and silence; the dummy one opens, plays every effect at the ends of the pitch range and
// feeds the loop, and closing gives SDL's audio back. Opened in the background (as the window
// opens it), the game may set the volume and play meanwhile: silent until it is open, with
// the volume it was last given.
TEST(SdlAudioDeviceTest, OpensOnADriverOrSaysInOneLineWhyItIsSilent) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer serves only to tell an unset variable from an empty one.
    const std::string saved = before ? before : "";
    struct Case {
        const char* driver;
        bool opens;
        const char* line;
    };
    for (bool background : {false, true})
        for (Case c : {Case{"no-such-driver", false, "No sound: "},
                       Case{"dummy", true, "Sound on the dummy audio driver"}}) {
            SCOPED_TRACE(std::string(c.driver) + (background ? ", in the background" : ""));
            // SDL reads the variable when its audio starts, so it must be set before the device
            // opens.
            setenv("SDL_AUDIODRIVER", c.driver, 1);
            test::LogCapture log;
            {
                // The inner block destroys the device before the checks that SDL's audio is shut
                // down again.
                SdlAudioDevice device;
                if (background) {
                    device.OpenInBackground(fs::path(TW_ASSETS_DIR) / "sounds");
                    device.SetVolume(0.25f);
                    device.Play("coin", {1, 1, 0});
                    device.SetMuted(false);
                    // Opening has to be finished before open() and the log are checked, or the
                    // result would depend on the other thread's timing.
                    device.FinishOpening();
                    EXPECT_EQ(device.open(), c.opens);
                } else {
                    EXPECT_EQ(device.Open(fs::path(TW_ASSETS_DIR) / "sounds"), c.opens);
                }
                ASSERT_EQ(log.Lines().size(), 1u);
                // Searching backwards from position 0 can match only at the start, so this is a
                // "starts with" test.
                EXPECT_EQ(log.Lines()[0].text.rfind(c.line, 0), 0u) << log.Lines()[0].text;
                EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO) != 0, c.opens);
                EXPECT_EQ(device.OutputSeconds() >= 0, c.opens);
                device.SetVolume(0.5f);
                // These calls also run on the device that failed to open, where they must do no
                // harm. Pan is derived from pitch and runs from -0.75 up to 2.
                for (float pitch : {0.25f, 0.5f, 1.0f, 2.0f, 3.0f})
                    for (const char* effect : {"coin", "death", "whoosh", "nothing"})
                        device.Play(effect, {1, pitch, pitch - 1});
                // The loop is left running and muted, so closing has to cope with a sound still in
                // progress.
                device.Loop("whoosh", 1, 2);
                device.SetMuted(true);
            }
            EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
            EXPECT_TRUE(log.Errors().empty());
        }
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// The shipped effects: each reads, at the generator's format, loud enough to hear and with
// room below full scale.
TEST(SoundBankTest, TheShippedEffectsReadAtTheirLevels) {
    test::LogCapture log;
    SoundBank bank = SoundBank::Load(fs::path(TW_ASSETS_DIR) / "sounds");
    EXPECT_TRUE(log.Errors().empty());
    // Without a minimum count, an empty bank would skip the loop and pass.
    ASSERT_GE(bank.effects().size(), 9u);
    for (const auto& [name, pcm] : bank.effects()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pcm.rate, 22050);
        EXPECT_GT(pcm.Seconds(), 0.03);
        EXPECT_LT(pcm.Seconds(), 1.5);
        int peak = 0;
        // Widening to int first keeps the absolute value of -32768 representable.
        for (int16_t v : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // Converts the peak to decibels below full scale: a peak of 16384 gives about -6. The
        // limits allow peaks from roughly 8231 to 24572. An all-zero effect gives minus infinity
        // and fails the lower limit.
        double dbfs = 20 * std::log10(peak / 32767.0);
        EXPECT_LT(dbfs, -2.5);
        EXPECT_GT(dbfs, -12.0);
    }
}

TEST(SoundBankTest, AFileThatDoesNotReadSaysWhyAndTheRestStillLoad) {
    fs::path dir = fs::temp_directory_path() / ("tw-sounds-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(TW_ASSETS_DIR) / "sounds" / "coin.wav", dir / "coin.wav");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // bank loads.
    std::ofstream(dir / "text.wav") << "not a sound";
    {
        // A header that promises more samples than the file holds.
        std::ifstream in(dir / "coin.wav", std::ios::binary);
        // The first 100 bytes keep the original header with its full sample count, but hardly any
        // of the samples it announces.
        std::string head(100, '\0');
        in.read(head.data(), 100);
        std::ofstream(dir / "short.wav", std::ios::binary) << head;
    }
    test::LogCapture log;
    SoundBank bank = SoundBank::Load(dir);
    EXPECT_NE(bank.Find("coin"), nullptr);
    EXPECT_EQ(bank.Find("text"), nullptr);
    EXPECT_EQ(bank.Find("short"), nullptr);
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(log.Contains("text.wav is not a WAV file"));
    EXPECT_TRUE(log.Contains("short.wav is cut short"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tw
