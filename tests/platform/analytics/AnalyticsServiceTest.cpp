/*
 * Checks analytics services that turn reported events into JSON lines in a file, or hold them in
 * memory, with a fake clock and a captured log. Tests on the shared fixture get a fresh folder and
 * a fixed start time; the parameterised ones run once with a writer thread and once with writing
 * done on the pump. An event goes from ReportEvent into a bounded queue, and Flush, Pump or the
 * service's destructor brings it to disk, so the tests read the file back only after one of these.
 * Pipes, folders in the wrong place and a full device stand in for disks that hang or fail. The
 * last tests cover the installed instance and the order of parameters.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/analytics/AnalyticsService.h"
#include "platform/engine/Clock.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// The time of day goes down to microseconds, finer than the milliseconds in the written lines, so
// a test can see the rest being cut off.
Clock::UtcTime Utc(sys_days day, microseconds timeOfDay = {}) {
    return Clock::UtcTime{day} + timeOfDay;
}

// A missing file gives an empty list, which tests use for "nothing written". A last line without a
// break is returned like the others, so this cannot tell whether the final break is there.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Throws if the line is not JSON or has no "event", which fails the calling test.
std::string EventOf(const std::string& line) {
    return nlohmann::json::parse(line).at("event").get<std::string>();
}

// Threads of this process, from the kernel's list.
size_t ThreadCount() {
    // The count covers the whole process, so two counts compare fairly only if nothing else starts
    // or ends a thread in between.
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
}

using Writing = FileAnalyticsService::Writing;

// Keeps one folder, one clock and one log capture per test. Error counts taken from the log
// therefore add up over the whole test, not per service.
class FileAnalyticsTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // Process id, counter and random number together keep apart tests of one process,
        // processes running side by side and folders left by an earlier run with the same id.
        dir = fs::temp_directory_path() /
              ("tw-analytics-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
               "-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        Clock::Install(clock.get());
    }
    void TearDown() override {
        // Installed as a raw pointer, the clock has to be taken out before the fixture's
        // shared_ptr frees it.
        Clock::Install(nullptr);
        std::error_code ec;
        // With an error code the removal does not throw, so a leftover that cannot be deleted does
        // not fail the test.
        fs::remove_all(dir, ec);
    }

    fs::path dir;
    std::shared_ptr<FakeClock> clock =
        std::make_shared<FakeClock>(Utc(2026y / December / 23, 4h + 55min + 1s + 123456us));
    test::LogCapture log;
};

// Every behaviour holds for both ways of writing.
class FileAnalyticsTest : public FileAnalyticsTestBase,
                          public ::testing::WithParamInterface<Writing> {
protected:
    Writing writing() const { return GetParam(); }
};

// Test names may hold only letters, digits and underscores, so the enum value is spelled out here.
std::string WritingName(const ::testing::TestParamInfo<Writing>& info) {
    return info.param == Writing::OnPump ? "OnPump" : "OnWriterThread";
}

INSTANTIATE_TEST_SUITE_P(Writing, FileAnalyticsTest,
                         ::testing::Values(Writing::OnWriterThread, Writing::OnPump), WritingName);

TEST_P(FileAnalyticsTest, EachEventIsOneJsonLineStampedWhenReported) {
    FileAnalyticsService service(dir / "events.jsonl", FileAnalyticsService::kDefaultMaxQueuedLines,
                                 writing());
    service.ReportEvent("levelStarted", {{"zeta", 7},
                                         {"alpha", true},
                                         {"version", "7"},
                                         {"missing", nullptr},
                                         {"min", INT32_MIN},
                                         {"quote", "a\"b\nc"},
                                         {"broken", "\xff"}});
    // Both events reach the file by the flush below, yet must differ by 2.5 s: 01.123456 becomes
    // 03.623456, written as 03.623. A stamp taken at writing time would give the pumped lines the
    // same time.
    clock->Advance(2500ms);
    service.ReportEvent("firstLaunch", {});
    service.Flush();

    // Keys stay in the order given; a newline inside a text cannot split the line; bad
    // UTF-8 is replaced instead of throwing on the game's thread.
    EXPECT_EQ(ReadLines(service.file()),
              (std::vector<std::string>{
                  R"({"time":"2026-12-23T04:55:01.123Z","event":"levelStarted","params":{)"
                  R"("zeta":7,"alpha":true,"version":"7","missing":null,"min":-2147483648,)"
                  R"("quote":"a\"b\nc","broken":")"
                  "\xEF\xBF\xBD"
                  R"("}})",
                  R"({"time":"2026-12-23T04:55:03.623Z","event":"firstLaunch","params":{}})",
              }));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_P(FileAnalyticsTest, ClosingWritesEverythingAndALaterServiceAppends) {
    // Three folders are missing on purpose; the service has to create them itself.
    const fs::path file = dir / "not" / "yet" / "there" / "events.jsonl";
    {
        // No Flush here: leaving the block must write both events before the second service opens
        // the file.
        FileAnalyticsService first(file, FileAnalyticsService::kDefaultMaxQueuedLines, writing());
        first.ReportEvent("login", {});
        first.ReportEvent("levelStarted", {{"levelIndex", 0}});
    }
    {
        FileAnalyticsService second(file, FileAnalyticsService::kDefaultMaxQueuedLines, writing());
        second.ReportEvent("levelComplete", {{"levelIndex", 0}});
    }
    std::vector<std::string> events;
    for (const std::string& line : ReadLines(file)) events.push_back(EventOf(line));
    EXPECT_EQ(events, (std::vector<std::string>{"login", "levelStarted", "levelComplete"}));
}

TEST_P(FileAnalyticsTest, ALastLineWithoutItsBreakDoesNotSwallowTheNextEvent) {
    const std::string whole = R"({"time":"2026-12-23T04:55:00.000Z","event":"login","params":{}})";
    struct Case {
        const char* name;
        std::string before;
        std::vector<std::string> events;  // of the lines after the run
    };
    // A torn piece disappears, while a whole event that lacks only its break is kept and gets one.
    // So "torn" ends with login and levelStarted, and "tornOnly" with levelStarted alone.
    const Case cases[] = {
        {"torn",
         whole + "\n" + R"({"time":"2026-12-23T04:55:00.100Z","ev)",
         {"login", "levelStarted"}},
        {"tornOnly", R"({"time":"2026)", {"levelStarted"}},
        {"wholeWithoutBreak", whole, {"login", "levelStarted"}},
        {"intact", whole + "\n", {"login", "levelStarted"}},
        {"empty", "", {"levelStarted"}},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / (std::string(c.name) + ".jsonl");
        std::ofstream(file, std::ios::binary) << c.before;
        {
            FileAnalyticsService service(file, FileAnalyticsService::kDefaultMaxQueuedLines,
                                         writing());
            service.ReportEvent("levelStarted", {{"levelIndex", 0}});
        }
        std::vector<std::string> events;
        for (const std::string& line : ReadLines(file)) {
            // Checked before EventOf, so a half line left in the file is shown with its case name
            // instead of as an exception.
            ASSERT_TRUE(nlohmann::json::accept(line)) << c.name << ": " << line;
            events.push_back(EventOf(line));
        }
        EXPECT_EQ(events, c.events) << c.name;
    }
    EXPECT_TRUE(log.Errors().empty());
}

// The file is bounded and keeps one older file, each of whole events: the bound here is a few
// lines, the default a megabyte.
TEST_P(FileAnalyticsTest, AFullFileMovesAsideBetweenTwoWholeEvents) {
    // One more for the line break. Values of n stay between 10 and 22, two digits each, so all
    // lines have the same length and bounds can be given in lines.
    const size_t line =
        FileAnalyticsService::FormatLine(clock->UtcNow(), "tick", {{"n", 10}}).size() + 1;
    auto events = [](const fs::path& file) {
        std::vector<int> out;
        for (const std::string& text : ReadLines(file))
            out.push_back(nlohmann::json::parse(text).at("params").at("n").get<int>());
        return out;
    };
    struct Case {
        const char* name;
        uintmax_t bound;
        int reported;  // events n = 10, 11, ... in one batch, then 3 more by a later service
        std::vector<int> current, previous;
    };
    // With room for three lines, 10 to 22 split into 10-12, 13-15, 16-18, 19-21 and 22; the last
    // is current, the one before is the older file and the rest are gone. A bound of exactly three
    // lines gives the same split, as a file may reach its bound but not pass it.
    const Case cases[] = {
        {"three lines a file", 3 * line + line / 2, 10, {22}, {19, 20, 21}},
        {"a bound a line fills", 3 * line, 10, {22}, {19, 20, 21}},
        {"under one line: a line a file", line / 2, 2, {14}, {13}},
        {"never full", 100 * line, 10, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string(c.name) + ".jsonl");
        int n = 10;
        {
            FileAnalyticsService service(file, FileAnalyticsService::kDefaultMaxQueuedLines,
                                         writing(), c.bound);
            EXPECT_EQ(service.previousFile(), file.string() + ".1");
            for (int i = 0; i < c.reported; ++i) service.ReportEvent("tick", {{"n", n++}});
        }
        // A later run goes on from the size the file has.
        FileAnalyticsService later(file, FileAnalyticsService::kDefaultMaxQueuedLines, writing(),
                                   c.bound);
        // Flushing each event makes three separate batches. In the first case the earlier run left
        // only 19 in the file, so 20 and 21 still fit and 22 moves it aside; counting from zero
        // would let 22 in too.
        for (int i = 0; i < 3; ++i) {
            later.ReportEvent("tick", {{"n", n++}});
            later.Flush();
        }
        EXPECT_EQ(events(file), c.current);
        EXPECT_EQ(events(later.previousFile()), c.previous);
        // A single line longer than the bound is still written whole, so the size limit holds only
        // when a line fits.
        if (c.bound >= line) {
            for (const fs::path& f : {file, later.previousFile()})
                EXPECT_LE(fs::exists(f) ? fs::file_size(f) : 0, c.bound) << f;
        }
    }
    EXPECT_TRUE(log.Errors().empty());

    // A pipe given as the file is written to, never moved; nor is an older file that cannot
    // be replaced, and the events go on into the full one, with one line.
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening the read end without blocking returns at once, and with a reader there the service's
    // own open for writing does not hang.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const fs::path stuck = dir / "stuck.jsonl";
    // A folder with something in it cannot be replaced by moving a file onto it.
    fs::create_directories(stuck.string() + ".1/inside");
    for (const fs::path& file : {pipe, stuck}) {
        FileAnalyticsService service(file, FileAnalyticsService::kDefaultMaxQueuedLines, writing(),
                                     line / 2);
        // One batch (surely so when pumped), as a file's size is read per batch.
        for (int i = 0; i < 3; ++i) service.ReportEvent("tick", {{"n", 10 + i}});
    }
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_FALSE(fs::exists(pipe.string() + ".1"));
    EXPECT_EQ(events(stuck), (std::vector<int>{10, 11, 12}));
    // Events 11 and 12 both find the stuck file full, but only the first failed move is logged;
    // the pipe adds no error.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("cannot move the full " + stuck.string()), std::string::npos)
        << log.Errors()[0];
}

// A target that cannot be written, and how a player's machine might get it fixed.
struct BrokenTarget {
    const char* name;
    // Returns the path to write to, or an empty one where the machine cannot offer this kind of
    // failure, which skips the test.
    std::function<fs::path(const fs::path& dir)> breakIt;
    std::function<void(const fs::path& file)> fix;  // empty: stays broken
};

class FailingWriteTest : public FileAnalyticsTestBase,
                         public ::testing::WithParamInterface<std::tuple<Writing, BrokenTarget>> {
protected:
    Writing writing() const { return std::get<0>(GetParam()); }
    const BrokenTarget& target() const { return std::get<1>(GetParam()); }
};

TEST_P(FailingWriteTest, LogsOnceDropsAndRecovers) {
    const fs::path file = target().breakIt(dir);
    if (file.empty()) GTEST_SKIP() << "not available here";
    FileAnalyticsService service(file, FileAnalyticsService::kDefaultMaxQueuedLines, writing());
    // A flush after each event forces three separate failing writes, which must still give a
    // single error.
    for (int i = 0; i < 3; ++i) {
        service.ReportEvent("levelFailed", {{"levelIndex", i}});
        service.Flush();
    }
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];

    if (!target().fix) return;
    target().fix(file);
    service.ReportEvent("login", {});
    service.Flush();
    auto lines = ReadLines(file);
    // The three failed events are lost, not kept for later: after the repair the same service
    // writes only the new one.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(EventOf(lines[0]), "login");
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains("works again"));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FailingWriteTest,
    ::testing::
        Combine(
            ::testing::Values(Writing::OnWriterThread, Writing::OnPump),
            ::testing::Values(
                BrokenTarget{"PathIsAFolder",
                             [](const fs::path& dir) {
                                 fs::create_directories(dir / "events.jsonl" / "inside");
                                 return dir / "events.jsonl";
                             },
                             [](const fs::path& file) { fs::remove_all(file); }},
                BrokenTarget{"ParentIsAFile",
                             [](const fs::path& dir) {
                                 // A plain file sits where the folder should be. The repair only
                                 // deletes it, so the service must create the folder on its next
                                 // try.
                                 std::ofstream(dir / "logs") << "x";
                                 return dir / "logs" / "events.jsonl";
                             },
                             [](const fs::path& file) { fs::remove(file.parent_path()); }},
                BrokenTarget{
                    "DiskFull",
                    [](const fs::path&) {
                        // On Linux this device opens normally and fails each write as if the disk
                        // were full, so it tests a failing write rather than a failing open.
                        return fs::exists("/dev/full") ? fs::path("/dev/full") : fs::path();
                    },
                    {}})),
    [](const auto& info) {
        return std::string(std::get<1>(info.param).name) +
               (std::get<0>(info.param) == Writing::OnPump ? "OnPump" : "OnWriterThread");
    });

TEST_P(FileAnalyticsTest, ReportingNeverWaitsForTheDiskAndTheQueueIsBounded) {
    // Opening a pipe for writing blocks until someone reads it: a disk that hangs.
    const fs::path file = dir / "stalled";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    FileAnalyticsService service(file, 3, writing());
    // With a bound of 3, events 0 to 2 are taken and 3 to 9 dropped, without the calls waiting for
    // a reader.
    for (int i = 0; i < 10; ++i) service.ReportEvent("levelStarted", {{"levelIndex", i}});
    // Copied before the pipe is opened, to show that the full queue is logged while the writer is
    // still stuck.
    const auto errorsWhileStalled = log.Errors();

    // Unblock the writer before anything can fail, or its last flush would hang.
    int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    service.Flush();
    // Once the writer catches up, events get in again.
    service.ReportEvent("levelStarted", {{"levelIndex", 10}});
    service.Flush();
    std::string text;
    char buffer[4096];
    // The read end does not block, so the loop stops when the pipe is empty, whether the service
    // still has it open or not.
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(reader);

    // What the stuck writer already held counts against the bound, so exactly three got in.
    std::vector<int> written;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        written.push_back(nlohmann::json::parse(line)["params"]["levelIndex"].get<int>());
    EXPECT_EQ(written, (std::vector<int>{0, 1, 2, 10}));
    EXPECT_EQ(errorsWhileStalled.size(), 1u);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains("room again"));
}

TEST_F(FileAnalyticsTestBase, OnPumpLinesWaitForTheGameAndNoThreadStarts) {
    const size_t threadsBefore = ThreadCount();
    const fs::path file = dir / "events.jsonl";
    auto events = [&] {
        std::vector<std::string> names;
        for (const std::string& line : ReadLines(file)) names.push_back(EventOf(line));
        return names;
    };
    {
        FileAnalyticsService service(file, FileAnalyticsService::kDefaultMaxQueuedLines,
                                     Writing::OnPump);
        EXPECT_EQ(ThreadCount(), threadsBefore);
        service.ReportEvent("login", {});
        service.ReportEvent("levelStarted", {{"levelIndex", 0}});
        // Until the first pump not even an empty file is created.
        EXPECT_FALSE(fs::exists(file));
        service.Pump();
        EXPECT_EQ(events(), (std::vector<std::string>{"login", "levelStarted"}));
        service.Pump();  // nothing new waits
        service.ReportEvent("levelComplete", {{"levelIndex", 0}});
        // The third event is still waiting in the queue; the destructor writes it when the block
        // ends.
        EXPECT_EQ(events().size(), 2u);
    }
    EXPECT_EQ(events(), (std::vector<std::string>{"login", "levelStarted", "levelComplete"}));
    EXPECT_TRUE(log.Errors().empty());
}

// The service is destroyed while still installed, with no Install(nullptr), so its own end has to
// take it out.
TEST(AnalyticsInstanceTest, DiscardsUntilInstalledAndNeverDangles) {
    AnalyticsService::Current().ReportEvent("login", {});
    {
        MemoryAnalyticsService memory;
        AnalyticsService::Install(&memory);
        AnalyticsService::Current().ReportEvent("login", {{"coins", 5}});
        ASSERT_EQ(memory.Events().size(), 1u);
        EXPECT_EQ(memory.Events()[0].params, (AnalyticsParams{{"coins", 5}}));
    }
    // The service is gone; reporting falls back to discarding instead of a dead object.
    EXPECT_EQ(dynamic_cast<MemoryAnalyticsService*>(&AnalyticsService::Current()), nullptr);
    AnalyticsService::Current().ReportEvent("login", {});
}

TEST(AnalyticsParamsTest, AKeyAddedAgainKeepsItsPlace) {
    AnalyticsParams params;
    // The second "a" replaces the number with a text but stays ahead of "b".
    params.Add("a", 1).Add("b", true).Add("a", "x");
    EXPECT_EQ(params, (AnalyticsParams{{"a", "x"}, {"b", true}}));
    ASSERT_NE(params.Find("b"), nullptr);
    EXPECT_EQ(params.Find("c"), nullptr);
}

}  // namespace
}  // namespace tw
