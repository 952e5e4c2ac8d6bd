#include "app/App.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <thread>

#include "app/AssetCheck.h"
#include "app/Autoplay.h"
#include "app/AutoplayJobs.h"
#include "app/DataFolder.h"
#include "app/EngineSettings.h"
#include "app/GameClock.h"
#include "app/Replay.h"
#include "app/Scripting.h"
#include "game/Game.h"
#include "game/GameTypes.h"
#include "game/LevelController.h"
#include "platform/ads/DesktopAdService.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/audio/AudioRequestLog.h"
#include "platform/engine/Backend.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PrefStore.h"
#include "platform/remoteconfig/HttpRemoteConfigService.h"
#include "platform/remoteconfig/RemoteConfigSettings.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/SdlBackend.h"
#include "platform/social/SocialService.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

void OnSignal(int) {
    Backend::StopRequested().store(true);
}

// Keeps one older log beside the current one, so the file cannot grow without bound.
void OpenLog(const fs::path& folder) {
    fs::path log = folder / "tumblewick.log";
    std::error_code ec;
    // A size that cannot be read is no reason to push the log aside.
    const uintmax_t size = fs::file_size(log, ec);
    if (!ec && size > 4u * 1024 * 1024) fs::rename(log, folder / "tumblewick.log.1", ec);
    if (!Debug::OpenLogFile(log.string()))
        Debug::LogError("Cannot write the log file " + log.string() + "; logging to stderr only.");
}

// CLI11's own number checks accept "-1" for an unsigned target (it wraps) and print the
// type's limits in full; these say the range in a few words.
template <class T>
CLI::Validator WholeNumber(T lo, T hi) {
    const std::string text =
        "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return CLI::Validator(
        [=](std::string& v) {
            T n{};
            auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), n);
            return err == std::errc() && end == v.data() + v.size() && n >= lo && n <= hi
                       ? std::string()
                       : text;
        },
        "");
}

// NaN passes "not negative", and a wait without end never ends.
CLI::Validator Seconds(double hi) {
    const std::string text = "must be a number of seconds from 0 to " + std::to_string(int(hi));
    return CLI::Validator(
        [=](std::string& v) {
            char* end = nullptr;
            double x = std::strtod(v.c_str(), &end);
            return !v.empty() && *end == 0 && std::isfinite(x) && x >= 0 && x <= hi ? std::string()
                                                                                    : text;
        },
        "");
}

}  // namespace

int RunApp(int argc, char** argv) {
    CLI::App cli{"Tumblewick: shoot a rope, swing, let go, flip past the saws to the finish."};
    std::string dataDir, assetsDir, scene = "Loading";
    bool headless = false, checkAssets = false;
    int frames = 0;
    uint64_t seed = 0;
    cli.add_option("--data-dir", dataDir,
                   "Folder of the player's saved state (default $XDG_DATA_HOME/tumblewick)");
    cli.add_flag("--headless", headless, "No window: fixed frame time, as fast as possible");
    cli.add_option("--frames", frames, "Run this many frames (at least 1), then exit cleanly")
        ->check(WholeNumber(1, 1000000000));
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the random source, to replay a run")
                           ->check(WholeNumber<uint64_t>(0, UINT64_MAX));
    cli.add_option("--assets", assetsDir, "Folder of the game's assets (default: found by itself)");
    cli.add_option("--scene", scene, "Scene to start in")->capture_default_str();
    cli.add_flag("--check-assets", checkAssets,
                 "Load every file under the assets folder, report errors and exit");
    WindowOptions window;
    std::string windowSize;
    cli.add_option("--screenshot", window.screenshot,
                   "Write the window's content to this PNG file, then exit");
    cli.add_option("--after", window.screenshotAfter, "Seconds of game time before the screenshot")
        ->check(Seconds(86400))
        ->capture_default_str();
    cli.add_option("--window-size", windowSize,
                   "Window size in pixels, as WIDTHxHEIGHT (default 1280x720)")
        ->check([](const std::string& v) {
            int w = 0, h = 0;
            char x = 0;
            return std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) == 3 && (x == 'x' || x == 'X') &&
                           w >= 320 && h >= 180 && w <= 16384 && h <= 16384
                       ? std::string()
                       : std::string("expected WIDTHxHEIGHT, at least 320x180");
        });
    cli.add_flag("--software-renderer", window.softwareRenderer,
                 "Draw with SDL's software renderer (as under Xvfb without a GPU)");
    std::string touches, dumpState;
    cli.add_option("--touches", touches,
                   "Scripted play: hold a touch from game second A to B, C to D (\"A-B,C-D\")")
        ->check([](const std::string& v) {
            return TouchScript::Parse(v)
                       ? std::string()
                       : std::string("expected increasing pairs like 0.5-1.2,2-2.4");
        });
    cli.add_option("--dump-state", dumpState,
                   "At exit, write the character's parts, hit points, coins, flips, level and "
                   "daily quests as JSON");
    Autoplay::Options autoplayOptions;
    bool autoplay = false;
    auto* autoplayFlag = cli.add_flag(
        "--autoplay", autoplay, "The bot plays level after level with the touch a person has");
    cli.add_option("--levels", autoplayOptions.levels,
                   "Autoplay: stop after this many levels passed")
        ->check(WholeNumber(1, 1000000))
        ->needs(autoplayFlag);
    cli.add_option("--attempts", autoplayOptions.attempts,
                   "Autoplay: stop after this many attempts")
        ->check(WholeNumber(1, 1000000))
        ->needs(autoplayFlag);
    cli.add_option("--complexity", autoplayOptions.complexity,
                   "Autoplay: build every level at this complexity (0..100), for measuring")
        ->check(WholeNumber(0, 100))
        ->needs(autoplayFlag);
    int jobs = 1;
    auto* jobsOption =
        cli.add_option("--jobs", jobs,
                       "Autoplay: share the attempts out between this many processes (alone or "
                       "0: one per core), each with a seed derived from --seed")
            ->expected(0, 1)
            ->default_str("0")
            ->check(WholeNumber(0, 1024))
            ->needs(autoplayFlag);
    std::string reportPath;
    cli.add_option("--report", reportPath,
                   "Autoplay: write every attempt and the summary to this JSON file")
        ->needs(autoplayFlag);
    // A worker of a --jobs run: it plays and writes its report, the parent prints the summary.
    int workerId = -1;
    cli.add_option("--worker", workerId, "")->group("")->needs(autoplayFlag);
    cli.add_option_function<std::string>(
           "--autoplay-style",
           [&](const std::string& style) {
               autoplayOptions.style =
                   style == "stunts" ? Autoplay::Style::Stunts : Autoplay::Style::Normal;
           },
           "Autoplay: normal, or stunts (lets go where the swing turns into a flip)")
        ->check(CLI::IsMember({"normal", "stunts"}))
        ->needs(autoplayFlag);
    std::string remoteConfigUrl;
    cli.add_option("--remote-config", remoteConfigUrl,
                   "URL of the remote settings document (http://, https:// or file://); "
                   "overrides settings/RemoteConfig");
    std::string clockStart;
    cli.add_option(
           "--clock", clockStart,
           "Start the game's local clock at \"MM/dd/yyyy HH:mm:ss\"; it then runs with game "
           "time, so a headless run repeats exactly")
        ->check([](const std::string& v) {
            return DateTime::Parse(v) ? std::string()
                                      : std::string(
                                            "expected a date and time like "
                                            "\"12/23/2026 10:00:00\"");
        });
    std::string recordPath, replayPath;
    auto* recordOption = cli.add_option(
        "--record", recordPath,
        "Write the seed, the clock, the saved state and every touch of this play-through to a "
        "JSON file, for a bug report");
    cli.add_option("--replay", replayPath,
                   "Play a file written by --record headless, and say whether it ended in the "
                   "recorded state")
        ->excludes(recordOption)
        ->excludes(autoplayFlag)
        ->excludes(seedOption);
    cli.add_option("--sound-log", window.soundLog,
                   "Write every sound effect the game asks for, with its game time, to this "
                   "file (JSON lines)");
    cli.add_option("--benchmark-frames", window.benchmarkFrames,
                   "Time this many frames in the window with vsync off, print the figures, exit")
        ->check(WholeNumber(1, 1000000));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    if (jobsOption->count() && jobs == 0)
        jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (autoplay && jobs > 1) {
        if (!headless || !recordPath.empty() || !dumpState.empty() || !window.screenshot.empty() ||
            window.benchmarkFrames > 0) {
            std::cerr << "--jobs above 1 plays in headless worker processes: it needs "
                         "--headless and goes without --record, --dump-state, --screenshot and "
                         "--benchmark-frames.\n";
            return 2;
        }
        JobsOptions jobsOptions;
        jobsOptions.jobs = jobs;
        jobsOptions.seed = seedOption->count() ? seed : std::random_device{}();
        jobsOptions.levels = autoplayOptions.levels;
        jobsOptions.attempts = autoplayOptions.attempts;
        jobsOptions.report = reportPath;
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        return RunAutoplayJobs(jobsOptions, std::vector<std::string>(argv, argv + argc), std::cout,
                               std::cerr);
    }
    if (workerId >= 0) EndWithParent();
    std::optional<Recording> replay;
    if (!replayPath.empty()) {
        std::string why;
        replay = Recording::Load(replayPath, &why);
        if (!replay) {
            std::cerr << "The replay " << replayPath << " cannot be played: " << why << ".\n";
            return 2;
        }
        if (!touches.empty() || !clockStart.empty() || !dataDir.empty()) {
            std::cerr << "--replay brings its own touches, clock and saved state.\n";
            return 2;
        }
        headless = true;
        seed = replay->seed;
        clockStart = replay->clock;
        scene = replay->scene;
        autoplayOptions.complexity = replay->complexity;
    }
    if (!windowSize.empty()) {
        char x = 0;
        std::sscanf(windowSize.c_str(), "%d%c%d", &window.width, &x, &window.height);
    }

    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterGameTypes();
    auto assets = std::make_shared<Assets>(Assets::Locate(assetsDir, argc > 0 ? argv[0] : nullptr));
    if (checkAssets) return CheckAssets(assets) == 0 ? 0 : 1;
    if (std::error_code missing; !fs::is_directory(assets->root() / "scenes", missing)) {
        Debug::LogError("No game assets in " + assets->root().string() +
                        " (it has no scenes folder). Reinstall the game, or name the folder "
                        "with --assets DIR.");
        return 1;
    }

    // A replay plays in a folder of its own, from the saved state it recorded: the player's
    // own progress is neither read nor touched.
    fs::path data = replay ? fs::temp_directory_path() /
                                 ("tumblewick-replay-" + std::to_string(std::random_device{}()))
                           : ResolveDataFolder(dataDir);
    std::error_code ec;
    fs::create_directories(data, ec);
    if (replay && !ec && !replay->remoteState.is_null()) {
        std::ofstream(data / HttpRemoteConfigService::kStateFileName) << replay->remoteState.dump();
    }
    if (ec)
        Debug::LogError("Cannot create the data folder " + data.string() + ": " + ec.message() +
                        ". Progress will not be saved.");
    else
        OpenLog(data);

    if (!seedOption->count() && !replay) seed = std::random_device{}();
    Random::Global().Seed(seed);
    Debug::Log("Tumblewick starting: data folder " + data.string() + ", assets " +
               assets->root().string() + ", seed " + std::to_string(seed) + ".");

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    EngineSettings settings = EngineSettings::Load(*assets);
    auto store = PrefStore::Open({.path = ec ? "" : (data / "prefs.db").string()});
    if (replay)
        for (const auto& [key, value] : replay->prefs) {
            if (const int* i = std::get_if<int>(&value))
                store->SetInt(key, *i);
            else
                store->SetString(key, std::get<std::string>(value));
        }
    PrefStore::Install(store.get());
    std::unique_ptr<FileAnalyticsService> analytics;
    if (!ec) {
        analytics = std::make_unique<FileAnalyticsService>(data / "analytics.jsonl");
        AnalyticsService::Install(analytics.get());
    }

    HttpRemoteConfigService::Options remoteOptions;
    remoteOptions.url =
        remoteConfigUrl.empty() ? RemoteConfigSettings::Load(*assets).url : remoteConfigUrl;
    if (replay || !recordPath.empty()) {
        // A fetch lands at whatever frame the network allows; a recording keeps to the remote
        // settings the data folder already holds, so its replay applies the same ones.
        if (!remoteOptions.url.empty())
            Debug::Log("Recording or replaying: the remote settings are not fetched.");
        remoteOptions.url.clear();
    }
    remoteOptions.dataFolder = ec ? fs::path() : data;
    auto remoteConfig = std::make_unique<HttpRemoteConfigService>(remoteOptions);
    RemoteConfigService::Install(remoteConfig.get());
    DesktopSocialService social(ec ? fs::path() : data);
    SocialService::Install(&social);
    // A player's window pauses when it loses the focus; runs that count game time to an end
    // (a screenshot, a timing, the bot) must not stall on a focus they never had.
    if (window.screenshot.empty() && window.benchmarkFrames == 0 && !autoplay)
        window.onFocusChanged = [&social](bool focused) { social.OnWindowFocusChanged(focused); };

    int code = 0;
    {
        Engine engine(assets);
        settings.ApplyTo(engine);
        // A recording runs on the game's clock too, so its replay sees the same times.
        if (clockStart.empty() && !recordPath.empty()) clockStart = DateTime::Now().ToString();
        std::chrono::seconds offset{0};
        std::unique_ptr<GameClock> gameClock;
        if (!clockStart.empty()) {
            SystemClock system;
            offset = replay ? std::chrono::seconds(replay->utcOffsetSeconds)
                            : std::chrono::duration_cast<std::chrono::seconds>(
                                  system.LocalNow().time_since_epoch() -
                                  system.UtcNow().time_since_epoch());
            gameClock =
                std::make_unique<GameClock>(DateTime::Parse(clockStart)->timePoint(), offset,
                                            [&engine] { return engine.time().unscaledTime(); });
            Clock::Install(gameClock.get());
            Debug::Log("The game's clock starts at " + clockStart + ".");
        }
        // House ads, on their own random source so the levels draw what they drew without
        // them. Installed before the scene starts them; going out of scope after the scene's
        // teardown uninstalls them.
        auto adSettings = assets->Load<AdSettings>("settings/Ads");
        DesktopAdService ads(engine, adSettings ? *adSettings : AdSettings{},
                             seed ^ 0xad5eed0fad5eed0fULL);
        AdService::Install(&ads);
        if (!engine.LoadSceneNow(scene)) {
            Debug::LogError("Cannot load the scene " + scene + ".");
            code = 1;
        } else {
            RunOptions options;
            options.frames = frames;
            int fps = settings.targetFrameRate > 0 ? settings.targetFrameRate : 60;
            options.frameTime = 1.0f / static_cast<float>(fps);
            std::optional<TouchScript> script;
            if (!touches.empty()) script = TouchScript::Parse(touches);
            if (script) options.beforeFrame = [&script](Engine& e) { script->Apply(e); };
            std::optional<Autoplay> bot;
            if (autoplay) {
                bot.emplace(autoplayOptions, std::cout);
                bot->SetOrigin(std::max(workerId, 0), seed);
                options.beforeFrame = [&bot](Engine& e) { bot->Apply(e); };
            }
            std::optional<Player> player;
            if (replay) {
                player.emplace(*replay);
                options.frames = static_cast<int>(replay->FrameCount());
                options.frameTimeOf = [&player](long frame) { return player->FrameTime(frame); };
                options.beforeFrame = [&player, complexity = replay->complexity,
                                       frame = 0L](Engine& e) mutable {
                    Game* game = Game::Instance();
                    if (game && game->LevelController && complexity >= 0)
                        game->LevelController->complexityOverride = complexity;
                    player->Apply(e, frame++);
                };
            }
            std::optional<Recorder> recorder;
            if (!recordPath.empty()) {
                Recording start;
                start.seed = seed;
                start.clock = clockStart;
                start.utcOffsetSeconds = offset.count();
                start.scene = scene;
                start.complexity = autoplay ? autoplayOptions.complexity : -1;
                if (!store->Loaded())
                    Debug::Log(
                        "The save file was not read yet: the recording starts from no saved "
                        "state, and its replay may differ.");
                start.prefs = store->Entries();
                std::ifstream remote(data / HttpRemoteConfigService::kStateFileName);
                if (remote) start.remoteState = nlohmann::json::parse(remote, nullptr, false);
                if (start.remoteState.is_discarded()) start.remoteState = nullptr;
                recorder.emplace(engine, std::move(start));
                options.beforeFrame = [inner = options.beforeFrame, &recorder](Engine& e) {
                    if (inner) inner(e);
                    recorder->Capture();
                };
            }
            if (headless) {
                // Headless plays no sound; the log still shows what would have played.
                std::optional<AudioRequestLog> soundLog;
                if (!window.soundLog.empty()) {
                    soundLog.emplace(NullAudioDevice::Silent(), window.soundLog,
                                     [&engine] { return engine.time().time(); });
                    AudioDevice::Install(&*soundLog);
                }
                code = NullBackend().Run(engine, options);
                AudioDevice::Install(nullptr);
            } else {
                code = SdlBackend(window).Run(engine, options);
            }
            if (bot) {
                AutoplayResult result = bot->Result(engine);
                if (workerId < 0) PrintAutoplaySummary(result, std::cout);
                if (!reportPath.empty() && !result.Save(reportPath)) {
                    Debug::LogError("Cannot write the report " + reportPath + ".");
                    code = 1;
                }
            }
            if (recorder && !recorder->Finish(StateDump()).Save(recordPath)) code = 1;
            if (replay) {
                // Key order aside: the file's object comes back sorted.
                bool same = nlohmann::json(StateDump()) == nlohmann::json(replay->endState);
                std::cout << "replay: " << replay->FrameCount() << " frames, "
                          << (same ? "ended in the recorded state"
                                   : "ended in a different state than recorded")
                          << "\n";
                if (!same) code = 1;
            }
        }
        if (!dumpState.empty() && !WriteStateDump(dumpState)) code = 1;
        // Destruction steps may still save.
        engine.UnloadScene();
        Clock::Install(nullptr);  // it reads this engine's time
    }
    SocialService::Install(nullptr);
    RemoteConfigService::Install(nullptr);
    remoteConfig.reset();  // cancels a fetch in flight
    AnalyticsService::Install(nullptr);
    analytics.reset();  // writes out what is queued
    store->Close();
    PrefStore::Install(nullptr);
    Debug::Log("Tumblewick stopped.");
    Debug::OpenLogFile("");
    if (replay) fs::remove_all(data, ec);
    return code;
}

}  // namespace tw
