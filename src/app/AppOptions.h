#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/Autoplay.h"
#include "platform/render/SdlBackend.h"

namespace tw {

// Everything the command line can ask for, checked and converted once.
struct AppOptions {
    std::string dataDir;
    std::string assetsDir;
    std::string scene = "Loading";
    bool headless = false;
    bool checkAssets = false;
    bool printTypes = false;
    // Every log line on the terminal, not only warnings and errors (the log file has all).
    bool verbose = false;
    int frames = 0;
    // Unset: a fresh seed from the system.
    std::optional<uint64_t> seed;
    WindowOptions window;
    std::string touches;
    std::string dumpState;
    bool autoplay = false;
    // The bot's options, used with `autoplay` (and the complexity by a replay).
    Autoplay::Options bot;
    // Processes sharing the bot's attempts; 1 plays in this one.
    int jobs = 1;
    // --jobs was given, with any number: the bot plays in scratch data folders only.
    bool jobsGiven = false;
    std::string reportPath;
    // A worker of a --jobs run: it plays and writes its report, the parent prints the summary.
    int workerId = -1;
    std::string remoteConfigUrl;
    std::string clockStart;
    std::string recordPath;
    std::string replayPath;
    // --show: a ShowScreen name; empty for a normal run.
    std::string show;
    // The program path, to find the assets beside an installed binary.
    std::string program;
};

struct ParsedOptions {
    std::optional<AppOptions> options;
    // Without options: what the process exits with (0 after --help).
    int exitCode = 0;
};

// Parses and checks the command line; help and errors are printed here.
ParsedOptions ParseAppOptions(int argc, char** argv);

}  // namespace tw
