#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/AppOptions.h"
#include "app/DataFolder.h"
#include "app/Replay.h"
#include "platform/engine/Backend.h"
#include "platform/engine/Files.h"
#include "platform/engine/Service.h"

namespace tw {

class Assets;
class AudioRequestLog;
class Engine;
class FileAnalyticsService;
class PrefStore;
class ShowScreen;
class TouchScript;

// The exit code of a copy that does not start because another one plays on its data folder
// (sysexits' EX_TEMPFAIL: it can start once that copy is closed).
inline constexpr int kExitDataFolderInUse = 75;

// One run of the game: Start sets up the data folder, the log, the services, the engine and
// its first scene; then the backend runs frames (a native loop, or the browser's); Finish
// reports, saves and tears down in reverse.
class App {
public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // False: the run cannot start; exitCode() says with what.
    bool Start();
    Engine& engine() { return *engine_; }
    Backend& backend() { return *backend_; }
    const RunOptions& runOptions() const { return run_; }
    // After the backend closed with `code`: the bot's report, the recording, the replay's
    // verdict, the state dump, then the teardown. Returns the process's exit code.
    int Finish(int code);
    int exitCode() const { return exitCode_; }
    // After each frame where nothing runs on a thread of its own (the browser): the services
    // that write out what the frame gave them.
    void Pump();
    // Commits what is unsaved now (the page going to the background, where it may be closed
    // without another frame).
    void Save();

private:
    bool LoadReplay();
    bool OpenAssets();
    bool OpenDataFolder();
    bool LockDataFolder();
    void InstallProcessServices();
    void StartClock();
    void PrepareFrames();
    void AddRecorder();
    void PrepareBackend();
    int Report(int code);

    AppOptions o_;
    std::optional<Recording> replay_;
    std::shared_ptr<Assets> assets_;
    std::filesystem::path data_;
    // A replay's, a shown screen's or a --jobs run's data folder, removed at the end of the run.
    std::optional<TemporaryFolder> privateFolder_;
    bool dataWritable_ = false;
    // Held from the folder's opening to the end of the run, past the store's last save.
    std::optional<DataFolderLock> lock_;
    uint64_t seed_ = 0;
    int targetFrameRate_ = 60;
    PrefStore* store_ = nullptr;
    FileAnalyticsService* analytics_ = nullptr;
    // The store, analytics, remote settings and the social stand-in outlive the engine.
    ServiceScopes processServices_;
    std::unique_ptr<Engine> engine_;
    std::chrono::seconds utcOffset_{0};
    // The game's clock and house ads read this engine: they go before it.
    ServiceScopes engineServices_;
    // Headless plays no sound; the log still shows what would have played.
    ServiceScopes soundLog_;
    AudioRequestLog* soundLogFile_ = nullptr;  // in soundLog_
    RunOptions run_;
    std::unique_ptr<TouchScript> script_;
    std::unique_ptr<Autoplay> bot_;
    std::unique_ptr<ReplayPlayer> player_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<ShowScreen> show_;
    std::unique_ptr<Backend> backend_;
    int exitCode_ = 0;
};

// The whole program: command line, then one App run in the native loop. Returns the exit code.
int RunApp(int argc, char** argv);

}  // namespace tw
