/*
 * Runs the crash writer as a child process over the same preferences file for several rounds,
 * reads the values it reports as flushed from a pipe, and kills it at a varying point. Writer owns
 * the child and the pipe: NextFlushed must be called before Kill, and the destructor covers a test
 * that leaves early. After each kill the test checks the file through a raw connection, then
 * through a store, whose counter may not be below the last value read. That counter becomes the
 * floor for the next round, so progress has to survive repeated kills.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefTestSupport.h"
#include "support/LogCapture.h"

// POSIX leaves this declaration to the program; passing it to posix_spawn gives the child the
// parent's environment.
extern char** environ;

namespace tw {
namespace {

using namespace std::chrono_literals;

// The writer process with its stdout on a pipe; killed and reaped on destruction.
class Writer {
public:
    explicit Writer(const std::string& db) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child in the order added, so the write end must become stdout
        // before both original descriptors are closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::string program = PREFS_CRASH_WRITER;
        char* argv[] = {program.data(), const_cast<char*>(db.c_str()), nullptr};
        int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copy of the write end, or the pipe would stay open after the
        // child's death and NextFlushed would wait out its deadline instead of seeing end of file.
        close(fds[1]);
        out_ = fds[0];
        // A failed spawn leaves the pid unspecified; -1 makes running() false and keeps Kill from
        // signalling some unrelated process.
        if (rc != 0) pid_ = -1;
    }
    ~Writer() {
        Kill();
        close(out_);
    }

    bool running() const { return pid_ > 0; }

    // The next reported value, or -1 when none came before the deadline or the pipe closed.
    int NextFlushed(std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            // One read can bring several lines or part of one. From "4\n8\n1" this call returns 4,
            // the next returns 8 without reading, and "1" waits for the rest of its number.
            if (auto end = buffer_.find('\n'); end != std::string::npos) {
                int value = std::stoi(buffer_.substr(0, end));
                buffer_.erase(0, end + 1);
                return value;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left <= 0ms || poll(&p, 1, static_cast<int>(left.count())) <= 0) return -1;
            char chunk[256];
            ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return -1;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // True when the process died of the SIGKILL, not before it.
    bool Kill() {
        // The destructor calls this again after an explicit Kill; the pid reset below makes that
        // second call do nothing, so a reused pid is not signalled.
        if (pid_ <= 0) return false;
        kill(pid_, SIGKILL);
        int status = 0;
        // Signalling a child that has exited but is not yet reaped still succeeds, so only the
        // wait status tells whether SIGKILL ended it.
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

TEST(PrefStoreCrash, KilledWriterLeavesASoundFileWithEveryFlushedValue) {
    test::TempDir dir;
    const std::string db = (dir / "prefs.db").string();
    // The fixed seed repeats the same flush counts on each run; the exact moment of the kill still
    // varies.
    std::mt19937 rng(20261223);
    int previous = 0;

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int flushes = std::uniform_int_distribution(1, 40)(rng);
        int last = -1;
        {
            Writer writer(db);
            ASSERT_TRUE(writer.running());
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            for (int n = 0; n < flushes; ++n) {
                int value = writer.NextFlushed(deadline);
                // Starting from -1, this one check rejects both a missing report, which is also
                // -1, and a counter that fails to grow.
                ASSERT_GT(value, last) << "after " << n << " of " << flushes << " flushes";
                last = value;
            }
            ASSERT_TRUE(writer.Kill());
        }
        ASSERT_GT(last, previous);  // each run goes on from what the last one saved

        EXPECT_EQ(test::RawDb(db).One("PRAGMA integrity_check"), "ok");
        test::LogCapture log;
        auto store = PrefStore::Open({.path = db});
        // The writer may have committed more between the last line read here and the kill, so the
        // file can be ahead of last but not behind it.
        EXPECT_GE(store->GetInt("counter", -1), last);
        EXPECT_TRUE(store->HasKey("label"));
        EXPECT_TRUE(log.Errors().empty());
        previous = store->GetInt("counter", -1);
    }
}

}  // namespace
}  // namespace tw
