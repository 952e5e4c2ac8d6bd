/*
 * Registers a sink with Debug for the lifetime of the object and stores what it receives under a
 * mutex, so threads may log while a test reads. Readers work on copies taken by Lines.
 */
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Debug.h"

namespace tw::test {

// Collects the log lines written while it lives; stderr stays quiet meanwhile.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture() {
        Debug::SetStderrEnabled(false);
        id_ = Debug::AddSink([this](LogLevel level, const std::string& text) {
            std::lock_guard lock(mutex_);
            lines_.push_back({level, text});
        });
    }
    ~LogCapture() {
        // The sink holds a pointer to this object, so it has to go before the members do.
        Debug::RemoveSink(id_);
        Debug::SetStderrEnabled(true);
    }
    // A copy would share id_ and remove the sink of the original.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        // Goes through Lines without locking here, because the mutex is not recursive.
        for (const Line& l : Lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }
    bool Contains(const std::string& fragment) const {
        auto lines = Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
            return l.text.find(fragment) != std::string::npos;
        });
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    int id_ = 0;
};

}  // namespace tw::test
