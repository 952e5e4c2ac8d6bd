#include "platform/engine/Debug.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

namespace tw {

namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool toStderr = true;
    int nextSink = 1;
    std::map<int, Debug::Sink> sinks;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Debug::Log(std::string_view message) {
    Write(LogLevel::Info, message);
}

void Debug::LogError(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Debug::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::string line(message);
    std::lock_guard lock(s.mutex);
    const char* tag = level == LogLevel::Error ? "error: " : "";
    if (s.toStderr) std::fprintf(stderr, "%s%s\n", tag, line.c_str());
    if (s.file.is_open()) {
        s.file << tag << line << '\n';
        s.file.flush();
    }
    for (auto& [id, sink] : s.sinks) sink(level, line);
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

int Debug::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Debug::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

}  // namespace tw
