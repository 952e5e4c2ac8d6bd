#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the path, so it is emptied before each test as well as after.
        data = fs::temp_directory_path() / ("tw-cli-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(data); }

    struct Result {
        // The game's exit code, or -1 when the command did not exit normally.
        int code;
        std::string output;
    };
    // A run that would hang is cut off, so the test fails instead of stalling.
    Result Run(const std::string& args, bool dataDir = true) {
        fs::path out = data / "out.txt";
        std::string command = "timeout 20 " + std::string(TW_GAME_BINARY) + " " + args +
                              (dataDir ? " --data-dir " + (data / "d").string() : "") + " > " +
                              out.string() + " 2>&1";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out)};
    }
    fs::path data;
};

TEST_F(CommandLineTest, NumbersOutOfRangeAreRefusedWithAShortMessage) {
    struct Case {
        const char* args;
        const char* message;  // null: accepted, the run ends cleanly
    };
    // 18446744073709551616 is 2^64 and 36893488147419103232 is 2^65. Both would wrap to 0 in 64
    // bits, so they show that overflow is refused, while 2^64 - 1 in the last row still passes.
    const Case cases[] = {
        {"--headless --frames 1 --after nan", "--after: must be a number of seconds from 0 to"},
        {"--headless --frames 1 --after inf", "--after: must be a number of seconds from 0 to"},
        {"--headless --frames 1 --after -1", "--after: must be a number of seconds from 0 to"},
        {"--headless --frames 0", "--frames: must be a whole number from 1 to"},
        {"--headless --frames 1.5", "--frames: must be a whole number from 1 to"},
        {"--headless --frames 1 --seed -1", "--seed: must be a whole number from 0 to"},
        {"--headless --frames 1 --seed 18446744073709551616", "--seed: must be a whole number"},
        {"--headless --frames 1 --seed 36893488147419103232", "--seed: must be a whole number"},
        {"--headless --autoplay --levels 0", "--levels: must be a whole number from 1 to 1000000"},
        {"--headless --autoplay --attempts -2", "--attempts: must be a whole number from 1 to"},
        {"--headless --autoplay --complexity 101", "--complexity: must be a whole number from 0"},
        {"--headless --autoplay --autoplay-style fast", "--autoplay-style: fast not in {normal,"},
        {"--benchmark-frames 0", "--benchmark-frames: must be a whole number from 1 to"},
        {"--headless --autoplay --jobs -1", "--jobs: must be a whole number from 0 to 1024"},
        {"--headless --jobs 2", "--jobs requires --autoplay"},
        {"--autoplay --jobs 2", "--jobs above 1 plays in headless worker processes"},
        {"--headless --autoplay --jobs 2 --record r.json", "it needs --headless and goes without"},
        // The edges of each range still pass.
        {"--headless --frames 1 --seed 0 --after 0", nullptr},
        {"--headless --frames 1 --seed 18446744073709551615 --after 86400", nullptr},
    };
    // The longest number given here has 20 digits, so echoing it does not match. A floating-point
    // limit written out in full would.
    const std::regex longNumber("[0-9]{25}");
    for (const Case& c : cases) {
        Result r = Run(c.args);
        EXPECT_FALSE(std::regex_search(r.output, longNumber)) << c.args << "\n" << r.output;
        if (!c.message) {
            EXPECT_EQ(r.code, 0) << c.args << "\n" << r.output;
            continue;
        }
        EXPECT_NE(r.code, 0) << c.args;
        // Matched as a part of the output, so a case can stop before the upper limit.
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

// A log whose size cannot be read (here a folder in its place) is left where it is.
TEST_F(CommandLineTest, ALogOfUnknownSizeIsNotRotated) {
    fs::create_directories(data / "d" / "tumblewick.log");
    Result r = Run("--headless --frames 1");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::is_directory(data / "d" / "tumblewick.log"));
    EXPECT_FALSE(fs::exists(data / "d" / "tumblewick.log.1"));
}

// Past 4 MiB the earlier runs' log moves aside whole, over the one moved aside before it, and
// this run's log starts afresh; up to 4 MiB the run adds to it.
TEST_F(CommandLineTest, ALogPastFourMebibytesIsRotatedWholeAndANewOneStarted) {
    constexpr size_t kLimit = 4u * 1024 * 1024;
    const fs::path folder = data / "d", log = folder / "tumblewick.log",
                   rotated = folder / "tumblewick.log.1";
    const std::string older = "a run before the last rotation\n";
    struct Case {
        const char* name;
        size_t size;
        bool rotates;
    };
    const Case cases[] = {
        {"at the limit", kLimit, false},
        {"a byte past it", kLimit + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Whole lines, the last one cut off, as a run killed while writing it leaves it.
        std::string previous(c.size, '.');
        for (size_t i = 79; i + 1 < c.size; i += 80) previous[i] = '\n';
        std::ofstream(log, std::ios::binary) << previous;
        std::ofstream(rotated, std::ios::binary) << older;

        Result r = Run("--headless --frames 1");
        EXPECT_EQ(r.code, 0) << r.output;
        const std::string now = ReadFile(log);
        const std::string thisRun = c.rotates ? now : now.substr(std::min(now.size(), c.size));
        // Compared whole, not printed: a failure would print megabytes.
        const std::string aside = ReadFile(rotated);
        EXPECT_TRUE(aside == (c.rotates ? previous : older)) << aside.size() << " bytes aside";
        if (!c.rotates) {
            EXPECT_TRUE(now.compare(0, c.size, previous) == 0) << now.size() << " bytes in the log";
        }
        EXPECT_TRUE(thisRun.starts_with("Tumblewick starting: ")) << thisRun.substr(0, 200);
        EXPECT_TRUE(thisRun.ends_with("Tumblewick stopped.\n")) << thisRun.substr(0, 200);
        EXPECT_LT(thisRun.size(), 4096u);
    }
}

TEST_F(CommandLineTest, TheAssetCheckFailsOnEngineSettingsOutOfRange) {
    fs::create_directories(data / "assets" / "settings");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // game reads it.
    std::ofstream(data / "assets" / "settings" / "engine.json")
        << R"({"physics": {"gravity": [0, 1e308], "velocityIterations": 2147483647}})";
    Result r = Run("--check-assets --assets " + (data / "assets").string());
    // Exactly 1, so a timeout or a crash does not count as a failed check.
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("FAILED settings/engine"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("engine.json: physics.gravity:"), std::string::npos) << r.output;
    // Both fields must be named: the check may not stop at the first bad value.
    EXPECT_NE(r.output.find("engine.json: physics.velocityIterations:"), std::string::npos);
}

TEST_F(CommandLineTest, VersionPrintsTheProjectsVersionAndExitsCleanly) {
    Result r = Run("--version", false);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::regex_match(r.output, std::regex("tumblewick [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << r.output;
}

// Paths from outside name whatever stands there: a pipe stays a pipe and gets the report, a
// full device fails the run with its reason, a folder where a file belongs is one clear line,
// a scene is only ever one of the assets' own.
TEST_F(CommandLineTest, FilesFromOutsideAreReadAndWrittenForWhatTheyAre) {
    const std::string assets = " --assets " + std::string(TW_ASSETS_DIR);
    const std::string bot =
        "--headless --autoplay --attempts 1 --seed 3 --clock \"12/23/2026 10:00:00\"" + assets;
    // A scene file outside the assets, reached by climbing out of their scenes folder.
    fs::copy_file(fs::path(TW_ASSETS_DIR) / "scenes" / "sandbox.json", data / "outside.json");
    const std::string climb =
        (fs::relative(data, fs::path(TW_ASSETS_DIR) / "scenes") / "outside").string();
    nlohmann::json replay = {{"tumblewickReplay", 1},
                             {"seed", 1},
                             {"clock", "12/23/2026 10:00:00"},
                             {"scene", climb},
                             {"frames", {{{"dt", 0.016}}}}};
    std::ofstream(data / "climbs.json") << replay.dump();
    fs::create_directories(data / "folder");
    fs::create_directories(data / "d" / "remote-config.json");
    ASSERT_EQ(::mkfifo((data / "pipe").c_str(), 0600), 0);
    // The pipe's reader, which the report's writer waits for.
    ASSERT_EQ(std::system(("timeout 20 cat " + (data / "pipe").string() + " > " +
                           (data / "piped.txt").string() + " &")
                              .c_str()),
              0);

    struct Case {
        std::string args;
        bool dataDir;
        int code;
        std::string says;
    };
    const std::vector<Case> cases = {
        {bot + " --report " + (data / "pipe").string(), true, 0, "summary: "},
        {"--headless --frames 60 --sound-log /dev/full" + assets, true, 1,
         "The sound log /dev/full is not complete: No space left on device."},
        {"--replay " + (data / "folder").string(), false, 2,
         "cannot be played: it cannot be read (it is a folder)."},
        {"--replay " + (data / "climbs.json").string() + assets, false, 2,
         "cannot be played: its scene \"" + climb.substr(0, 10)},
        {"--headless --frames 1 --scene " + climb + assets, true, 2,
         "is not a scene of the assets folder"},
        {"--headless --frames 30 --record " + (data / "rec.json").string() + assets, true, 0,
         "remote-config.json cannot be read (it is a folder)"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.args, c.dataDir);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(r.output.find("Loading scene " + climb), std::string::npos) << r.output;
    }
    struct ::stat st {};
    ASSERT_EQ(::lstat((data / "pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced by a file";
    EXPECT_NE(ReadFile(data / "piped.txt").find("tumblewick-autoplay-report"), std::string::npos);
    EXPECT_FALSE(fs::exists(data / "pipe.tmp"));
}

// A game that cannot end an attempt (game time standing still, or a character that never
// passes nor dies) stops the bot with the reason, instead of playing on without end.
TEST_F(CommandLineTest, TheBotStopsOnAGameThatMakesNoProgressAndSaysWhy) {
    struct Case {
        const char* name;
        const char* setting;
        nlohmann::json value;
        const char* says;
    };
    const Case cases[] = {
        {"no game time", "/time/maximumDeltaTime", 1e-300, "game time is not advancing"},
        {"gravity of 1000",
         "/physics/gravity",
         {0, -1000},
         "no attempt ended in 600 s of game time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path assets = data / "assets";
        fs::remove_all(assets);
        fs::remove_all(data / "d");
        fs::copy(TW_ASSETS_DIR, assets, fs::copy_options::recursive);
        const fs::path settings = assets / "settings" / "engine.json";
        nlohmann::json engine = nlohmann::json::parse(ReadFile(settings));
        engine[nlohmann::json::json_pointer(c.setting)] = c.value;
        std::ofstream(settings) << engine.dump();
        Result r = Run("--headless --autoplay --levels 3 --seed 1 --assets " + assets.string());
        EXPECT_EQ(r.code, 1) << r.output;
        // How many attempts end before the stall depends on the rope's rules, not the guard.
        EXPECT_NE(r.output.find("autoplay: stopped after "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(std::string("at level 0: ") + c.says), std::string::npos)
            << r.output;
    }
}

}  // namespace
