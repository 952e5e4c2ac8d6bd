/*
 * Puts each named screen up over the real Main scene, in process, and then runs the game binary
 * itself to check the command line option. The fixture installs the store, clock and ad service as
 * globals and loads the scene. Run applies the ShowScreen before each frame, and ScreensUp turns
 * what stands in the scene into a string that the tests compare with the expected name. The
 * in-process tests rebuild the whole fixture for each screen, so nothing carries over in the scene
 * or store. The process tests judge only the exit code, the printed text and the files left
 * behind.
 */
#include "app/ShowScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/EngineSettings.h"
#include "app/TouchScript.h"
#include "character/BreakableCharacter.h"
#include "game/Game.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "meta/RateUsManager.h"
#include "meta/RewardGiver.h"
#include "platform/ads/DesktopAdService.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"
#include "services/PlayerSettings.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

// The shipped Main scene as a --show run builds it: its own store in memory, the house ads
// as the run prepares them, a clock that stands at a morning in December.
class ShowScreenTest : public ::testing::Test {
protected:
    // The order matters: types are registered and the store, clock and ad service are installed
    // before the scene loads, so its objects find them from their first step. The globals get raw
    // pointers while the fixture keeps ownership. The fixed seed makes the random draws repeat
    // from run to run.
    void SetUp() override {
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        RegisterGameTypes();
        store = PrefStore::InMemory();
        PrefStore::Install(store.get());
        PlayerProfile::ResetForNewLaunch();
        PlayerSettings::ResetForNewLaunch();
        Clock::Install(&clock);
        Random::Global().Seed(3);
        auto assets = std::make_shared<Assets>(TW_ASSETS_DIR);
        engine = std::make_unique<Engine>(assets);
        EngineSettings::Load(*assets).ApplyTo(*engine);
        AdSettings settings = *AdSettings::Load(*assets, "settings/Ads");
        // Has to come before the service is built, since the service is handed these settings in
        // its constructor.
        ShowScreen::PrepareAds(settings);
        ads = std::make_unique<DesktopAdService>(*engine, settings, 1);
        AdService::Install(ads.get());
        ASSERT_TRUE(engine->LoadSceneNow(ShowScreen::kScene));
    }
    // The scene and engine go first, while the store, clock and ad service their objects may use
    // are still installed. The ad service is uninstalled before it is destroyed, so the global
    // never points at a dead object. Tests also call this by hand, followed by SetUp.
    void TearDown() override {
        engine->UnloadScene();
        engine.reset();
        AdService::Install(nullptr);
        ads.reset();
        PlayerProfile::ResetForNewLaunch();
        Clock::Install(nullptr);
        PrefStore::Install(nullptr);
    }
    // Applies the show before every frame, not just once, and then the touches, so both act on the
    // frame that follows. The cast drops a part of a frame: 0.1 seconds is about six frames, 3
    // seconds about 180.
    void Run(ShowScreen& show, float seconds, TouchScript* touches = nullptr) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            show.Apply(*engine);
            if (touches) touches->Apply(*engine);
            engine->Frame(kFrame);
        }
    }
    // A path that finds no object counts as not active, and so does an object under an inactive
    // parent.
    bool Active(const char* path) const {
        GameObject* o = engine->Find(path);
        return o && o->activeInHierarchy();
    }
    // Every screen that can stand over the level, by the name --show gives it.
    std::string ScreensUp() const {
        // Joins the names with spaces in the fixed order of the checks below, so a comparison with
        // a single name also proves that no other listed screen is up. Shop and pause together
        // would give "shop pause".
        std::string up;
        auto add = [&up](bool on, const char* name) {
            if (on) up += (up.empty() ? "" : " ") + std::string(name);
        };
        add(Active("Reward"), "reward");
        add(Active("Ladder Result"), "ladder-result");
        add(Active("Shop"), "shop");
        add(engine->FindObjectOfType<RateUsManager>() != nullptr, "rate-us");
        add(ads->OnScreen() == AdType::Interstitial, "ads");
        add(Active("Failed"), "failed");
        add(Active("Passed"), "passed");
        // Playing counts only without Pause, and settings only without its How To Play panel, so
        // the inner screen is reported alone.
        add(Active("Playing") && !Active("Pause"), "playing");
        add(Active("Pause"), "pause");
        add(Active("Settings") && !Active("Settings/Panel/How To Play"), "settings");
        add(Active("Settings/Panel/How To Play"), "how-to-play");
        add(Active("Toast"), "share");
        add(ads->OnScreen() == AdType::NonSkippableVideo, "video");
        // Must stay last: the lobby is named only when nothing was added before it, because the
        // overlays leave it active beneath them.
        add(up.empty() && Active("Lobby"), "lobby");
        return up;
    }
    GameManager& Flow() const { return *Game::Instance()->GameManager; }

    // Not renewed by SetUp, so it gathers the errors of all the cases in a test.
    test::LogCapture log;
    std::unique_ptr<PrefStore> store;
    FakeClock clock{std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + std::chrono::hours{10})};
    std::unique_ptr<Engine> engine;
    std::unique_ptr<DesktopAdService> ads;
};

// Each screen comes up on its own within the first frames and is still up past the flow's
// two-second delays; the overlays stand over the lobby, the rest replace it.
TEST_F(ShowScreenTest, EachScreenComesUpAloneAndStays) {
    // The checks run long after the table is built, on a rebuilt engine, so they look objects up
    // through the fixture when called instead of capturing pointers.
    struct Case {
        const char* name;
        bool overLobby;
        std::function<void()> check;
        const char* up = nullptr;  // what stands over the level, when not the name
    };
    const Case cases[] = {
        {"reward", false,
         [this] {
             RewardGiver& giver = *Flow().rewardGiver;
             EXPECT_EQ(giver.QuestNameText->text, "Make 15 flips");
             // The video is ready, so the doubled reward is offered.
             EXPECT_EQ(giver.MainButtonText->text, "Double Reward");
         }},
        {"ladder-result", false,
         [this] {
             EXPECT_EQ(engine->Find("Ladder Result/Panel/Row 3/Name")->GetComponent<Text>()->text,
                       "3. You");
         }},
        {"shop", false,
         [this] {
             // Two characters are free: the next is the third price.
             EXPECT_EQ(engine->Find("Shop/Panel/Next/Price")->GetComponent<Text>()->text, "500");
         }},
        {"rate-us", true, [this] { EXPECT_TRUE(Flow().shopActive); }},
        {"ads", true, [] {}},
        {"failed", false, [this] { EXPECT_TRUE(Flow().character->IsDead); }},
        {"passed", false, [this] { EXPECT_EQ(Flow().LevelPassedText->text, "Level 7 passed"); }},
        {"lobby", true,
         [this] {
             EXPECT_EQ(engine->Find("Lobby/Hint")->GetComponent<Text>()->text, "Tap to start");
             EXPECT_TRUE(Active("Lobby/Ladder"));
         }},
        {"first-lobby", true,
         [this] {
             // ScreensUp reports "lobby" for this row and the one before it; the hint text is what
             // tells them apart.
             EXPECT_EQ(engine->Find("Lobby/Hint")->GetComponent<Text>()->text,
                       "Hold to swing, let go to fly");
         },
         "lobby"},
        {"playing", false, [this] { EXPECT_TRUE(Active("Playing/Pause Button")); }},
        {"pause", false, [this] { EXPECT_EQ(engine->time().timeScale(), 0.0f); }},
        {"settings", true, [] {}},
        {"how-to-play", true, [] {}},
        {"consent", false, [] {}},
        {"share", true,
         [this] {
             EXPECT_EQ(engine->Find("Toast/Text")->GetComponent<Text>()->text,
                       "Copied to clipboard");
         }},
        {"video", true, [] {}},
    };
    // A screen added to ShowScreen without a row here fails at this count.
    ASSERT_EQ(std::size(cases), ShowScreen::Names().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once and will run TearDown after the test, so
        // tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        std::optional<ShowScreen> show = ShowScreen::Named(c.name);
        ASSERT_TRUE(show);
        // The conversion to std::string compares the text, not the two pointers.
        if (show->Scene() != std::string(ShowScreen::kScene)) {
            // A scene of its own, asked before the game: the run loads it instead.
            EXPECT_STREQ(show->Scene(), "GDPR");
            ASSERT_TRUE(engine->LoadSceneNow(show->Scene()));
            Run(*show, 0.1f);
            EXPECT_TRUE(Active("Consent/Panel/Accept"));
            EXPECT_TRUE(Active("Consent/Panel/Decline"));
            EXPECT_TRUE(Active("Consent/Panel/Policy"));
            continue;
        }
        const std::string up = c.up ? c.up : c.name;
        Run(*show, 0.1f);
        EXPECT_EQ(ScreensUp(), up);
        EXPECT_EQ(Active("Lobby"), c.overLobby);
        // Runs only at the early sample; the later one repeats just the screen and lobby checks.
        c.check();
        Run(*show, 3.0f);
        EXPECT_EQ(ScreensUp(), up);
        EXPECT_EQ(Active("Lobby"), c.overLobby);
    }
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// The screens the flow takes down by itself stay up through a tap, as they do in play: a tap
// there neither starts the level again nor brings the next one.
TEST_F(ShowScreenTest, TheFailedAndPassedScreensStayUpThroughATap) {
    for (const char* name : {"failed", "passed"}) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        ShowScreen show = *ShowScreen::Named(name);
        std::optional<TouchScript> tap = TouchScript::Parse("1-1.2");
        Run(show, 3.0f, &*tap);
        EXPECT_EQ(ScreensUp(), name);
        EXPECT_FALSE(Active("Playing"));
        // The passed screen's label reads "Level 7" while the stored number is 6, one lower.
        EXPECT_EQ(PlayerProfile::CurrentLevel(), 6);
    }
}

struct Result {
    int code;
    std::string output;
};

// Waits for the game to exit and returns its standard output and errors together. The strings
// reach the shell unquoted, so a value in them must hold no spaces. The code is -1 when the
// process did not exit normally, for example when a signal ended it.
Result RunGame(const std::string& environment, const std::string& args) {
    // Lies in the test's own temporary folder, not in a TMPDIR passed through the environment, so
    // it cannot show up in a folder the caller checks for leftovers.
    fs::path out = fs::temp_directory_path() / ("tw-show-out-" + std::to_string(::getpid()));
    std::string command =
        environment + " " + TW_GAME_BINARY + " " + args + " > " + out.string() + " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(out);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// A shown screen plays in a scratch folder it removes again: neither the player's data
// folder nor anything else is left written.
TEST(ShowScreenRunTest, LeavesThePlayersDataAloneAndCleansUp) {
    fs::path root = fs::temp_directory_path() / ("tw-show-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home");
    fs::create_directories(root / "tmp");
    // The data folder is not created beforehand, so a game that made it would leave home no longer
    // empty.
    std::string environment = "HOME=" + (root / "home").string() +
                              " XDG_DATA_HOME=" + (root / "home/data").string() +
                              " TMPDIR=" + (root / "tmp").string();
    Result run = RunGame(environment, "--show ladder-result --headless --frames 30");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(fs::is_empty(root / "home"));
    EXPECT_TRUE(fs::is_empty(root / "tmp"));
    fs::remove_all(root);
}

TEST(ShowScreenRunTest, AnUnknownScreenIsRejectedWithTheNames) {
    Result run = RunGame("", "--show attic --headless --frames 1");
    EXPECT_NE(run.code, 0);
    for (const std::string& name : ShowScreen::Names())
        EXPECT_NE(run.output.find(name), std::string::npos) << name;
    EXPECT_NE(RunGame("", "--show shop --data-dir /nonexistent --headless --frames 1").code, 0);
}

}  // namespace
}  // namespace tw
