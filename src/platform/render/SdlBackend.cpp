/*
 * Runs the game in an SDL window, from opening the devices to the last frame. Run first acquires
 * everything through an SdlSession, whose destructor undoes whatever was reached, so a failed step
 * can simply return 1. Each round of its loop then drains SDL's events into held-pointer state and
 * UI calls, hands the touches and keys to the engine, steps it, draws and presents. Screenshots
 * and benchmark timing hook into that same loop, and both end it by asking the engine to quit.
 */
#include "platform/render/SdlBackend.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/audio/AudioRequestLog.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/audio/SoundSettings.h"
#include "platform/device/ControllerRumbleDevice.h"
#include "platform/device/SystemShell.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Fonts.h"
#include "platform/render/PngWriter.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/UiSystem.h"

namespace tw {

namespace {

// Everything SDL hands out, released in reverse on every way out.
struct SdlSession {
    // Pointers stay null and flags false until their step succeeds, which is how the destructor
    // knows what there is to release.
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_GameController*> controllers;
    bool ttf = false;
    bool rumble = false;
    bool shell = false;
    std::unique_ptr<SdlAudioDevice> audio;
    std::unique_ptr<AudioRequestLog> soundLog;
    ~SdlSession() {
        // The game's requests go back to the silent device before the card closes.
        AudioDevice::Install(nullptr);
        // The log was built around the audio device and refers to it, so it must go first.
        soundLog.reset();
        audio.reset();
        if (rumble) VibrationDevice::Install(nullptr);
        if (shell) SystemShell::Install(nullptr);
        for (SDL_GameController* c : controllers) SDL_GameControllerClose(c);
        // The renderer belongs to the window and goes before it. SDL_Quit comes last, and SDL
        // allows it even after a failed SDL_Init, so that case needs no flag.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (ttf) TTF_Quit();
        SDL_Quit();
    }
};

// The icon the build renders beside the executable (build/share/...) or the one installed in
// its prefix (P/bin/../share/...). Without one the window keeps the desktop's default.
void SetWindowIcon(SDL_Window* window) {
    namespace fs = std::filesystem;
    // The error code overloads report instead of throwing: where /proc/self/exe cannot be read,
    // the icon is skipped and the game still starts.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    const fs::path icon = "share/icons/hicolor/64x64/apps/tumblewick.png";
    for (const fs::path& path : {exe.parent_path() / icon, exe.parent_path() / ".." / icon}) {
        png_image image{};
        // libpng's simplified reader wants a zeroed struct with its version filled in, or it
        // refuses to begin.
        image.version = PNG_IMAGE_VERSION;
        if (!fs::is_regular_file(path, ec) || !png_image_begin_read_from_file(&image, path.c_str()))
            continue;
        // Set between begin and finish: it selects the layout libpng converts to, and
        // PNG_IMAGE_SIZE depends on it. A 64x64 icon then takes 64 * 64 * 4 = 16384 bytes.
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) continue;
        int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
        // The surface borrows `pixels` without copying, so the vector must outlive it.
        // SDL_SetWindowIcon makes its own copy, which is why both can go right after.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4,
                                                                  SDL_PIXELFORMAT_RGBA32);
        if (!surface) return;
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
        return;
    }
}

// Reads back what has been drawn, so call it before SDL_RenderPresent, after which the back
// buffer's content is undefined. The size is the renderer's output, which can exceed the window's
// on a high density display.
bool SaveScreenshot(SDL_Renderer* r, const std::string& path) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    // Three bytes per pixel with no padding between rows, matching the pitch of w * 3 below:
    // 1280x720 takes 2764800 bytes.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) {
        Debug::LogError(std::string("Cannot read the window's pixels: ") + SDL_GetError());
        return false;
    }
    if (!WritePng(path, w, h, rgb)) {
        Debug::LogError("Cannot write the screenshot " + path + ".");
        return false;
    }
    Debug::Log("Screenshot written to " + path + " (" + std::to_string(w) + "x" +
               std::to_string(h) + ").");
    return true;
}

// Sorts the caller's samples in place, so their frame order is lost.
void Report(const char* what, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        // Picks a sample by rank without interpolating: of 150 frames the median is index 75 and
        // p99 index 148. The min keeps a q of 1 inside the vector.
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
    };
    std::printf("%s over %zu frames: median %.3f ms, p99 %.3f ms, max %.3f ms\n", what, ms.size(),
                at(0.5), at(0.99), ms.back());
}

}  // namespace

// Returns 0 after a normal end and 1 when a startup step or the screenshot fails. Locals are
// destroyed in reverse, so the session, declared before the drawer, outlives it.
int SdlBackend::Run(Engine& engine, const RunOptions& options) {
    // A touch must not also arrive as a mouse click.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Nor may a mouse click arrive as a finger as well, or one press would count as two pointers.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (window_.softwareRenderer) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Present straight to the window (X11 shared memory), not through a GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Naming a driver turns SDL's command batching off; without it every triangle is a
        // round of the renderer's whole command pipeline.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    }
    SdlSession sdl;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        Debug::LogError(
            std::string("Cannot open a window: ") + SDL_GetError() +
            ". Run it where a display is available (DISPLAY set, or under xvfb-run), or "
            "use --headless.");
        return 1;
    }
    // Vibration goes to the rumble of the controllers opened below.
    VibrationDevice::Install(&ControllerRumbleDevice::Desktop());
    // Set only once the device is installed, so that the destructor takes back just what this run
    // put in place.
    sdl.rumble = true;
    // The store page and the share button reach the system's URL handler and clipboard.
    SystemShell::Install(&SdlSystemShell::Desktop());
    sdl.shell = true;
    // Without a display SDL may fall back to a driver that shows nothing at all.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
        Debug::LogError("No display to open a window on (SDL chose its " + driver +
                        " video driver). Set DISPLAY (or run under xvfb-run), or use --headless.");
        return 1;
    }
    Debug::Log("Window on the " + driver + " video driver.");
    // Sound is not needed to play: without a card the game goes on silently.
    sdl.audio = std::make_unique<SdlAudioDevice>();
    sdl.audio->Open(engine.assets().root() / "sounds");
    SoundSettings sound = SoundSettings::Load();
    AudioDevice* audio = sdl.audio.get();
    if (!window_.soundLog.empty()) {
        // The log wraps the real device and stamps requests with game time. From here `audio`
        // means the wrapper, so volume, mute and the game's requests all go through it.
        sdl.soundLog = std::make_unique<AudioRequestLog>(
            *sdl.audio, window_.soundLog, [&engine] { return engine.time().time(); });
        audio = sdl.soundLog.get();
    }
    // Volume and mute are applied before the device is installed, so the first sound the game asks
    // for already obeys them.
    audio->SetVolume(sound.Volume());
    audio->SetMuted(sound.muted);
    AudioDevice::Install(audio);
    auto fonts = FindGameFonts();
    if (!fonts) return 1;
    if (TTF_Init() != 0) {
        Debug::LogError(std::string("Cannot start SDL_ttf: ") + TTF_GetError() +
                        ". Install it with: sudo apt-get install libsdl2-ttf-2.0-0");
        return 1;
    }
    sdl.ttf = true;

    // Smaller requests are raised to 320x180. With high density allowed, the renderer's output may
    // have more pixels than the window size reported to events.
    sdl.window = SDL_CreateWindow("Tumblewick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(320, window_.width), std::max(180, window_.height),
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl.window) {
        Debug::LogError(std::string("Cannot create the game window: ") + SDL_GetError() + ".");
        return 1;
    }
    SetWindowIcon(sdl.window);
    bool timing = window_.benchmarkFrames > 0;
    Uint32 flags = window_.softwareRenderer ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    // The game may turn vsync off (a vsync count of 0); the benchmark always runs without.
    bool vsync = !timing && engine.time().vSyncCount() > 0;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, flags);
    // When no accelerated renderer can be made, the software one is tried before giving up; if
    // software was asked for, there is nothing further to fall back on.
    if (!sdl.renderer && !window_.softwareRenderer)
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer) {
        Debug::LogError(std::string("Cannot create a renderer for the window: ") + SDL_GetError() +
                        ". Try --software-renderer.");
        return 1;
    }
    // Declared after `sdl` so that it is destroyed first: its textures need the renderer and its
    // fonts need SDL_ttf still running.
    SdlRenderer drawer(sdl.renderer, *fonts);
    if (!drawer.ok()) return 1;

    Input& input = Input::Of(engine);
    UiSystem& ui = UiSystem::Of(engine);
    TouchTracker tracker;
    // Lives across frames: a button that stays down sends no new events, so what is held has to be
    // remembered here.
    PointerSources sources;
    // The screen takes the window's shape; events come in window coordinates.
    auto fitScreen = [&] {
        int w = 0, h = 0;
        // Window units rather than output pixels, because the mouse events converted by `design`
        // use them.
        SDL_GetWindowSize(sdl.window, &w, &h);
        Screen::SetWindow({static_cast<float>(w), static_cast<float>(h)});
    };
    // In a 1920x1080 window the scale is 1.5, so a click at (960, 270) becomes (640, 180) from the
    // top and (640, 540) from the bottom left.
    auto design = [&](float wx, float wy) { return Screen::Current().WindowToDesign({wx, wy}); };
    fitScreen();

    using Steady = std::chrono::steady_clock;
    std::vector<double> frameMs, drawMs, presentMs;
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    bool minimised = false;
    // Counts engine frames, not rounds of the loop: rounds spent minimised do not use up
    // `options.frames`.
    long frame = 0;
    int code = 0;
    // A frame limit of 0 or less means no limit. The conditions are checked only here, so a quit
    // asked for during a round still lets that round finish.
    while (!engine.quitRequested() && !StopRequested().load() &&
           (options.frames <= 0 || frame < options.frames)) {
        auto started = Steady::now();
        SDL_Event e;
        // Starts empty each round, so a key press is reported to one frame only.
        std::vector<std::string> keysPressed;
        while (SDL_PollEvent(&e)) {
            // Done before the event is handled, so that a click queued behind a resize is
            // converted with the new size.
            if (e.type == SDL_WINDOWEVENT) fitScreen();
            switch (e.type) {
                case SDL_QUIT:
                    engine.Quit();
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_ESCAPE) engine.Quit();
                    if (e.key.keysym.sym == SDLK_F3 && !e.key.repeat) keysPressed.push_back("F3");
                    // Repeats are ignored, or holding the key would flip the sound on and off.
                    if (e.key.keysym.sym == SDLK_m && !e.key.repeat) {
                        sound.muted = !sound.muted;
                        sound.SaveMuted();
                        AudioDevice::Current().SetMuted(sound.muted);
                        Debug::Log(sound.muted ? "Sound muted." : "Sound on.");
                    }
                    if (e.key.keysym.sym == SDLK_F11) {
                        // Asks the window for its state instead of keeping a flag that could drift
                        // from it.
                        bool full = SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                        SDL_SetWindowFullscreen(sdl.window,
                                                full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    }
                    // Space acts as a touch at the screen's centre. Like the other pointers it
                    // goes two ways: `sources` holds the state that becomes the game's touches,
                    // while the UI is told of the press and the release. Key repeats are skipped
                    // so that one press gives one PointerDown.
                    if (e.key.keysym.sym == SDLK_SPACE && !e.key.repeat) {
                        sources.spaceHeld = true;
                        ui.PointerDown(TouchTracker::kSpaceId, Screen::Center());
                    }
                    break;
                case SDL_KEYUP:
                    if (e.key.keysym.sym == SDLK_SPACE) {
                        sources.spaceHeld = false;
                        ui.PointerUp(TouchTracker::kSpaceId, Screen::Center());
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // Mouse events that SDL makes from touches carry their own id and are dropped
                    // here too, since the finger events already cover them.
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                        sources.mouseHeld = true;
                        sources.mousePosition =
                            design(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                        ui.PointerDown(TouchTracker::kMouseId, sources.mousePosition);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                        sources.mouseHeld = false;
                        sources.mousePosition =
                            design(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                        ui.PointerUp(TouchTracker::kMouseId, sources.mousePosition);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    // Moving only updates the stored position; the UI hears of presses and
                    // releases.
                    if (e.motion.which != SDL_TOUCH_MOUSEID)
                        sources.mousePosition =
                            design(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    int w = 0, h = 0;
                    SDL_GetWindowSize(sdl.window, &w, &h);
                    // SDL gives finger positions as fractions of the window: (0.5, 0.25) in a
                    // 1920x1080 window is (960, 270) before the conversion to design pixels.
                    Vec2 p = design(e.tfinger.x * static_cast<float>(w),
                                    e.tfinger.y * static_cast<float>(h));
                    auto id = static_cast<long long>(e.tfinger.fingerId);
                    // The UI takes an int, so the 64-bit finger id is cut to its low 30 bits,
                    // which also keeps it from going negative. The map of held fingers keeps the
                    // full id.
                    int pointer = static_cast<int>(id & 0x3FFFFFFF);
                    if (e.type == SDL_FINGERUP) {
                        sources.fingers.erase(id);
                        ui.PointerUp(pointer, p);
                    } else {
                        if (e.type == SDL_FINGERDOWN) ui.PointerDown(pointer, p);
                        sources.fingers[id] = p;
                    }
                    break;
                }
                case SDL_CONTROLLERDEVICEADDED:
                    // SDL also sends this event for controllers already connected at start, so
                    // they need no separate search. `which` is a device index here, and a
                    // controller that cannot be opened is skipped.
                    if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                        sdl.controllers.push_back(c);
                    break;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP:
                    if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
                        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
                        sources.controllerAHeld = down;
                        if (down)
                            ui.PointerDown(TouchTracker::kControllerId, Screen::Center());
                        else
                            ui.PointerUp(TouchTracker::kControllerId, Screen::Center());
                    }
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised = true;
                    if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                        e.window.event == SDL_WINDOWEVENT_SHOWN)
                        minimised = false;
                    // The callback is optional, and calling an empty std::function would throw.
                    if (window_.onFocusChanged && (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                                   e.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
                        window_.onFocusChanged(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                    break;
                default:
                    break;
            }
        }
        Uint64 now = SDL_GetPerformanceCounter();
        // Time since the previous round began its step, so presenting and the frame cap's wait are
        // included.
        float dt = static_cast<float>(now - last) / static_cast<float>(frequency);
        last = now;
        if (minimised) {
            // Paused: no frame steps, and the time away is not counted on return.
            SDL_Delay(50);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        fitScreen();
        // Touches go in before the frame, so its physics steps see a touch that just began.
        input.SetTouches(tracker.Update(sources, Screen::Center()));
        input.SetKeysPressed(std::move(keysPressed));
        // Runs once the input is in place, right before the frame that reads it.
        if (options.beforeFrame) options.beforeFrame(engine);
        // The benchmark steps a fixed 1/60 s, so the simulated time per frame does not depend on
        // the machine's speed.
        engine.Frame(timing ? 1.0f / 60.0f : dt);
        ++frame;
        if (!timing && (engine.time().vSyncCount() > 0) != vsync) {
            // Flipped before the attempt, so a renderer that cannot switch is asked once per
            // change and not on every frame.
            vsync = !vsync;
            if (SDL_RenderSetVSync(sdl.renderer, vsync ? 1 : 0) != 0)
                Debug::Log(std::string("The renderer cannot switch vsync: ") + SDL_GetError());
        }
        auto t1 = Steady::now();
        drawer.Draw(engine);
        // SDL queues draw commands until a flush: without one the timing would measure only
        // the queueing, and the present would be charged for the rasterising.
        if (timing) SDL_RenderFlush(sdl.renderer);
        auto t2 = Steady::now();
        if (timing) drawMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());

        // Taken between drawing and presenting, while the pixels can still be read. Unscaled time
        // lets it come due even when the game slows or stops its clock.
        if (!window_.screenshot.empty() &&
            engine.time().unscaledTime() >= window_.screenshotAfter) {
            code = SaveScreenshot(sdl.renderer, window_.screenshot) ? 0 : 1;
            engine.Quit();
        }
        // Started after the screenshot, so writing the file is not counted as presenting.
        auto t3 = Steady::now();
        SDL_RenderPresent(sdl.renderer);
        if (timing)
            presentMs.push_back(
                std::chrono::duration<double, std::milli>(Steady::now() - t3).count());

        if (timing) {
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(Steady::now() - started).count());
            if (static_cast<int>(frameMs.size()) >= window_.benchmarkFrames) {
                Report("frame time", frameMs);
                Report("  drawing", drawMs);
                Report("  presenting", presentMs);
                engine.Quit();
            }
            // Skips the frame cap below, which would add its wait to the benchmark.
            continue;
        }
        int target = engine.time().targetFrameRate();
        if (target > 0) {
            // Measured after the present, so any wait for vsync already counts towards the budget.
            double spent = std::chrono::duration<double>(Steady::now() - started).count();
            double budget = 1.0 / target;
            // Rounded down to whole milliseconds: at a target of 60 the budget is 16.67 ms, so a
            // frame that took 10 ms waits 6.
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
        }
    }
    return code;
}

}  // namespace tw
