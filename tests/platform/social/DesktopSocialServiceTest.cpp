/*
 * Drives the desktop social service against a real folder on disk and checks its activation count,
 * focus callbacks and log lines. Each test builds the service on a folder path of its own, calls
 * Init, then reports activations or focus changes, and reads back the count, the file or the
 * captured log. The count outlives the service object through that file, so a second object on the
 * same folder acts as the next run of the game.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/social/SocialService.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

class DesktopSocialServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("tw-social-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a crashed run may have left, and does not create the folder, so the first
        // test starts the service without one.
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    test::LogCapture log;
};

TEST_F(DesktopSocialServiceTest, InitialisesOnceCountsActivationsAcrossRunsAndLogsEachCall) {
    std::vector<bool> shown;
    int inits = 0;
    {
        // The inner scope destroys this service before the next one opens the same folder.
        DesktopSocialService sdk(dir);
        EXPECT_FALSE(sdk.IsInitialized());
        sdk.Init([&] { ++inits; }, [&](bool s) { shown.push_back(s); });
        EXPECT_TRUE(sdk.IsInitialized());
        sdk.ActivateApp();
        sdk.ActivateApp();
        sdk.Init([&] { ++inits; }, [&](bool) { ADD_FAILURE() << "a second hide callback"; });
        EXPECT_EQ(sdk.Activations(), 2);

        // Only changes reach the game, through the callback of the first Init.
        for (bool focused : {false, false, true, true, false}) sdk.OnWindowFocusChanged(focused);
        // The first false is already a change, so the service starts out as focused; the repeats
        // are dropped.
        EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
    }
    // The repeated Init still ran its completion callback, although its hide callback was ignored.
    EXPECT_EQ(inits, 2);
    DesktopSocialService nextRun(dir);
    nextRun.Init(nullptr, nullptr);
    nextRun.ActivateApp();
    EXPECT_EQ(nextRun.Activations(), 3);
    EXPECT_TRUE(log.Contains("Init: initialised; 0 earlier app activations."));
    EXPECT_TRUE(log.Contains("Init: already initialised."));
    EXPECT_TRUE(log.Contains("Init: initialised; 2 earlier app activations."));
    EXPECT_TRUE(log.Contains("ActivateApp: activation 3."));
    EXPECT_TRUE(log.Contains("window focus lost; game hidden."));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(DesktopSocialServiceTest, ACountAtOrPastTheIntCeilingStaysThereAndIsRewrittenWhole) {
    struct Case {
        const char* stored;
        int read;
    };
    for (const Case& c : {Case{"2147483647\n", INT32_MAX}, Case{"99999999999\n", INT32_MAX},
                          Case{"-5\n", 0}, Case{"many\n", 0}}) {
        SCOPED_TRACE(c.stored);
        fs::create_directories(dir);
        std::ofstream(dir / DesktopSocialService::kActivationsFile) << c.stored;
        DesktopSocialService sdk(dir);
        sdk.Init(nullptr, nullptr);
        EXPECT_EQ(sdk.Activations(), c.read);
        sdk.ActivateApp();
        // Adding one to INT32_MAX would overflow in the test itself, so the ceiling is handled
        // apart; "-5" and "many" both read as 0 and give 1.
        const int next = c.read == INT32_MAX ? INT32_MAX : c.read + 1;
        EXPECT_EQ(sdk.Activations(), next);
        std::ifstream in(dir / DesktopSocialService::kActivationsFile);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, std::to_string(next) + "\n");
        EXPECT_FALSE(
            fs::exists(dir / (std::string(DesktopSocialService::kActivationsFile) + ".tmp")));
        EXPECT_TRUE(log.Errors().empty());
        fs::remove_all(dir);
    }
}

TEST_F(DesktopSocialServiceTest, AnUnwritableDataFolderLeavesItUninitialisedAndFocusUnreported) {
    fs::create_directories(dir);
    std::ofstream(dir / "file") << "x";
    // "file" is a regular file, so no folder can be made beneath it, whatever rights the user has.
    DesktopSocialService sdk(dir / "file" / "sub");
    bool called = false;
    sdk.Init([&] { called = true; },
             [&](bool) { ADD_FAILURE() << "hidden while not initialised"; });
    EXPECT_TRUE(called);  // the attempt is over, whether it worked or not
    EXPECT_FALSE(sdk.IsInitialized());
    sdk.OnWindowFocusChanged(false);
    sdk.ActivateApp();
    EXPECT_EQ(sdk.Activations(), 0);
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("not initialised"), std::string::npos);
    EXPECT_NE(log.Errors()[1].find("ActivateApp before initialisation"), std::string::npos);
}

}  // namespace
}  // namespace tw
