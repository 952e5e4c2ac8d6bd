#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tw {

enum class LogLevel { Info, Warning, Error };

// The debug log: plain text lines at info, warning or error level. Safe to call from any
// thread. Every line goes to the log file once one is opened, and to the sinks (tests add a
// capture sink); stderr gets the lines at or above its level (all of them by default).
class Debug {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Appends to this file as well as stderr; an empty path closes it.
    static bool OpenLogFile(const std::string& path);
    static void SetStderrEnabled(bool enabled);
    // The lowest level stderr shows: a player's terminal needs only what went wrong.
    static void SetStderrLevel(LogLevel lowest);
    // While held (a library that writes its own noise to stderr runs with stderr pointed
    // elsewhere, on another thread), the lines meant for stderr wait, and are written when it
    // is released. Holds nest.
    static void HoldStderr();
    static void ReleaseStderr();

    // Extra sinks; the returned id removes the sink again. A sink may log (that line goes
    // to stderr and the file only) and add or remove sinks. RemoveSink returns once no
    // thread is inside a sink any more, so the sink's captures may die right after it.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

}  // namespace tw
