/*
 * Runs the built game binary through the shell and judges it from outside, by its exit code, its
 * output and the files it leaves in a data folder. The fixture names that folder after the test
 * process and wipes it around each test, so saved state carries over just between runs inside one
 * test. Several tests write result_gdpr = 1 into prefs.db before a run, which takes the game past
 * the consent scene to Main. Results are read once the child has ended: the log and analytics as
 * text, the stored preferences through SQLite.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/App.h"
#include "app/DataFolder.h"
#include "support/PngReader.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    // The exit status, or -1 when the shell's status is not a normal exit.
    int code;
    std::string output;
};

// Runs the game binary with these arguments; stdout and stderr together.
Result RunGame(const std::string& args) {
    // The process id keeps test processes running side by side apart; within one process the calls
    // follow one another and each removes its file.
    fs::path out = fs::temp_directory_path() / ("tw-app-out-" + std::to_string(::getpid()));
    // The arguments reach the shell unquoted, so a value with a space needs quotes of its own, as
    // the --clock values have. The redirection of stderr must come after that of stdout, or stderr
    // would not land in the file.
    std::string command = std::string(TW_GAME_BINARY) + " " + args + " > " + out.string() + " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(out);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// A file that cannot be opened gives an empty string. A search for an expected line then fails,
// but a check that a line is absent would pass, so pair it with one for a line that must be there.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// SQLite creates a missing database file, but not its folder, so tests that seed a store before
// the first run create the folder first. One call may hold several statements separated by
// semicolons. A failed ASSERT leaves this helper, not the test that called it.
void Exec(const fs::path& db, const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

// Gives -1 when the table or the row is missing, so a test that expects 0 also proves that the row
// was written.
int QueryInt(const fs::path& db, const char* sql) {
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    sqlite3_stmt* st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    // The statement must be finalized before the close, since SQLite refuses to close a connection
    // with a live statement. Finalizing null does nothing, which covers a failed prepare.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return v;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("tw-app-" + std::to_string(::getpid()));
        // Clears what an interrupted earlier process with the same id may have left. The folder is
        // not created again here: a test that needs it before the game runs makes it itself.
        fs::remove_all(data);
    }
    void TearDown() override { fs::remove_all(data); }
    fs::path data;
};

TEST_F(AppTest, HeadlessRunGoesThroughStartUpToConsentThenToTheMainScene) {
    Result first = RunGame("--headless --frames 600 --seed 3 --data-dir " + data.string());
    EXPECT_EQ(first.code, 0) << first.output;
    std::string log = ReadFile(data / "tumblewick.log");
    EXPECT_NE(log.find("Loading scene Loading."), std::string::npos) << log;
    EXPECT_NE(log.find("Loading scene GDPR."), std::string::npos) << log;
    // With no stored answer the run must still be waiting at the consent scene after its 600
    // frames.
    EXPECT_EQ(log.find("Loading scene Main."), std::string::npos) << log;
    // Fatal, because the insert below relies on the prefs table this run created; on a missing
    // file SQLite would open an empty database without it.
    ASSERT_TRUE(fs::exists(data / "prefs.db"));

    // A tester seeds the answer with the sqlite3 tool; the game reads it and plays.
    Exec(data / "prefs.db", "INSERT OR REPLACE INTO prefs VALUES ('result_gdpr', 1)");
    // Verbose, because the scene line is looked for in the output this time and not in the log
    // file.
    Result second = RunGame("--headless --verbose --frames 600 --data-dir " + data.string());
    EXPECT_EQ(second.code, 0) << second.output;
    EXPECT_NE(second.output.find("Loading scene Main."), std::string::npos) << second.output;
    // The run must leave the seeded answer as it was.
    EXPECT_EQ(QueryInt(data / "prefs.db", "SELECT value FROM prefs WHERE key = 'result_gdpr'"), 1);
    EXPECT_NE(second.output.find("seed "), std::string::npos);
}

// Without a remote settings URL the fetch runs and fails, as on every start (when its answer
// lands depends on the worker thread, so only the lines of the start itself are looked for):
// the log file has them word for word with one saying why the fetch fails, the terminal none.
TEST_F(AppTest, TheTerminalShowsOnlyWarningsAndErrorsUnlessVerbose) {
    fs::create_directories(data);
    // The game has not run yet, so the test makes the table. The value column has no declared type
    // and can hold the number 1 here as well as the date texts other tests read.
    Exec(data / "prefs.db", "CREATE TABLE prefs(key TEXT PRIMARY KEY, value)");
    Exec(data / "prefs.db", "INSERT INTO prefs VALUES ('result_gdpr', 1)");
    const char* lines[] = {"Remote settings are off (no URL is set)", "Ads: desktop house ads",
                           "Loading scene Main.", "seed "};
    Result quiet = RunGame("--headless --frames 120 --data-dir " + data.string());
    EXPECT_EQ(quiet.code, 0) << quiet.output;
    EXPECT_EQ(quiet.output, "");
    std::string log = ReadFile(data / "tumblewick.log");
    for (const char* line : lines)
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    Result verbose = RunGame("--headless --verbose --frames 120 --data-dir " + data.string());
    EXPECT_EQ(verbose.code, 0) << verbose.output;
    for (const char* line : lines)
        EXPECT_NE(verbose.output.find(line), std::string::npos) << line << "\n" << verbose.output;
}

TEST_F(AppTest, TheAssetCheckPassesShippedDataAndNamesBrokenFiles) {
    Result shipped = RunGame("--check-assets");
    EXPECT_EQ(shipped.code, 0) << shipped.output;
    EXPECT_NE(shipped.output.find(" 0 errors"), std::string::npos) << shipped.output;

    // The fixture path is a string literal joined to its neighbours at compile time, so
    // TW_TEST_FIXTURES must expand to a quoted string.
    Result broken = RunGame("--check-assets --assets " TW_TEST_FIXTURES "/broken_assets");
    EXPECT_EQ(broken.code, 1) << broken.output;
    EXPECT_NE(broken.output.find("FAILED templates/bad_field"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("FAILED settings/GameConfiguration"), std::string::npos);
    // A good scene beside the broken ones must still be reported as ok: one failure does not
    // condemn the rest.
    EXPECT_NE(broken.output.find("ok     scenes/Good"), std::string::npos);
    EXPECT_NE(broken.output.find("bad_field.json: Box.BoxCollider2D.size"), std::string::npos);
    EXPECT_NE(broken.output.find("FAILED sounds/bad.wav"), std::string::npos);
    EXPECT_NE(broken.output.find("sounds/coin.wav is missing"), std::string::npos);
    EXPECT_NE(broken.output.find("FAILED scenes/Miswired"), std::string::npos);
    // The misspelt Acept is part of the expected message, which quotes the fixture's action name;
    // correcting it here would break the match.
    EXPECT_NE(broken.output.find(
                  "Miswired.json: Consent/Accept.Button.action: ConsentScreen has no action Acept"),
              std::string::npos)
        << broken.output;
}

TEST_F(AppTest, CommandLineErrorsAndHelp) {
    EXPECT_EQ(RunGame("--help").code, 0);
    // For bad options any nonzero code will do, while the scene that cannot be loaded below must
    // give exactly 1.
    EXPECT_NE(RunGame("--frames -4 --headless").code, 0);
    EXPECT_NE(RunGame("--no-such-option").code, 0);
    Result missing = RunGame("--headless --frames 5 --scene Nowhere --data-dir " + data.string());
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("Cannot load the scene Nowhere."), std::string::npos);
}

}  // namespace

namespace {

bool HaveXvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

TEST_F(AppTest, ScreenshotInAWindowUnderXvfbShowsTheScene) {
    if (!HaveXvfb())
        GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb xauth): the window "
                        "screenshot test cannot run here.";
    struct Case {
        int w, h;
        const char* scene;
    };
    // Two sizes of different shape, both within the 1600x1000 virtual screen requested below, so
    // the image can be checked against the exact window size.
    for (Case c : {Case{1280, 720, "Main"}, Case{1000, 800, "GDPR"}}) {
        fs::path shot = data / ("shot-" + std::to_string(c.w) + ".png");
        std::string args = "--scene " + std::string(c.scene) + " --screenshot " + shot.string() +
                           " --after 0.5 --software-renderer --data-dir " + data.string() +
                           " --window-size " + std::to_string(c.w) + "x" + std::to_string(c.h);
        // The -a option lets xvfb-run pick a free display number, so a display already in use does
        // not fail the test.
        std::string command = "xvfb-run -a -s '-screen 0 1600x1000x24' " +
                              std::string(TW_GAME_BINARY) + " " + args + " > " +
                              (data / "out.txt").string() + " 2>&1";
        // The shell opens out.txt inside this folder before the game starts, so the folder must
        // exist by then.
        fs::create_directories(data);
        int status = std::system(command.c_str());
        std::string output = ReadFile(data / "out.txt");
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        auto image = tw::test::ReadPng(shot.string());
        ASSERT_TRUE(image) << output;
        EXPECT_EQ(image->width, c.w);
        EXPECT_EQ(image->height, c.h);
        // Not one flat colour: the sky's gradient and the shapes give many.
        std::set<uint32_t> colours;
        // Steps 291 bytes, which is 97 whole pixels of three bytes, so i stays on a red byte; the
        // step must remain a multiple of 3. A 1280x720 image gives about 9,500 samples, and since
        // 97 does not divide either width the sampled columns shift from row to row.
        for (size_t i = 0; i + 2 < image->rgb.size(); i += 3 * 97)
            colours.insert(uint32_t(image->rgb[i]) << 16 | uint32_t(image->rgb[i + 1]) << 8 |
                           image->rgb[i + 2]);
        EXPECT_GT(colours.size(), 20u) << c.scene;
    }
}

}  // namespace

namespace {

int CountLines(const fs::path& file, const std::string& fragment) {
    std::ifstream in(file);
    int n = 0;
    // Adds the comparison's 0 or 1, so a line counts once however often it holds the fragment. The
    // analytics file has one event per line, which makes this a count of events.
    for (std::string line; std::getline(in, line);) n += line.find(fragment) != std::string::npos;
    return n;
}

// Gives an empty string when the query yields no row. The text is copied into v before the
// statement is finalized, because SQLite's pointer is dead after that.
std::string QueryText(const fs::path& db, const char* sql) {
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    sqlite3_stmt* st = nullptr;
    std::string v;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return v;
}

TEST_F(AppTest, TwoRunsReportTheFirstLaunchOnceAndStoreItsDate) {
    fs::create_directories(data);
    Exec(data / "prefs.db",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES "
         "('result_gdpr', 1)");
    // Both runs share the folder, so the second finds the first one's store and must not report a
    // first launch again. The fixed clock makes the stored dates predictable.
    for (int run = 0; run < 2; ++run) {
        Result r = RunGame("--headless --frames 30 --clock \"12/23/2026 10:00:00\" --data-dir " +
                           data.string());
        ASSERT_EQ(r.code, 0) << r.output;
    }
    EXPECT_EQ(CountLines(data / "analytics.jsonl", "\"event\":\"firstLaunch\""), 1);
    EXPECT_EQ(CountLines(data / "analytics.jsonl", "\"params\":{}"), 1);
    std::string first =
        QueryText(data / "prefs.db", "SELECT value FROM prefs WHERE key = 'FirstLaunchDate'");
    EXPECT_EQ(first, "12/23/2026");  // MM/dd/yyyy
    // The first lobby settles the never-started ladder, which starts today's event.
    EXPECT_EQ(
        QueryText(data / "prefs.db", "SELECT value FROM prefs WHERE key = 'LastRankingEventDate'"),
        "12/23/2026");
}

TEST_F(AppTest, ASecondCopyOnTheDataFolderRefusesToStartWhileAutoplayJobsStillRun) {
    fs::create_directories(data);
    // The test process itself holds the lock, which is why the refusal below must name this
    // process's own id.
    std::optional<tw::DataFolderLock> other = tw::DataFolderLock::Take(data);
    ASSERT_EQ(other->state(), tw::DataFolderLock::State::Held);

    Result refused = RunGame("--headless --frames 30 --data-dir " + data.string());
    EXPECT_EQ(refused.code, tw::kExitDataFolderInUse) << refused.output;
    const std::string line = "Tumblewick is already running on the data folder " + data.string() +
                             " (process " + std::to_string(::getpid()) + ")";
    EXPECT_NE(refused.output.find(line), std::string::npos) << refused.output;
    EXPECT_NE(ReadFile(data / "tumblewick.log").find(line), std::string::npos);
    EXPECT_FALSE(fs::exists(data / "prefs.db"));  // the refused copy never opened the store
    EXPECT_FALSE(fs::exists(data / "analytics.jsonl"));

    // The bot's workers play in scratch folders of their own, never the player's.
    Result jobs =
        RunGame("--headless --autoplay --jobs 2 --levels 1 --seed 4 --data-dir " + data.string());
    EXPECT_EQ(jobs.code, 0) << jobs.output;

    // Destroying the lock object releases the folder, so the command refused above can now start
    // and create the store.
    other.reset();
    Result alone = RunGame("--headless --frames 30 --data-dir " + data.string());
    EXPECT_EQ(alone.code, 0) << alone.output;
    EXPECT_TRUE(fs::exists(data / "prefs.db"));
}

}  // namespace

namespace {

TEST_F(AppTest, ScriptedTouchesPlayTheSandboxAndTheStateDumpShowsTheCharacter) {
    // Both touch lists must be refused: the first ends before it begins, the second is not a range
    // of times.
    EXPECT_NE(RunGame("--headless --frames 5 --touches 2-1").code, 0);
    EXPECT_NE(RunGame("--headless --frames 5 --touches x").code, 0);
    fs::create_directories(data);
    fs::path dump = data / "state.json";
    Result r =
        RunGame("--headless --scene sandbox --frames 150 --seed 1 --touches 0.5-1.5 --data-dir " +
                data.string() + " --dump-state " + dump.string());
    ASSERT_EQ(r.code, 0) << r.output;
    std::string text = ReadFile(dump);
    // The dump has a space after each colon in these searches, while the analytics file is
    // searched without one; the two formats are not interchangeable.
    EXPECT_NE(text.find("\"character\": \"Spiderman\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"TorsoUpper\""), std::string::npos);
    EXPECT_NE(text.find("\"IsDead\": false"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(AppTest, AScriptedSwingEndsInTheSameStateOnEveryRun) {
    fs::create_directories(data);
    std::string dumps[2];
    for (int run = 0; run < 2; ++run) {
        fs::path dump = data / ("swing-" + std::to_string(run) + ".json");
        // A folder per run, so the second does not start from the state the first one saved.
        fs::path folder = data / ("run-" + std::to_string(run));
        Result r = RunGame(
            "--headless --scene sandbox --frames 400 --seed 7 --touches 0.4-1.6,2.1-3.3,3.8-5 "
            "--data-dir " +
            folder.string() + " --dump-state " + dump.string());
        ASSERT_EQ(r.code, 0) << r.output;
        dumps[run] = ReadFile(dump);
    }
    // Two missing dumps would both read as empty and compare equal, so the comparison below needs
    // this check first.
    EXPECT_FALSE(dumps[0].empty());
    EXPECT_EQ(dumps[0], dumps[1]);
}

}  // namespace

namespace {

// The bot plays from a fresh install (it answers the consent too) and stops after two
// levels; what it prints, the analytics file and the store tell the same story.
TEST_F(AppTest, TheBotPlaysLevelsAndItsSummaryAgreesWithTheStoredProgress) {
    EXPECT_NE(RunGame("--headless --levels 2").code, 0);  // only with --autoplay
    EXPECT_NE(RunGame("--headless --autoplay --complexity 101").code, 0);
    Result r = RunGame("--headless --autoplay --levels 2 --complexity 0 --seed 3 --data-dir " +
                       data.string());
    ASSERT_EQ(r.code, 0) << r.output;
    std::istringstream lines(r.output);
    int attempts = 0, passes = 0;
    std::string line, last, physics;
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind("level ", 0) == 0) {
            ++attempts;
            passes += line.find(" passed ") != std::string::npos;
        }
        if (line.rfind("summary: ", 0) == 0) last = line;
        if (line.rfind("physics: ", 0) == 0) physics = line;
    }
    EXPECT_EQ(passes, 2);
    // The number of attempts is not fixed in advance; the summary must agree with the level lines
    // counted above. With five of them it has to begin "summary: passed 2 of 5 attempts (".
    EXPECT_EQ(last.rfind("summary: passed 2 of " + std::to_string(attempts) + " attempts (", 0), 0u)
        << last;
    EXPECT_NE(last.find("%), "), std::string::npos);
    EXPECT_NE(last.find(" simulated s per wall s"), std::string::npos);
    // The line before it measures the run against Box2D's step.
    std::smatch share;
    ASSERT_TRUE(std::regex_match(physics, share,
                                 std::regex(R"(physics: (\d+)% of wall time in Box2D's step )"
                                            R"(\(the run takes ([0-9.]+) times the step\))")))
        << physics;
    // The two figures are inverses: with 40% of the time in the step, the run takes 2.5 times the
    // step. The bounds ask that the step takes some of the run but not all of it.
    EXPECT_GT(std::stoi(share[1]), 0);
    EXPECT_LT(std::stoi(share[1]), 100);
    EXPECT_GT(std::stod(share[2]), 1.0);

    std::string events = ReadFile(data / "analytics.jsonl");
    // The closing quote is part of the search text, so an event whose name merely begins with this
    // one is not counted. Each search resumes one character past the last hit.
    auto count = [&](const std::string& name) {
        int n = 0;
        for (size_t at = events.find("\"event\":\"" + name + "\""); at != std::string::npos;
             at = events.find("\"event\":\"" + name + "\"", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("levelComplete"), 2);
    EXPECT_EQ(count("levelStarted"), attempts);
    // An attempt ends either passed or failed: five attempts with two passes must give five
    // starts, two completions and three failures.
    EXPECT_EQ(count("levelFailed"), attempts - 2);
    fs::path db = data / "prefs.db";
    EXPECT_EQ(QueryInt(db, "SELECT value FROM prefs WHERE key = 'LevelsPassedCount'"), 2);
    EXPECT_EQ(QueryInt(db, "SELECT value FROM prefs WHERE key = 'LevelsFailedCount'"),
              attempts - 2);
    // The run stops on a pass, which must have put the count of tries back to 0.
    EXPECT_EQ(QueryInt(db, "SELECT value FROM prefs WHERE key = 'CurrentLevelTriesCount'"), 0);
}

// The stunts style lets go where the swing turns into a flip: more than one live flip per
// level passed, still passing most levels, where the default style on the same levels makes
// few. The same seed plays the same way twice.
TEST_F(AppTest, TheStuntsBotFlipsOnMostLevelsAndStillPasses) {
    struct Tally {
        int attempts = 0, passed = 0, flipsOnPasses = 0;
        std::string lines;
    };
    auto play = [&](const std::string& style, int seed) {
        // Each play starts from an empty folder and a fixed clock, so progress saved by an earlier
        // style or seed cannot influence it.
        fs::remove_all(data);
        Result r = RunGame("--headless --autoplay --attempts 20 --complexity 30 --seed " +
                           std::to_string(seed) +
                           " --clock \"12/23/2026 "
                           "10:00:00\" --autoplay-style " +
                           style + " --data-dir " + data.string());
        EXPECT_EQ(r.code, 0) << r.output;
        Tally t;
        std::istringstream lines(r.output);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("level ", 0) != 0) continue;
            t.lines += line + "\n";
            ++t.attempts;
            if (line.find(" passed ") == std::string::npos) continue;
            ++t.passed;
            // The text " flips " is seven characters long, so adding 7 lands on the number, and
            // stoi stops at the first character after its digits. Flips on failed attempts never
            // get here.
            t.flipsOnPasses += std::stoi(line.substr(line.find(" flips ") + 7));
        }
        return t;
    };
    // A play is chaotic (a flip more or less moves everything after it): three seeds each.
    auto plays = [&](const std::string& style) {
        Tally all;
        for (int seed : {1, 2, 3}) {
            Tally t = play(style, seed);
            EXPECT_EQ(t.attempts, 20) << style << " seed " << seed;
            all.attempts += t.attempts;
            all.passed += t.passed;
            all.flipsOnPasses += t.flipsOnPasses;
            all.lines += t.lines;
        }
        return all;
    };
    Tally stunts = plays("stunts"), normal = plays("normal");
    // At least 40 per cent passed, compared in whole numbers: with three seeds of 20 attempts, 24
    // of 60.
    EXPECT_GE(stunts.passed * 10, stunts.attempts * 4) << stunts.lines;
    // At least one live flip per passed level, on average.
    EXPECT_GE(stunts.flipsOnPasses, stunts.passed) << stunts.lines;
    // The factor of two separates the styles clearly: if the normal bot makes 10 flips on its
    // passes, the stunts bot needs at least 21.
    EXPECT_GT(stunts.flipsOnPasses, 2 * normal.flipsOnPasses) << normal.lines;
    const std::string again = play("stunts", 1).lines;  // the first seed's, once more
    // Seed 1 is played first, so its lines open the joined text, and cutting that to the length of
    // the repeat leaves the part to compare.
    EXPECT_EQ(again, stunts.lines.substr(0, again.size()));
}

// A tester records a play-through; the replay plays it headless from the same saved state,
// in a folder of its own, and ends where the recording did. A tampered file does not.
TEST_F(AppTest, AReplayEndsInTheRecordedStateAndLeavesTheDataFolderAlone) {
    fs::create_directories(data);
    fs::path rec = data / "rec.json", played = data / "played.json";
    // Progress first, so the recording starts from saved state rather than a fresh profile.
    ASSERT_EQ(RunGame("--headless --autoplay --levels 3 --seed 5 --data-dir " + data.string()).code,
              0);
    Result recorded = RunGame(
        "--headless --autoplay --levels 3 --seed 6 --clock \"12/23/2026 "
        "10:00:00\" --record " +
        rec.string() + " --data-dir " + data.string());
    ASSERT_EQ(recorded.code, 0) << recorded.output;
    const int passed =
        QueryInt(data / "prefs.db", "SELECT value FROM prefs WHERE key = 'LevelsPassedCount'");
    // Three levels from the run before the recording and three from the recorded one, in the same
    // folder.
    EXPECT_EQ(passed, 6);

    Result replayed = RunGame("--replay " + rec.string() + " --dump-state " + played.string());
    EXPECT_EQ(replayed.code, 0) << replayed.output;
    EXPECT_NE(replayed.output.find("ended in the recorded state"), std::string::npos)
        << replayed.output;
    // The replay plays three levels, so a total of 6 shows that it began from the three already
    // saved when the recording started.
    EXPECT_NE(ReadFile(played).find("\"levelsPassed\": 6"), std::string::npos) << ReadFile(played);
    // Had the replay written to the recording's data folder, the count there would have gone up
    // from 6.
    EXPECT_EQ(
        QueryInt(data / "prefs.db", "SELECT value FROM prefs WHERE key = 'LevelsPassedCount'"),
        passed);

    // Without its touches the character never swings: not the recorded end.
    std::string text = ReadFile(rec);
    // The search text and its replacement are both ten characters long, so the file stays valid
    // JSON under another key. The replacement does not contain the search text, so the loop ends
    // once no occurrence is left.
    for (size_t at; (at = text.find("\"touches\":")) != std::string::npos;)
        text.replace(at, 10, "\"ignored\":");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // replay opens it.
    std::ofstream(data / "tampered.json") << text;
    Result tampered = RunGame("--replay " + (data / "tampered.json").string());
    // Exit code 1 means the replay ran but ended elsewhere; a file that cannot be played at all
    // gives 2, as below.
    EXPECT_EQ(tampered.code, 1) << tampered.output;
    EXPECT_NE(tampered.output.find("ended in a different state than recorded"), std::string::npos);

    // The database serves as a file that exists but is not JSON.
    Result broken = RunGame("--replay " + (data / "prefs.db").string());
    EXPECT_EQ(broken.code, 2);
    EXPECT_NE(broken.output.find("cannot be played: it is not JSON"), std::string::npos);
}

}  // namespace
