/*
 * Turns the command line into an AppOptions, or into an exit code when the run is not to start.
 * ParseAppOptions ties the options to fields of one local AppOptions, partly through two helpers,
 * so parsing fills that object in place. Validators look at the raw text first; needs and excludes
 * state which options belong together or clash, and Consistent tests the remaining combinations
 * once parsing is over. The options hold references to locals of ParseAppOptions, so declaring,
 * parsing and moving the result out have to stay in that function and in that order.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/AutoplayJobs.h"
#include "app/ShowScreen.h"
#include "app/TouchScript.h"
#include "platform/engine/DateTime.h"

namespace tw {

namespace {

// CLI11's own number checks accept "-1" for an unsigned target (it wraps) and print the
// type's limits in full; these say the range in a few words.
template <class T>
CLI::Validator WholeNumber(T lo, T hi) {
    // Built once and captured by value: the validator runs during the parse, long after this call
    // has returned.
    const std::string text =
        "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return CLI::Validator(
        [=](std::string& v) {
            // from_chars skips no blanks, takes no plus sign and reports overflow through err. It
            // stops quietly at the first character it cannot use, so end must reach the end of the
            // text: "12x" gives n = 12 but is refused because end points at the x.
            T n{};
            auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), n);
            // CLI11 reads an empty string from a validator as a pass and other text as the error
            // message.
            return err == std::errc() && end == v.data() + v.size() && n >= lo && n <= hi
                       ? std::string()
                       : text;
        },
        "");
}

// NaN passes "not negative", and a wait without end never ends.
CLI::Validator Seconds(double hi) {
    // The cast keeps decimals out of the message: 86400 instead of 86400.000000.
    const std::string text = "must be a number of seconds from 0 to " + std::to_string(int(hi));
    return CLI::Validator(
        [=](std::string& v) {
            char* end = nullptr;
            double x = std::strtod(v.c_str(), &end);
            // strtod turns an empty text into 0 with end on the terminator, so emptiness needs its
            // own test. It also accepts "inf" and "nan", which isfinite refuses.
            return !v.empty() && *end == 0 && std::isfinite(x) && x >= 0 && x <= hi ? std::string()
                                                                                    : text;
        },
        "");
}

void AddWindowOptions(CLI::App& cli, WindowOptions& window) {
    cli.add_option("--screenshot", window.screenshot,
                   "Write the window's content to this PNG file, then exit");
    cli.add_option("--after", window.screenshotAfter, "Seconds of game time before the screenshot")
        ->check(Seconds(86400))
        ->capture_default_str();
    cli.add_option_function<std::string>(
        "--window-size",
        [&window](const std::string& v) {
            int w = 0, h = 0;
            char x = 0;
            // The %c takes whatever single character follows the first number, so the separator is
            // compared afterwards: "1280x720" gives 1280, x and 720, while "1280*720" also fills
            // three values and is refused. The error thrown here is a CLI::ParseError and ends up
            // in the catch of ParseAppOptions.
            if (std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') ||
                w < 320 || h < 180 || w > 16384 || h > 16384)
                throw CLI::ValidationError("--window-size",
                                           "expected WIDTHxHEIGHT, at least 320x180");
            // Set only after all checks, so width and height change together.
            window.width = w;
            window.height = h;
        },
        "Window size in pixels, as WIDTHxHEIGHT (default 1280x720)");
    cli.add_flag("--software-renderer", window.softwareRenderer,
                 "Draw with SDL's software renderer (as under Xvfb without a GPU)");
}

void AddAutoplayOptions(CLI::App& cli, AppOptions& o, CLI::Option* autoplayFlag) {
    // The range starts at 1 because Autoplay::Finish treats 0 as no limit; the same holds for
    // --attempts.
    cli.add_option("--levels", o.bot.levels, "Autoplay: stop after this many levels passed")
        ->check(WholeNumber(1, 1000000))
        ->needs(autoplayFlag);
    cli.add_option("--attempts", o.bot.attempts, "Autoplay: stop after this many attempts")
        ->check(WholeNumber(1, 1000000))
        ->needs(autoplayFlag);
    // Here 0 is a real complexity: Autoplay::Apply overrides the level's own from 0 upwards and
    // leaves it alone below that.
    cli.add_option("--complexity", o.bot.complexity,
                   "Autoplay: build every level at this complexity (0..100), for measuring")
        ->check(WholeNumber(0, 100))
        ->needs(autoplayFlag);
    cli.add_option_function<int>(
           "--jobs",
           [&o](int jobs) {
               // --jobs 4 gives 4; --jobs alone reads as the default string "0", and so becomes
               // the number of usable cores.
               o.jobs = jobs > 0 ? jobs : UsableCores();
               // The count alone cannot tell: --jobs 1, or --jobs on a single core, leaves the
               // same 1 as a run without the option.
               o.jobsGiven = true;
           },
           "Autoplay: share the attempts out between this many processes (alone or 0: one per "
           "core this process may use), each with a seed derived from --seed and a scratch data "
           "folder")
        ->expected(0, 1)
        ->default_str("0")
        ->check(WholeNumber(0, 1024))
        ->needs(autoplayFlag);
    cli.add_option("--report", o.reportPath,
                   "Autoplay: write every attempt and the summary to this JSON file")
        ->needs(autoplayFlag);
    // The empty group name keeps this option out of the help text; it still requires --autoplay.
    cli.add_option("--worker", o.workerId, "")->group("")->needs(autoplayFlag);
    cli.add_option_function<std::string>(
           "--autoplay-style",
           [&o](const std::string& style) {
               // IsMember has run by now, so anything other than "stunts" is "normal".
               o.bot.style = style == "stunts" ? Autoplay::Style::Stunts : Autoplay::Style::Normal;
           },
           "Autoplay: normal, or stunts (lets go where the swing turns into a flip)")
        ->check(CLI::IsMember({"normal", "stunts"}))
        ->needs(autoplayFlag);
}

// Options that cannot go together in ways CLI11's rules do not say.
bool Consistent(const AppOptions& o) {
    // Sees the resolved number of jobs: where UsableCores() is 8, a bare --jobs counts as 8 and
    // needs --headless; where it is 1, the run passes as a single process.
    if (o.autoplay && o.jobs > 1 &&
        (!o.headless || !o.recordPath.empty() || !o.dumpState.empty() ||
         !o.window.screenshot.empty() || o.window.benchmarkFrames > 0)) {
        std::cerr << "--jobs above 1 plays in headless worker processes: it needs "
                     "--headless and goes without --record, --dump-state, --screenshot and "
                     "--benchmark-frames.\n";
        return false;
    }
    return true;
}

}  // namespace

ParsedOptions ParseAppOptions(int argc, char** argv) {
    CLI::App cli{"Tumblewick: shoot a rope, swing, let go, flip past the saws to the finish."};
    AppOptions o;
    // With argc 0, argv[0] is a null pointer, which a std::string cannot be built from.
    if (argc > 0) o.program = argv[0];
    cli.set_version_flag("--version", std::string("tumblewick ") + TW_VERSION,
                         "Print the game's version and exit");
    cli.add_option("--data-dir", o.dataDir,
                   "Folder of the player's saved state (default $XDG_DATA_HOME/tumblewick)");
    cli.add_flag("--headless", o.headless, "No window: fixed frame time, as fast as possible");
    cli.add_flag("--verbose", o.verbose,
                 "Print every log line to the terminal, not only warnings and errors (the log "
                 "file in the data folder keeps them all)");
    // Starts at 1, so the field's default of 0 can only mean that no number was given.
    cli.add_option("--frames", o.frames, "Run this many frames (at least 1), then exit cleanly")
        ->check(WholeNumber(1, 1000000000));
    // Parsed into a local, since 0 is a valid seed and could not stand for "none given"; o.seed is
    // set after the parse, and only if the option occurred.
    uint64_t seed = 0;
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the random source, to replay a run")
                           ->check(WholeNumber<uint64_t>(0, UINT64_MAX));
    cli.add_option("--assets", o.assetsDir,
                   "Folder of the game's assets (default: found by itself)");
    cli.add_option("--scene", o.scene, "Scene to start in")->capture_default_str();
    cli.add_flag("--check-assets", o.checkAssets,
                 "Load every file under the assets folder, report errors and exit");
    cli.add_flag("--print-types", o.printTypes,
                 "Write the component types with their fields and actions as JSON, and exit");
    AddWindowOptions(cli, o.window);
    cli.add_option("--touches", o.touches,
                   "Scripted play: hold a touch from game second A to B, C to D (\"A-B,C-D\")")
        ->check([](const std::string& v) {
            return TouchScript::Parse(v)
                       ? std::string()
                       : std::string("expected increasing pairs like 0.5-1.2,2-2.4");
        });
    cli.add_option("--dump-state", o.dumpState,
                   "At exit, write the character's parts, hit points, coins, flips, level and "
                   "daily quests as JSON");
    // The returned pointer is what later needs and excludes calls refer to, so the flag has to be
    // added before the options that depend on it.
    auto* autoplayFlag = cli.add_flag(
        "--autoplay", o.autoplay, "The bot plays level after level with the touch a person has");
    AddAutoplayOptions(cli, o, autoplayFlag);
    cli.add_option("--remote-config", o.remoteConfigUrl,
                   "URL of the remote settings document (http://, https:// or file://); "
                   "overrides settings/RemoteConfig");
    cli.add_option(
           "--clock", o.clockStart,
           "Start the game's local clock at \"MM/dd/yyyy HH:mm:ss\"; it then runs with game "
           "time, so a headless run repeats exactly")
        ->check([](const std::string& v) {
            return DateTime::Parse(v) ? std::string()
                                      : std::string(
                                            "expected a date and time like "
                                            "\"12/23/2026 10:00:00\"");
        });
    auto* recordOption = cli.add_option(
        "--record", o.recordPath,
        "Write the seed, the clock, the saved state and every touch of this play-through to a "
        "JSON file, for a bug report");
    // The recording brings its own seed, so --seed is refused along with the two modes that would
    // compete with a replay.
    cli.add_option("--replay", o.replayPath,
                   "Play a file written by --record headless, and say whether it ended in the "
                   "recorded state")
        ->excludes(recordOption)
        ->excludes(autoplayFlag)
        ->excludes(seedOption);
    // Excluding by name looks the option up at once and throws if it is not there yet, so
    // --data-dir, --scene, --touches and --replay must be added above this one. The default scene
    // does not count as given and causes no clash.
    cli.add_option("--show", o.show,
                   "Open the Main scene on one screen, over a player a few levels in, in a "
                   "scratch data folder")
        ->check(CLI::IsMember(ShowScreen::Names()))
        ->excludes("--data-dir")
        ->excludes("--scene")
        ->excludes("--touches")
        ->excludes(autoplayFlag)
        ->excludes(recordOption)
        ->excludes("--replay");
    cli.add_option("--sound-log", o.window.soundLog,
                   "Write every sound effect the game asks for, with its game time, to this "
                   "file (JSON lines)");
    cli.add_option("--benchmark-frames", o.window.benchmarkFrames,
                   "Time this many frames in the window with vsync off, print the figures, exit")
        ->check(WholeNumber(1, 1000000));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here as exceptions too; exit prints the fitting text and
        // returns 0 for them, nonzero for a real error.
        return {std::nullopt, cli.exit(e)};
    }
    if (seedOption->count()) o.seed = seed;
    // Consistent has already printed its message.
    if (!Consistent(o)) return {std::nullopt, 2};
    return {std::move(o), 0};
}

}  // namespace tw
