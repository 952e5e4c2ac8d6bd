#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/AutoplayJobs.h"
#include "app/AutoplayReport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct GameRun {
    int code;
    std::string out, err;
};

// The game with these arguments, its temporary files kept under `tmp`.
GameRun RunGame(const fs::path& tmp, const std::string& args) {
    fs::create_directories(tmp);
    fs::path out = tmp.parent_path() / (tmp.filename().string() + ".out");
    fs::path err = tmp.parent_path() / (tmp.filename().string() + ".err");
    std::string command = "TMPDIR=" + tmp.string() + " " + TW_GAME_BINARY + " " + args + " > " +
                          out.string() + " 2> " + err.string();
    int status = std::system(command.c_str());
    GameRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
}

// The speed figures are the one part of the output that differs between two runs.
std::string WithoutSpeed(const std::string& text) {
    std::string out =
        std::regex_replace(text, std::regex(R"(\d+ simulated s per wall s)"), "N simulated");
    return std::regex_replace(out, std::regex(R"(physics: .* wall time .*\n)"), "");
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

class AutoplayJobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("tw-jobs-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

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
    ASSERT_EQ(alone.code, 0) << alone.err;
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(WithoutSpeed(one.out), WithoutSpeed(alone.out));
    EXPECT_EQ(ReadFile(root / "b.json"), ReadFile(root / "a.json"));
    EXPECT_EQ(LinesStartingWith(one.out, "level ").size(), 3u) << one.out;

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
    std::string printed = two.out.substr(two.out.find("levels passed: "));
    EXPECT_EQ(WithoutSpeed(printed), WithoutSpeed(summary.str()));
    auto one_report = AutoplayResult::Load(root / "one.json", &why);
    ASSERT_TRUE(one_report) << why;
    ASSERT_EQ(one_report->attempts.size(), 3u);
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
    EXPECT_FALSE(AutoplayResult::FromJson(nlohmann::json{{"format", 3}}, &why));
    EXPECT_EQ(why, "it is not a bot report");
    j["attempts"][1].erase("flips");
    EXPECT_FALSE(AutoplayResult::FromJson(j, &why));
    EXPECT_NE(why.find("missing"), std::string::npos) << why;
}

TEST(AutoplayJobsPlan, SeedsSharesAndTheWorkersCommandLine) {
    EXPECT_EQ(WorkerSeed(42, 0), 42u);
    EXPECT_NE(WorkerSeed(42, 1), WorkerSeed(42, 2));
    EXPECT_NE(WorkerSeed(42, 1), WorkerSeed(43, 1));
    EXPECT_EQ(ShareOut(10, 4), (std::vector<int>{3, 3, 2, 2}));
    EXPECT_EQ(ShareOut(0, 2), (std::vector<int>{0, 0}));

    struct Case {
        std::vector<std::string> given, kept;
    };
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
        job.report = root / "none.json";
        job.log = root / "w.log";
        std::stringstream out, err;
        EXPECT_FALSE(RunWorkers("/bin/sh", {job}, out, err));
        EXPECT_NE(err.str().find("worker 0 of 1 (seed 5) " + c.says), std::string::npos)
            << err.str();
    }
}

}  // namespace
}  // namespace tw
