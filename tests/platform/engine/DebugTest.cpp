#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Debug.h"

namespace tw {
namespace {

class DebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetStderrEnabled(false);
        // The process id keeps test processes running at the same time out of each other's file.
        path = std::filesystem::temp_directory_path() /
               ("tw-debug-" + std::to_string(::getpid()) + ".log");
        std::filesystem::remove(path);
        ASSERT_TRUE(Debug::OpenLogFile(path.string()));
    }
    void TearDown() override {
        Debug::OpenLogFile("");
        Debug::SetStderrEnabled(true);
        std::filesystem::remove(path);
    }
    std::string FileText() const {
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }

    std::filesystem::path path;
};

TEST_F(DebugTest, ASinkMayLogAndChangeTheSinksFromInsideItself) {
    std::vector<std::string> first, second, added;
    int addedId = 0;
    // Captured by reference because the id is known only once AddSink has returned, after the
    // lambda was made.
    int firstId = 0;
    firstId = Debug::AddSink([&](LogLevel, const std::string& line) {
        first.push_back(line);
        Debug::Log("said by a sink");
        // Gone for the next line; its own call is still running.
        Debug::RemoveSink(firstId);
        if (!addedId)
            addedId = Debug::AddSink([&](LogLevel, const std::string& l) { added.push_back(l); });
    });
    int secondId = Debug::AddSink([&](LogLevel, const std::string& l) { second.push_back(l); });

    // The sink added while "one" is being delivered must not receive it, only "two". The second
    // sink, untouched, gets both.
    Debug::Log("one");
    Debug::LogError("two");
    Debug::RemoveSink(secondId);
    Debug::RemoveSink(addedId);

    // A sink's own line reaches the file but is not fed back into the sinks.
    EXPECT_EQ(FileText(), "one\nsaid by a sink\nerror: two\n");
    EXPECT_EQ(first, std::vector<std::string>{"one"});
    EXPECT_EQ(second, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(added, std::vector<std::string>{"two"});
}

// The terminal shows what went wrong; the file keeps every line, word for word.
TEST_F(DebugTest, StderrShowsTheLinesAtItsLevelAndTheFileKeepsThemAll) {
    Debug::SetStderrEnabled(true);
    Debug::SetStderrLevel(LogLevel::Warning);
    testing::internal::CaptureStderr();
    Debug::Log("Fetch encountered an error.");
    Debug::LogWarning("low on space");
    Debug::LogError("cannot save");
    std::string terminal = testing::internal::GetCapturedStderr();
    Debug::SetStderrLevel(LogLevel::Info);
    testing::internal::CaptureStderr();
    Debug::Log("said in full");
    std::string verbose = testing::internal::GetCapturedStderr();
    Debug::SetStderrEnabled(false);

    EXPECT_EQ(terminal, "warning: low on space\nerror: cannot save\n");
    EXPECT_EQ(verbose, "said in full\n");
    EXPECT_EQ(FileText(),
              "Fetch encountered an error.\nwarning: low on space\nerror: cannot save\n"
              "said in full\n");
}

// While another thread has stderr pointed away (the sound card's noisy opening), the lines
// for the terminal wait and come out in order once the last hold ends; the file gets each
// at once.
TEST_F(DebugTest, LinesForAHeldStderrComeOutWhenItIsReleased) {
    Debug::SetStderrEnabled(true);
    Debug::SetStderrLevel(LogLevel::Warning);
    testing::internal::CaptureStderr();
    Debug::HoldStderr();
    Debug::HoldStderr();
    Debug::LogWarning("first");
    Debug::LogError("second");
    Debug::ReleaseStderr();
    const std::string whileHeld = testing::internal::GetCapturedStderr();
    const std::string fileWhileHeld = FileText();
    testing::internal::CaptureStderr();
    Debug::ReleaseStderr();
    Debug::ReleaseStderr();  // one too many: nothing happens
    Debug::LogWarning("third");
    const std::string after = testing::internal::GetCapturedStderr();
    Debug::SetStderrLevel(LogLevel::Info);
    Debug::SetStderrEnabled(false);

    EXPECT_EQ(whileHeld, "");
    EXPECT_EQ(fileWhileHeld, "warning: first\nerror: second\n");
    EXPECT_EQ(after, "warning: first\nerror: second\nwarning: third\n");
}

TEST_F(DebugTest, RemoveSinkWaitsForTheSinkRunningOnAnotherThread) {
    std::atomic<bool> inside{false}, removing{false}, removed{false}, lateCall{false};
    int id = Debug::AddSink([&](LogLevel, const std::string&) {
        inside = true;
        while (!removing) std::this_thread::yield();
        // Give a removal that does not wait every chance to finish while this call runs.
        for (int i = 0; i < 20000 && !removed; ++i) std::this_thread::yield();
        if (removed) lateCall = true;
    });
    std::thread writer([] { Debug::Log("from a worker"); });
    while (!inside) std::this_thread::yield();
    // From here the sink spins until it sees removed or runs out of turns. If RemoveSink returned
    // early, removed would turn true during the call and set lateCall.
    removing = true;
    Debug::RemoveSink(id);
    removed = true;
    writer.join();
    EXPECT_FALSE(lateCall);
}

}  // namespace
}  // namespace tw
