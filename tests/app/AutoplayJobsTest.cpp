/*
 * Runs the built game as a child process and judges it by its exit code, its output and the files
 * it leaves, and calls the planning functions and RunWorkers directly, with small shell scripts
 * standing in as workers. The fixture gives each of its tests an empty folder, under which the
 * helpers put the temporary folder, saves and reports. Runs can be compared as text because seed
 * and clock are fixed and WithoutSpeed takes out the timing figures. A run has to finish before
 * its files are read, so the helpers wait for the child.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "app/AutoplayJobs.h"
#include "app/AutoplayReport.h"

extern char** environ;

namespace tw {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct GameRun {
    // The exit code, or a negative number if the process did not exit normally.
    int code;
    std::string out, err;
};

// The game with these arguments, its temporary files kept under `tmp`.
// With `wholeCommand`, `args` is the command itself, the game included.
GameRun RunGame(const fs::path& tmp, const std::string& args, bool wholeCommand = false) {
    fs::create_directories(tmp);
    // The captured output goes beside `tmp`, not into it: for root/t0 it is root/t0.out and
    // root/t0.err. That lets a test check that the game left `tmp` itself empty.
    fs::path out = tmp.parent_path() / (tmp.filename().string() + ".out");
    fs::path err = tmp.parent_path() / (tmp.filename().string() + ".err");
    // TMPDIR is exported as a statement of its own, so it also reaches the game when `args` is a
    // whole command that begins with further variables or with taskset. The text goes through a
    // shell, so arguments with spaces need quotes.
    std::string command = "export TMPDIR=" + tmp.string() + "; " +
                          (wholeCommand ? "" : std::string(TW_GAME_BINARY) + " ") + args + " > " +
                          out.string() + " 2> " + err.string();
    int status = std::system(command.c_str());
    // The output files are read here, before they are deleted below.
    GameRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
}

// The same with a standard output whose reader is already gone, as after `| head`.
GameRun RunGameIntoClosedPipe(const fs::path& tmp, const std::string& args) {
    fs::create_directories(tmp);
    fs::path err = tmp.parent_path() / (tmp.filename().string() + ".err");
    int fds[2];
    if (::pipe(fds) != 0) return {-1, "", "no pipe"};
    ::close(fds[0]);
    // With exec the game takes the place of the shell, so the status waited for is the game's own.
    // A shell left in between would turn a death by signal into an ordinary exit code.
    std::string command =
        "TMPDIR=" + tmp.string() + " exec " + TW_GAME_BINARY + " " + args + " 2> " + err.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end becomes the child's standard output. The read end was closed before the spawn,
    // so no process holds it and the very first write to the pipe already fails.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    int spawned =
        posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) return {-1, "", "not started"};
    // A death by signal is kept as the negative signal number, so a game ended by SIGPIPE (13)
    // gives -13 and cannot be mistaken for an exit with code 1.
    GameRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), "", ReadFile(err)};
    fs::remove(err);
    return r;
}

// The speed figures are the one part of the output that differs between two runs.
std::string WithoutSpeed(const std::string& text) {
    // For example, "250 simulated s per wall s" becomes "N simulated", whatever the number was.
    std::string out =
        std::regex_replace(text, std::regex(R"(\d+ simulated s per wall s)"), "N simulated");
    // The dot does not match a line break, so this removes just the physics line, along with its
    // own line end.
    return std::regex_replace(out, std::regex(R"(physics: .* wall time .*\n)"), "");
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Searching backwards from position 0 can match only at the start, so a line with the prefix
    // further in is not taken.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

class AutoplayJobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folders. Tests within one process use the same folder in turn, which is why it
        // is cleared before and after each.
        root = fs::temp_directory_path() / ("tw-jobs-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// The trailing space lets callers append options directly. The clock is quoted for the shell
// because it contains a space.
constexpr const char* kBot =
    "--headless --autoplay --complexity 30 --seed 7 --clock \"12/23/2026 10:00:00\" ";

TEST_F(AutoplayJobsTest, OneJobIsTheRunInOneProcessAndTwoJobsMergeTheirWorkers) {
    const std::string bot = kBot;
    GameRun alone = RunGame(root / "t0", bot + "--attempts 3 --data-dir " + (root / "a").string() +
                                             " --dump-state " + (root / "a.json").string());
    GameRun one =
        RunGame(root / "t1", bot + "--attempts 3 --jobs 1 --data-dir " + (root / "b").string() +
                                 " --dump-state " + (root / "b.json").string() + " --report " +
                                 (root / "one.json").string());
    // The exit codes are asserted first, since comparing the output of failed runs would say
    // nothing.
    ASSERT_EQ(alone.code, 0) << alone.err;
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(WithoutSpeed(one.out), WithoutSpeed(alone.out));
    EXPECT_EQ(ReadFile(root / "b.json"), ReadFile(root / "a.json"));
    EXPECT_EQ(LinesStartingWith(one.out, "level ").size(), 3u) << one.out;

    // Five attempts over two jobs are shared out as 3 and 2. Worker 0 therefore plays 3 attempts
    // from seed 7, the same as the single-job run above, and the two can be compared attempt by
    // attempt.
    GameRun two =
        RunGame(root / "t2", bot + "--attempts 5 --jobs 2 --data-dir " + (root / "c").string() +
                                 " --report " + (root / "two.json").string());
    ASSERT_EQ(two.code, 0) << two.err;
    // The workers' scratch folders are gone, and the player's data folder was never used.
    EXPECT_TRUE(fs::is_empty(root / "t2"));
    EXPECT_FALSE(fs::exists(root / "c"));

    std::string why;
    auto report = AutoplayResult::Load(root / "two.json", &why);
    ASSERT_TRUE(report) << why;
    EXPECT_EQ(report->jobs, 2);
    EXPECT_EQ(report->seed, 7u);
    ASSERT_EQ(report->workers.size(), 2u);
    EXPECT_EQ(report->workers[0].seed, 7u);
    EXPECT_EQ(report->workers[1].seed, WorkerSeed(7, 1));
    EXPECT_EQ(report->workers[0].attempts, 3);
    EXPECT_EQ(report->workers[1].attempts, 2);
    ASSERT_EQ(report->attempts.size(), 5u);
    EXPECT_EQ(LinesStartingWith(two.out, "level ").size(), 5u) << two.out;

    // The printed summary is the report's, and worker 0 played what one process plays.
    std::stringstream summary;
    PrintAutoplaySummary(*report, summary);
    // If the summary is not in the output, find gives npos and substr throws, which fails the
    // test.
    std::string printed = two.out.substr(two.out.find("levels passed: "));
    EXPECT_EQ(WithoutSpeed(printed), WithoutSpeed(summary.str()));
    auto one_report = AutoplayResult::Load(root / "one.json", &why);
    ASSERT_TRUE(one_report) << why;
    ASSERT_EQ(one_report->attempts.size(), 3u);
    // The merged report lists the attempts in order of worker: indexes 0 to 2 belong to worker 0,
    // and 3 and 4 to worker 1.
    for (size_t i = 0; i < 3; ++i) {
        const AttemptRecord &a = one_report->attempts[i], &b = report->attempts[i];
        EXPECT_EQ(b.worker, 0);
        EXPECT_EQ(b.seed, a.seed);
        EXPECT_EQ(std::tie(a.level, a.complexity, a.tries, a.passed, a.coins, a.flips),
                  std::tie(b.level, b.complexity, b.tries, b.passed, b.coins, b.flips));
        EXPECT_DOUBLE_EQ(a.seconds, b.seconds);
    }
    for (size_t i = 3; i < 5; ++i) EXPECT_EQ(report->attempts[i].worker, 1);
}

TEST_F(AutoplayJobsTest, TheReportNamesEveryFieldAndReadsBack) {
    const std::string bot = kBot;
    GameRun one = RunGame(root / "t", bot + "--attempts 2 --data-dir " + (root / "d").string() +
                                          " --report " + (root / "r.json").string());
    ASSERT_EQ(one.code, 0) << one.err;
    // No temporary file may be left beside the finished report.
    EXPECT_FALSE(fs::exists(root / "r.json.tmp"));
    auto j = nlohmann::json::parse(ReadFile(root / "r.json"));
    EXPECT_EQ(j["format"], "tumblewick-autoplay-report");
    ASSERT_EQ(j["attempts"].size(), 2u);
    for (const char* field :
         {"worker", "seed", "level", "complexity", "tries", "passed", "coins", "flips", "seconds"})
        EXPECT_TRUE(j["attempts"][0].contains(field)) << field;
    EXPECT_EQ(j["attempts"][0]["complexity"], 30);
    EXPECT_EQ(j["attempts"][0]["seed"], 7);
    for (const char* field : {"attempts", "passed", "passRate", "flipsPerPassedLevel",
                              "flipsPerAttempt", "bands", "simulatedSeconds", "wallSeconds"})
        EXPECT_TRUE(j["summary"].contains(field)) << field;
    EXPECT_EQ(j["summary"]["attempts"], 2);

    std::string why;
    // The format is a number here instead of a string, and the reader has to refuse it with a
    // reason rather than throw.
    EXPECT_FALSE(AutoplayResult::FromJson(nlohmann::json{{"format", 3}}, &why));
    EXPECT_EQ(why, "it is not a bot report");
    // Only the second attempt loses a field, so the reader has to look at more than the first one,
    // and one incomplete attempt is enough to refuse the whole report.
    j["attempts"][1].erase("flips");
    EXPECT_FALSE(AutoplayResult::FromJson(j, &why));
    EXPECT_NE(why.find("missing"), std::string::npos) << why;
}

TEST(AutoplayJobsPlan, SeedsSharesAndTheWorkersCommandLine) {
    // Worker 0 keeps the base seed unchanged, which is what makes its attempts comparable with
    // those of a single process.
    EXPECT_EQ(WorkerSeed(42, 0), 42u);
    EXPECT_NE(WorkerSeed(42, 1), WorkerSeed(42, 2));
    EXPECT_NE(WorkerSeed(42, 1), WorkerSeed(43, 1));
    // 10 over 4 is 2 each with 2 left over, and the first workers take one more each, giving 3, 3,
    // 2, 2. The shares add up to the total, and with no attempts each share is 0.
    EXPECT_EQ(ShareOut(10, 4), (std::vector<int>{3, 3, 2, 2}));
    EXPECT_EQ(ShareOut(0, 2), (std::vector<int>{0, 0}));

    struct Case {
        std::vector<std::string> given, kept;
    };
    // The options that the parent decides for each worker are dropped together with their values,
    // both as "--jobs 4" and as "--jobs=3". A bare --jobs has no value, so the option after it has
    // to survive: in the second case --autoplay-style stays, with its stunts.
    const std::vector<Case> cases = {
        {{"tw", "--headless", "--autoplay", "--jobs", "4", "--seed", "9", "--levels", "50"},
         {"tw", "--headless", "--autoplay"}},
        {{"tw", "--autoplay", "--jobs", "--autoplay-style", "stunts", "--complexity", "40"},
         {"tw", "--autoplay", "--autoplay-style", "stunts", "--complexity", "40"}},
        {{"tw", "--jobs=3", "--report=r.json", "--data-dir", "d", "--attempts", "5", "--clock",
          "12/23/2026 10:00:00"},
         {"tw", "--clock", "12/23/2026 10:00:00"}},
    };
    for (const Case& c : cases) EXPECT_EQ(WorkerArguments(c.given), c.kept);
}

// Every file under `folder`, path and bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    return files;
}

bool HaveTaskset() {
    // This really runs a command pinned to core 0, so it is also false where taskset exists but
    // this process may not use that core.
    return std::system("taskset -c 0 true > /dev/null 2>&1") == 0;
}

// A --jobs run, whatever its number of jobs, never plays on the player's save: the folder
// given (or the default one) is left as it was, and every run starts from a fresh save, so
// two runs play the same attempts.
TEST_F(AutoplayJobsTest, AnyNumberOfJobsPlaysOnAScratchSaveAndRepeats) {
    const std::string bot = kBot;
    const fs::path player = root / "player";
    // An ordinary run without --jobs fills the player's folder first. Without a save in it,
    // finding the folder unchanged later would prove little, hence the check that the snapshot is
    // not empty.
    ASSERT_EQ(RunGame(root / "t0", bot + "--attempts 2 --data-dir " + player.string()).code, 0);
    const auto before = Snapshot(player);
    ASSERT_FALSE(before.empty());

    std::vector<std::string> runs;
    for (int i = 0; i < 2; ++i) {
        // Both runs are given the same player folder and temporary folder, so anything the first
        // one left there and the second picked up would show as a difference in their output.
        GameRun run =
            RunGame(root / "t1", bot + "--attempts 3 --jobs 1 --data-dir " + player.string());
        ASSERT_EQ(run.code, 0) << run.err;
        std::vector<std::string> lines = LinesStartingWith(run.out, "level ");
        EXPECT_EQ(lines.size(), 3u) << run.out;
        runs.push_back(WithoutSpeed(run.out));
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Compared as a plain bool, so a failure prints the message and not the bytes of the save
    // files.
    EXPECT_TRUE(Snapshot(player) == before) << "the player's data folder changed";
    EXPECT_TRUE(fs::is_empty(root / "t1"));

    // The default folder, on a machine (here: a process) with one core, where --jobs alone
    // plays in this process.
    const fs::path xdg = root / "xdg";
    // Pinning to core 0 makes a bare --jobs settle on one job. Without taskset the number is given
    // outright, which still tests the default folder but not the counting of cores.
    const std::string pin = HaveTaskset() ? "taskset -c 0 " : "";
    const std::string jobs = HaveTaskset() ? "--jobs " : "--jobs 1 ";
    GameRun alone = RunGame(root / "t2",
                            "XDG_DATA_HOME=" + xdg.string() + " " + pin + TW_GAME_BINARY + " " +
                                bot + jobs + "--attempts 3",
                            /*wholeCommand=*/true);
    ASSERT_EQ(alone.code, 0) << alone.err;
    EXPECT_EQ(alone.out.find("jobs: "), std::string::npos) << alone.out;
    // The folder differs but seed, clock and number of attempts are the same, so a run that starts
    // from a fresh save has to print what the earlier runs printed.
    EXPECT_EQ(WithoutSpeed(alone.out), runs[0]);
    EXPECT_FALSE(fs::exists(xdg / "tumblewick"));
}

// --jobs alone counts the cores this process may run on, not the machine's.
TEST_F(AutoplayJobsTest, JobsAloneCountsTheCoresTheProcessMayUse) {
    if (!HaveTaskset()) GTEST_SKIP() << "taskset is not installed (util-linux)";
    // With a single usable core there would not be two workers to find in the output.
    if (UsableCores() < 2) GTEST_SKIP() << "this process may use one core only";
    GameRun run = RunGame(
        root / "t",
        "taskset -c 0,1 " + std::string(TW_GAME_BINARY) + " " + kBot + "--jobs --attempts 4",
        /*wholeCommand=*/true);
    ASSERT_EQ(run.code, 0) << run.err;
    // Two cores are allowed by the mask, so two workers are expected, however many cores the
    // machine has.
    EXPECT_NE(run.out.find("jobs: 2 workers from seed 7"), std::string::npos) << run.out;
}

// A worker that fails in any way fails the run, named, and no summary is printed.
TEST_F(AutoplayJobsTest, AFailingWorkerFailsTheRunAndIsNamed) {
    const std::string bot = kBot;
    GameRun game = RunGame(root / "t", bot + "--attempts 2 --jobs 2 --scene Nowhere");
    EXPECT_EQ(game.code, 1);
    // Both fail; whichever is seen first is named.
    EXPECT_TRUE(std::regex_search(
        game.err, std::regex(R"(autoplay: worker [01] of 2 \(seed \d+\) exited with code 1)")))
        << game.err;
    EXPECT_NE(game.err.find("Cannot load the scene Nowhere."), std::string::npos) << game.err;
    EXPECT_EQ(game.out.find("summary: "), std::string::npos);

    struct Case {
        std::string script, says;
    };
    // The scripts cover the ways a worker can end badly: by a signal, with an error code, and with
    // code 0 but no report. In the first, $$ is the shell's own process id, so the shell kills
    // itself after it has printed a line.
    const std::vector<Case> cases = {
        {"echo level 1; kill -SEGV $$", "was killed by signal 11"},
        {"exit 3", "exited with code 3"},
        {"exit 0", "left no report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        WorkerJob job;
        job.worker = 0;
        job.seed = 5;
        job.argv = {"sh", "-c", c.script};
        // No script writes this file, so even the worker that exits with 0 has nothing to hand
        // over.
        job.report = root / "none.json";
        job.log = root / "w.log";
        std::stringstream out, err;
        EXPECT_FALSE(RunWorkers("/bin/sh", {job}, out, err));
        // Workers are numbered from 0 while the total is a count, so a single worker reads "0 of
        // 1".
        EXPECT_NE(err.str().find("worker 0 of 1 (seed 5) " + c.says), std::string::npos)
            << err.str();
    }
}

// Output nobody reads any more ends the run as a finished one ends, saved, and fails it with
// a line that says why, instead of a SIGPIPE that ends the process before its last save.
TEST_F(AutoplayJobsTest, AClosedOutputEndsTheRunSavedAndSaysSo) {
    const std::string bot = kBot;
    struct Case {
        std::string args, says;
    };
    const std::vector<Case> cases = {
        {"--levels 5 --data-dir " + (root / "one").string(),
         "the standard output could not be written in full"},
        {"--attempts 4 --jobs 2 --data-dir " + (root / "two").string(),
         "autoplay: the output cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        GameRun game = RunGameIntoClosedPipe(root / "t", bot + c.args);
        // Code 1 means the game ended by itself. Had SIGPIPE killed it, the helper would have
        // returned -13.
        EXPECT_EQ(game.code, 1) << game.err;
        EXPECT_NE(game.err.find(c.says), std::string::npos) << game.err;
    }
    // The level passed before the first line failed is in the store.
    sqlite3* db = nullptr;
    // Opened read-only, so a missing database is an error here and is not created empty by the
    // test.
    ASSERT_EQ(
        sqlite3_open_v2((root / "one" / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'LevelsPassedCount'", -1,
                                 &read, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    // Five levels were asked for, but the run stops once its output fails. The count of 1 shows
    // both that it stopped early and that the level it had passed was saved.
    EXPECT_EQ(sqlite3_column_int(read, 0), 1);
    // The statement has to be finalized before the connection, since sqlite3_close refuses to
    // close while one is still open.
    sqlite3_finalize(read);
    sqlite3_close(db);

    // In the parent of the workers, the same from its own side.
    WorkerJob job;
    job.worker = 0;
    job.seed = 5;
    // The worker prints one line for the parent to pass on and then stays alive, so it is the
    // failed write that the parent has to report, not a worker that has ended.
    job.argv = {"sh", "-c", "echo level 1; exec sleep 20"};
    job.report = root / "none.json";
    job.log = root / "w.log";
    // A stream without a buffer has its bad bit set from the start, which gives the effect of a
    // closed output without a pipe or a signal.
    std::ostream closed(nullptr);  // every write fails
    std::stringstream err;
    EXPECT_FALSE(RunWorkers("/bin/sh", {job}, closed, err));
    EXPECT_NE(err.str().find("autoplay: the output cannot be written"), std::string::npos)
        << err.str();
}

}  // namespace
}  // namespace tw
