#include "app/App.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "app/AssetCheck.h"
#include "app/AutoplayJobs.h"
#include "app/DataFolder.h"
#include "app/EngineSettings.h"
#include "app/GameClock.h"
#include "app/OutsideFile.h"
#ifdef __EMSCRIPTEN__
#include "app/PageStorage.h"
#endif
#include "app/ShowScreen.h"
#include "app/StateDump.h"
#include "app/TouchScript.h"
#include "app/TypeList.h"
#include "game/Game.h"
#include "game/GameTypes.h"
#include "game/LevelController.h"
#include "platform/ads/DesktopAdService.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/audio/AudioRequestLog.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PrefStore.h"
#include "platform/remoteconfig/HttpRemoteConfigService.h"
#include "platform/remoteconfig/RemoteConfigSettings.h"
#include "platform/render/RenderTypes.h"
#include "platform/social/SocialService.h"
#include "profile/PlayerProfile.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// Does nothing but set a flag, because most library calls are not allowed inside a signal handler.
// Saving and closing stay with the ordinary shutdown at the end of RunApp.
void OnSignal(int) {
    Backend::StopRequested().store(true);
}

void StopOnSignals() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

// Keeps one older log beside the current one, so the file cannot grow without bound.
void OpenLog(const fs::path& folder) {
    fs::path log = folder / "tumblewick.log";
    std::error_code ec;
    // A size that cannot be read is no reason to push the log aside.
    const uintmax_t size = fs::file_size(log, ec);
    // The test of ec matters: file_size returns the largest uintmax_t on failure, so a missing log
    // would otherwise look oversized. The limit is 4194304 bytes; a log of exactly that size
    // stays, one byte more moves it over any earlier tumblewick.log.1. If the rename fails, its
    // error is dropped and the current log is used as it is.
    if (!ec && size > 4u * 1024 * 1024) fs::rename(log, folder / "tumblewick.log.1", ec);
    if (!Debug::OpenLogFile(log.string()))
        Debug::LogError("Cannot write the log file " + log.string() + "; logging to stderr only.");
}

// A scene is a file in the assets' scenes folder: a name that climbs out of it (a replay
// comes from a stranger's bug report) is refused before anything is read.
bool SceneInsideAssets(const fs::path& assets, const std::string& scene) {
    if (scene.empty() || scene.find('\0') != std::string::npos) return false;
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(assets / "scenes", ec);
    if (ec) return false;
    const fs::path file = fs::weakly_canonical(assets / "scenes" / (scene + ".json"), ec);
    if (ec) return false;
    auto [inFolder, inFile] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return inFolder == folder.end() && inFile != file.end();
}

// The log file keeps every line; the terminal only what a player should act on. A page's
// console is read by developers only (and by the page's tests), so it gets every line.
void ChooseTerminalLines([[maybe_unused]] const AppOptions& o) {
#ifdef __EMSCRIPTEN__
    Debug::SetStderrLevel(LogLevel::Info);
#else
    Debug::SetStderrLevel(o.verbose ? LogLevel::Info : LogLevel::Warning);
#endif
}

int RunJobs(const AppOptions& o, int argc, char** argv) {
    ChooseTerminalLines(o);
    JobsOptions jobs;
    jobs.jobs = o.jobs;
    jobs.seed = o.seed ? *o.seed : std::random_device{}();
    jobs.levels = o.bot.levels;
    jobs.attempts = o.bot.attempts;
    jobs.report = o.reportPath;
    StopOnSignals();
    return RunAutoplayJobs(jobs, std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}

}  // namespace

App::App(AppOptions options) : o_(std::move(options)) {}

// Members go in reverse: the backend and the frame hooks, then the engine's services, the
// engine, the process's services.
App::~App() = default;

bool App::Start() {
    ChooseTerminalLines(o_);
    if (o_.workerId >= 0) EndWithParent();
    if (std::optional<ShowScreen> shown = ShowScreen::Named(o_.show)) {
        show_ = std::make_unique<ShowScreen>(*shown);
        o_.scene = shown->Scene();
    }
    if (!LoadReplay() || !OpenAssets()) return false;
    if (!SceneInsideAssets(assets_->root(), o_.scene)) {
        std::cerr << (replay_ ? "The replay " + o_.replayPath + " cannot be played: its scene"
                              : std::string("The scene"))
                  << " \"" << o_.scene << "\" is not a scene of the assets folder ("
                  << (assets_->root() / "scenes").string() << ").\n";
        exitCode_ = 2;
        return false;
    }
    if (!OpenDataFolder()) return false;
    seed_ = o_.seed ? *o_.seed : replay_ ? replay_->seed : std::random_device{}();
    Random::Global().Seed(seed_);
    Debug::Log("Tumblewick starting: data folder " + data_.string() + ", assets " +
               assets_->root().string() + ", seed " + std::to_string(seed_) + ".");
    StopOnSignals();

    EngineSettings settings = EngineSettings::Load(*assets_);
    targetFrameRate_ = settings.targetFrameRate > 0 ? settings.targetFrameRate : 60;
    InstallProcessServices();
    engine_ = std::make_unique<Engine>(assets_);
    settings.ApplyTo(*engine_);
    StartClock();
    // House ads, on their own random source so the levels draw what they drew without them.
    // Installed before the scene starts them.
    auto adSettings = assets_->Load<AdSettings>("settings/Ads");
    AdSettings houseAds = adSettings ? *adSettings : AdSettings{};
    if (show_) ShowScreen::PrepareAds(houseAds);
    engineServices_.Install<AdService>(
        std::make_unique<DesktopAdService>(*engine_, houseAds, seed_ ^ 0xad5eed0fad5eed0fULL));
    if (!engine_->LoadSceneNow(o_.scene)) {
        Debug::LogError("Cannot load the scene " + o_.scene + ".");
        exitCode_ = 1;
        return false;
    }
    PrepareFrames();
    PrepareBackend();
    return true;
}

bool App::LoadReplay() {
    if (o_.replayPath.empty()) return true;
    std::string why;
    replay_ = Recording::Load(o_.replayPath, &why);
    if (!replay_) {
        std::cerr << "The replay " << o_.replayPath << " cannot be played: " << why << ".\n";
        exitCode_ = 2;
        return false;
    }
    if (!o_.touches.empty() || !o_.clockStart.empty() || !o_.dataDir.empty()) {
        std::cerr << "--replay brings its own touches, clock and saved state.\n";
        exitCode_ = 2;
        return false;
    }
    o_.headless = true;
    o_.clockStart = replay_->clock;
    o_.scene = replay_->scene;
    o_.bot.complexity = replay_->complexity;
    return true;
}

bool App::OpenAssets() {
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterGameTypes();
    if (o_.printTypes) {
        PrintTypes(std::cout);
        return false;
    }
    assets_ = std::make_shared<Assets>(
        Assets::Locate(o_.assetsDir, o_.program.empty() ? nullptr : o_.program.c_str()));
    if (o_.checkAssets) {
        exitCode_ = CheckAssets(assets_) == 0 ? 0 : 1;
        return false;
    }
    if (std::error_code missing; !fs::is_directory(assets_->root() / "scenes", missing)) {
        Debug::LogError("No game assets in " + assets_->root().string() +
                        " (it has no scenes folder). Reinstall the game, or name the folder "
                        "with --assets DIR.");
        exitCode_ = 1;
        return false;
    }
    return true;
}

// A replay plays in a folder of its own, from the saved state it recorded, a shown screen
// over made-up state, and a --jobs run of the bot from a fresh save (so a sweep repeats
// exactly): the player's own progress is neither read nor touched.
bool App::OpenDataFolder() {
    std::error_code ec;
    const bool jobs = o_.autoplay && o_.jobsGiven && o_.workerId < 0;
    if (replay_ || show_ || jobs) {
        const char* prefix = replay_ ? "tumblewick-replay-"
                             : show_ ? "tumblewick-show-"
                                     : "tumblewick-jobs-";
        privateFolder_ = TemporaryFolder::Make(prefix, ec);
        std::error_code ignored;
        data_ = privateFolder_
                    ? privateFolder_->path()
                    : fs::temp_directory_path(ignored) / (prefix + std::string("XXXXXX"));
    } else {
        data_ = ResolveDataFolder(o_.dataDir);
        fs::create_directories(data_, ec);
    }
    dataWritable_ = !ec;
    if (dataWritable_ && !LockDataFolder()) return false;
    if (replay_ && dataWritable_ && !replay_->remoteState.is_null())
        std::ofstream(data_ / HttpRemoteConfigService::kStateFileName)
            << replay_->remoteState.dump();
    if (!dataWritable_)
        Debug::LogError("Cannot create the data folder " + data_.string() + ": " + ec.message() +
                        ". Progress will not be saved.");
    else
        OpenLog(data_);
    return true;
}

// A second copy refuses to start rather than wait (which looks like a hang) or play without
// saving (which would silently throw away everything played in it): it says why where the
// player looks.
bool App::LockDataFolder() {
    lock_ = DataFolderLock::Take(data_);
    if (lock_->state() == DataFolderLock::State::Unknown)
        Debug::LogError("Cannot lock the data folder " + data_.string() + " (" + lock_->detail() +
                        "); nothing keeps a second copy of the game off it.");
    if (lock_->state() != DataFolderLock::State::Elsewhere) return true;
    const std::string& holder = lock_->detail();
    std::string text = "Tumblewick is already running on the data folder " + data_.string() +
                       (holder.empty() ? "" : " (process " + holder + ")") +
                       ". Close that copy first: two copies on one folder would lose progress.";
    // Appended to that copy's log, never rotated under it.
    Debug::OpenLogFile((data_ / "tumblewick.log").string());
    Debug::LogError(text);
    Debug::OpenLogFile("");
    // A box does not wrap its lines.
    if (!o_.headless && o_.window.screenshot.empty() && o_.window.benchmarkFrames == 0)
        ShowErrorBox("Tumblewick is already running",
                     "Tumblewick is already running on this data folder:\n" + data_.string() +
                         (holder.empty() ? "" : "\n(process " + holder + ")") +
                         "\n\nClose that copy first: two copies on one folder would lose "
                         "progress.");
    exitCode_ = kExitDataFolderInUse;
    return false;
}

void App::InstallProcessServices() {
    PrefStore::Options storeOptions{.path = dataWritable_ ? (data_ / "prefs.db").string() : ""};
#ifdef __EMSCRIPTEN__
    // The page has no threads: the store writes when the page's loop pumps it.
    storeOptions.writer = PrefStore::Writer::Inline;
    // A commit reaches the browser's memory; syncing to IndexedDB makes it durable.
    if (dataWritable_) storeOptions.persist = PersistPageStorage;
#endif
    auto store = PrefStore::Open(storeOptions);
    if (replay_)
        for (const auto& [key, value] : replay_->prefs) {
            if (const int* i = std::get_if<int>(&value))
                store->SetInt(key, *i);
            else
                store->SetString(key, std::get<std::string>(value));
        }
    store_ = processServices_.Install<PrefStore>(std::move(store));
    if (dataWritable_)
        analytics_ = processServices_.Install<AnalyticsService>(
            std::make_unique<FileAnalyticsService>(data_ / "analytics.jsonl"));

    HttpRemoteConfigService::Options remote;
    remote.url =
        o_.remoteConfigUrl.empty() ? RemoteConfigSettings::Load(*assets_).url : o_.remoteConfigUrl;
    if (replay_ || !o_.recordPath.empty()) {
        // A fetch lands at whatever frame the network allows; a recording keeps to the remote
        // settings the data folder already holds, so its replay applies the same ones.
        if (!remote.url.empty())
            Debug::Log("Recording or replaying: the remote settings are not fetched.");
        remote.url.clear();
    } else if (remote.url.empty())
        // The fetch still runs, and fails: said here so the failure below reads as expected.
        Debug::Log(
            "Remote settings are off (no URL is set): the fetch below fails by design, "
            "and the shipped settings stay.");
    remote.dataFolder = dataWritable_ ? data_ : fs::path();
    processServices_.Install<RemoteConfigService>(
        std::make_unique<HttpRemoteConfigService>(remote));
    auto* social = processServices_.Install<SocialService>(
        std::make_unique<DesktopSocialService>(dataWritable_ ? data_ : fs::path()));
    // A player's window pauses when it loses the focus; runs that count game time to an end
    // (a screenshot, a timing, the bot) must not stall on a focus they never had.
    if (o_.window.screenshot.empty() && o_.window.benchmarkFrames == 0 && !o_.autoplay)
        o_.window.onFocusChanged = [social](bool focused) {
            social->OnWindowFocusChanged(focused);
        };
}

void App::StartClock() {
    // A recording runs on the game's clock too, so its replay sees the same times.
    if (o_.clockStart.empty() && !o_.recordPath.empty()) o_.clockStart = DateTime::Now().ToString();
    if (o_.clockStart.empty()) return;
    SystemClock system;
    utcOffset_ =
        replay_ ? std::chrono::seconds(replay_->utcOffsetSeconds)
                : std::chrono::duration_cast<std::chrono::seconds>(
                      system.LocalNow().time_since_epoch() - system.UtcNow().time_since_epoch());
    Engine* engine = engine_.get();
    engineServices_.Install<Clock>(
        std::make_unique<GameClock>(DateTime::Parse(o_.clockStart)->timePoint(), utcOffset_,
                                    [engine] { return engine->time().unscaledTime(); }));
    Debug::Log("The game's clock starts at " + o_.clockStart + ".");
}

// What runs before each frame: scripted touches, the bot, a replay or a shown screen, and a
// recorder after it.
void App::PrepareFrames() {
    run_.frames = o_.frames;
    run_.frameTime = 1.0f / static_cast<float>(targetFrameRate_);
    if (!o_.touches.empty()) {
        script_ = std::make_unique<TouchScript>(*TouchScript::Parse(o_.touches));
        run_.beforeFrame = [script = script_.get()](Engine& e) { script->Apply(e); };
    }
    if (o_.autoplay) {
        bot_ = std::make_unique<Autoplay>(o_.bot, std::cout);
        // For the summary's share of the run inside Box2D's step: two clock reads a step.
        PhysicsWorld::Of(*engine_).SetWorldStepTiming(true);
        bot_->SetOrigin(std::max(o_.workerId, 0), seed_);
        run_.beforeFrame = [bot = bot_.get()](Engine& e) { bot->Apply(e); };
    }
    if (replay_) {
        player_ = std::make_unique<ReplayPlayer>(*replay_);
        run_.frames = static_cast<int>(replay_->FrameCount());
        run_.frameTimeOf = [player = player_.get()](long frame) {
            return player->FrameTime(frame);
        };
        run_.beforeFrame = [player = player_.get(), complexity = replay_->complexity,
                            frame = 0L](Engine& e) mutable {
            Game* game = Game::Instance();
            if (game && game->LevelController && complexity >= 0)
                game->LevelController->complexityOverride = complexity;
            player->Apply(e, frame++);
        };
    }
    if (show_) run_.beforeFrame = [show = show_.get()](Engine& e) { show->Apply(e); };
    if (!o_.recordPath.empty()) AddRecorder();
}

void App::AddRecorder() {
    Recording start;
    start.seed = seed_;
    start.clock = o_.clockStart;
    start.utcOffsetSeconds = utcOffset_.count();
    start.scene = o_.scene;
    start.complexity = o_.autoplay ? o_.bot.complexity : -1;
    if (!store_->Loaded())
        Debug::Log(
            "The save file was not read yet: the recording starts from no saved state, and its "
            "replay may differ.");
    start.prefs = store_->Entries();
    const fs::path remoteFile = data_ / HttpRemoteConfigService::kStateFileName;
    std::string why;
    if (std::error_code ec; fs::exists(fs::symlink_status(remoteFile, ec))) {
        std::optional<std::string> text = ReadRegularFile(remoteFile, 16u << 20, &why);
        if (text) start.remoteState = nlohmann::json::parse(*text, nullptr, false);
        if (!text || start.remoteState.is_discarded()) {
            Debug::LogError(
                "The recording starts without remote settings: " + remoteFile.string() + " " +
                (text ? std::string("is not JSON") : "cannot be read (" + why + ")") + ".");
            start.remoteState = nullptr;
        }
    }
    recorder_ = std::make_unique<Recorder>(*engine_, std::move(start));
    run_.beforeFrame = [inner = run_.beforeFrame, recorder = recorder_.get()](Engine& e) {
        if (inner) inner(e);
        recorder->Capture();
    };
}

void App::PrepareBackend() {
    if (!o_.headless) {
        backend_ = std::make_unique<SdlBackend>(o_.window);
        return;
    }
    backend_ = std::make_unique<NullBackend>();
    if (!o_.window.soundLog.empty()) {
        Engine* engine = engine_.get();
        soundLogFile_ = soundLog_.Install<AudioDevice>(
            std::make_unique<AudioRequestLog>(NullAudioDevice::Silent(), o_.window.soundLog,
                                              [engine] { return engine->time().time(); }));
    }
}

void App::Pump() {
    if (store_) store_->Pump();
    if (analytics_) analytics_->Pump();
}

void App::Save() {
    if (store_) store_->Flush();
    if (analytics_) analytics_->Flush();
}

int App::Report(int code) {
    if (bot_) {
        AutoplayResult result = bot_->Result(*engine_);
        if (o_.workerId < 0) PrintAutoplaySummary(result, std::cout);
        if (!bot_->stalled().empty()) code = 1;
        if (!o_.reportPath.empty()) {
            if (FileResult saved = result.Save(o_.reportPath); !saved) {
                Debug::LogError("Cannot write the report " + o_.reportPath + ": " + saved.error +
                                ".");
                code = 1;
            }
        }
    }
    if (recorder_ && !recorder_->Finish(StateDump()).Save(o_.recordPath)) code = 1;
    if (replay_) {
        // Key order aside: the file's object comes back sorted.
        bool same = nlohmann::json(StateDump()) == nlohmann::json(replay_->endState);
        std::cout << "replay: " << replay_->FrameCount() << " frames, "
                  << (same ? "ended in the recorded state"
                           : "ended in a different state than recorded")
                  << "\n";
        if (!same) code = 1;
    }
    return code;
}

int App::Finish(int code) {
    if (soundLogFile_ && !soundLogFile_->Close()) code = 1;
    soundLogFile_ = nullptr;
    soundLog_.Clear();
    if (!store_) return code;  // nothing was set up
    if (backend_) {
        backend_.reset();
        code = Report(code);
        // The frame hooks watch the engine's interface: they go before the scene does.
        run_ = RunOptions{};
        recorder_.reset();
        show_.reset();
        player_.reset();
        bot_.reset();
        script_.reset();
    }
    if (!o_.dumpState.empty() && !WriteStateDump(o_.dumpState)) code = 1;
    // A run that began before the save file could be read gets its last try to reach it.
    PlayerProfile::Close();
    // Destruction steps may still save.
    engine_->UnloadScene();
    engineServices_.Clear();
    engine_.reset();
    // The remote settings cancel a fetch in flight, analytics write out what is queued, the
    // store makes its last save.
    processServices_.Clear();
    store_ = nullptr;
    analytics_ = nullptr;
    Debug::Log("Tumblewick stopped.");
    Debug::OpenLogFile("");
    privateFolder_.reset();
    return code;
}

int RunApp(int argc, char** argv) {
    ParsedOptions parsed = ParseAppOptions(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    if (parsed.options->autoplay && parsed.options->jobs > 1)
        return RunJobs(*parsed.options, argc, argv);
    App app(std::move(*parsed.options));
    if (!app.Start()) return app.Finish(app.exitCode());
    return app.Finish(app.backend().Run(app.engine(), app.runOptions()));
}

}  // namespace tw
