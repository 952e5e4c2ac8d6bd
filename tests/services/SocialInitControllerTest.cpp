/*
 * Drives SocialInitController through real scene loads against two kinds of SDK: the desktop
 * service, which answers during the load, and a fake that answers later from a thread of its own.
 * The fixture gives a test its own data directory, engine and log capture. A test installs its
 * service first and then calls LoadScene, because the controller looks for the service once its
 * scene runs. Results are read from the service's activation count, the engine's time scale and
 * the captured log. Work reported from another thread takes effect in the next engine.Frame, so
 * those tests check the state both before and after a frame.
 */
#include "services/SocialInitController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/social/SocialService.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

const char* kFailed = "Failed to initialise the social SDK";

class SocialInitControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry::Get().Register<SocialInitController>("SocialInitController");
        // The queue is shared by the whole process, so callbacks left over from an earlier test
        // are cleared out before this one loads a scene.
        MainThreadQueue::Global().Drain();
        // Process id plus test name keeps parallel runs and neighbouring tests out of each other's
        // data.
        dir = fs::temp_directory_path() /
              ("tw-social-init-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override {
        engine.UnloadScene();
        SocialService::Install(nullptr);
        fs::remove_all(dir);
    }
    // A scene with the controller on one object, as the game's scenes carry it.
    void LoadScene() {
        // A second call replaces the scene, which is how the tests get a new controller while the
        // same service stays installed.
        engine.UnloadScene();
        nlohmann::json scene = {
            {"objects",
             {{{"name", "Social"}, {"components", {{{"type", "SocialInitController"}}}}}}}};
        ASSERT_TRUE(engine.BuildScene(scene, "social"));
        engine.Frame(0.02f);
    }
    // Counts lines equal to the whole text, so a longer line that merely contains it is not
    // counted; log.Contains is the substring check.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& line : log.Lines()) n += line.text == text;
        return n;
    }

    fs::path dir;
    // Declared before log, so the engine is built before capturing starts and destroyed after it
    // ends.
    Engine engine;
    test::LogCapture log;
};

TEST_F(SocialInitControllerTest, TwoSceneLoadsInitialiseOnceAndActivateTwice) {
    DesktopSocialService sdk(dir);
    SocialService::Install(&sdk);
    LoadScene();
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(sdk.Activations(), 1);
    LoadScene();
    EXPECT_EQ(sdk.Activations(), 2);
    EXPECT_EQ(Count("Social (desktop): Init: initialised; 0 earlier app activations."), 1);
    // This would be the service's reply to a repeated Init. Its absence shows that the second
    // controller skips Init and goes straight to activation.
    EXPECT_EQ(Count("Social (desktop): Init: already initialised."), 0);
    EXPECT_EQ(Count(kFailed), 0);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SocialInitControllerTest, HidingStopsTimeAndShowingRestoresExactlyOne) {
    DesktopSocialService sdk(dir);
    SocialService::Install(&sdk);
    LoadScene();
    LoadScene();  // the hide callback of the first scene's Init reaches this scene's controller
    // Half speed tells the two possible outcomes of showing apart: going back to the earlier 0.5,
    // or setting exactly 1, which is what is expected below.
    engine.time().SetTimeScale(0.5f);
    sdk.OnWindowFocusChanged(false);
    // No frame runs in between: a focus change reported on the main thread is applied at once.
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    double before = engine.time().time();
    engine.Frame(0.02f);
    EXPECT_EQ(engine.time().time(), before);
    sdk.OnWindowFocusChanged(true);
    EXPECT_EQ(engine.time().timeScale(), 1.0f);

    // Reported from another thread, it waits for the main thread's next frame.
    engine.time().SetTimeScale(0.5f);
    // The join makes sure the report has been made before the check, so the unchanged 0.5 means it
    // is queued and not merely late.
    std::thread([&] { sdk.OnWindowFocusChanged(false); }).join();
    EXPECT_EQ(engine.time().timeScale(), 0.5f);
    engine.Frame(0.02f);
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    std::thread([&] { sdk.OnWindowFocusChanged(true); }).join();
    engine.Frame(0.02f);
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
}

TEST_F(SocialInitControllerTest, AFailedInitialisationLogsOneLineAndActivatesNothing) {
    fs::create_directories(dir);
    // A regular file stands where the service's path needs a directory, so "file/data" cannot be
    // created, whatever the user's permissions. The temporary stream closes at the end of the
    // statement, leaving the file on disk.
    std::ofstream(dir / "file") << "x";
    DesktopSocialService sdk(dir / "file" / "data");
    SocialService::Install(&sdk);
    LoadScene();
    EXPECT_FALSE(sdk.IsInitialized());
    EXPECT_EQ(Count(kFailed), 1);
    EXPECT_FALSE(log.Contains("ActivateApp"));
    EXPECT_EQ(sdk.Activations(), 0);
}

// An SDK that finishes its initialisation on a thread of its own, later.
class LateSocialService final : public SocialService {
public:
    bool IsInitialized() const override { return initialized; }
    // Keeps the completion callback for Finish and drops the hide callback; a later Init
    // overwrites the one kept.
    void Init(InitCompleteCallback done, HideGameCallback) override { pending = std::move(done); }
    void ActivateApp() override { ++activations; }
    // The result is stored before the callback runs, so whoever handles the callback can already
    // read it from IsInitialized. Joining means the callback has returned by the time Finish does.
    void Finish(bool works) {
        initialized = works;
        std::thread([&] { pending(); }).join();
    }

    std::atomic<bool> initialized{false};
    int activations = 0;
    InitCompleteCallback pending;
};

TEST_F(SocialInitControllerTest, ALateInitialisationIsHandledOnTheMainThread) {
    LateSocialService sdk;
    SocialService::Install(&sdk);
    LoadScene();
    sdk.Finish(true);
    EXPECT_EQ(sdk.activations, 0);  // not on the SDK's thread
    engine.Frame(0.02f);
    EXPECT_EQ(sdk.activations, 1);

    // A controller gone before the SDK answers gets nothing.
    sdk.initialized = false;
    // With the flag cleared, the new scene's controller asks for Init again, and pending now
    // belongs to that controller.
    LoadScene();
    engine.UnloadScene();
    // A failure is reported because a controller still alive would log kFailed for it, so the zero
    // count below proves that the answer was dropped.
    sdk.Finish(false);
    engine.Frame(0.02f);
    EXPECT_EQ(Count(kFailed), 0);
    EXPECT_EQ(sdk.activations, 1);
}

}  // namespace
}  // namespace tw
