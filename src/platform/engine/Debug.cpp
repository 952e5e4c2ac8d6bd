#include "platform/engine/Debug.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tw {

namespace {

struct LogState {
    std::mutex mutex;  // stderr, the file and the sink table
    std::ofstream file;
    bool toStderr = true;
    LogLevel stderrLevel = LogLevel::Info;
    int stderrHeld = 0;
    std::vector<std::string> stderrWaiting;
    int nextSink = 1;
    // Shared: a sink that removes itself keeps running to the end of its call.
    std::map<int, std::shared_ptr<Debug::Sink>> sinks;
    // Held while sinks run, so RemoveSink waits out a call on another thread; recursive,
    // so a sink may add or remove sinks itself.
    std::recursive_mutex dispatch;
};

LogState& State() {
    static LogState state;
    return state;
}

// Set while this thread runs the sinks: their own lines are not fed back into them.
thread_local bool tInSinks = false;

}  // namespace

void Debug::Log(std::string_view message) {
    Write(LogLevel::Info, message);
}

void Debug::LogWarning(std::string_view message) {
    Write(LogLevel::Warning, message);
}

void Debug::LogError(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Debug::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::string line(message);
    {
        std::lock_guard lock(s.mutex);
        const char* tag = level == LogLevel::Error     ? "error: "
                          : level == LogLevel::Warning ? "warning: "
                                                       : "";
        if (s.toStderr && level >= s.stderrLevel) {
            if (s.stderrHeld > 0)
                s.stderrWaiting.push_back(tag + line);
            else
                std::fprintf(stderr, "%s%s\n", tag, line.c_str());
        }
        if (s.file.is_open()) {
            s.file << tag << line << '\n';
            s.file.flush();
        }
        if (s.sinks.empty() || tInSinks) return;
    }
    std::lock_guard dispatch(s.dispatch);
    std::vector<int> ids;
    {
        std::lock_guard lock(s.mutex);
        for (auto& [id, sink] : s.sinks) ids.push_back(id);
    }
    struct Guard {
        Guard() { tInSinks = true; }
        ~Guard() { tInSinks = false; }
    } guard;
    for (int id : ids) {
        std::shared_ptr<Sink> sink;
        {
            // Looked up afresh: an earlier sink may have removed this one.
            std::lock_guard lock(s.mutex);
            auto it = s.sinks.find(id);
            if (it == s.sinks.end()) continue;
            sink = it->second;
        }
        (*sink)(level, line);
    }
}

bool Debug::OpenLogFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Debug::SetStderrEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

void Debug::SetStderrLevel(LogLevel lowest) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = lowest;
}

void Debug::HoldStderr() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    ++s.stderrHeld;
}

void Debug::ReleaseStderr() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.stderrHeld == 0 || --s.stderrHeld > 0) return;
    for (const std::string& line : s.stderrWaiting) std::fprintf(stderr, "%s\n", line.c_str());
    s.stderrWaiting.clear();
}

int Debug::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextSink++;
    s.sinks.emplace(id, std::make_shared<Sink>(std::move(sink)));
    return id;
}

void Debug::RemoveSink(int id) {
    LogState& s = State();
    std::shared_ptr<Sink> removed;
    std::lock_guard dispatch(s.dispatch);
    {
        std::lock_guard lock(s.mutex);
        auto it = s.sinks.find(id);
        if (it == s.sinks.end()) return;
        removed = std::move(it->second);
        s.sinks.erase(it);
    }
    // Freed after both locks are released: what the sink captured may log as it goes.
}

}  // namespace tw
