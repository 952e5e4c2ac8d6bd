#include "platform/render/SdlBackend.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioRequestLog.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/audio/SoundSettings.h"
#include "platform/device/ControllerRumbleDevice.h"
#ifdef __EMSCRIPTEN__
#include "platform/device/BrowserDevices.h"
#endif
#include "platform/device/SystemShell.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Fonts.h"
#include "platform/render/PngWriter.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/UiSystem.h"
#include "platform/render/WindowInput.h"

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

using Steady = std::chrono::steady_clock;

// When the program's own code began, before main (the libraries are loaded by then): the
// benchmark tells how long the first frame took to reach the screen from here.
const Steady::time_point kProgramStart = Steady::now();

double MsSince(Steady::time_point t) {
    return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

void SetHints(bool softwareRenderer) {
    // A touch must not also arrive as a mouse click.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (softwareRenderer) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Present straight to the window (X11 shared memory), not through a GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Naming a driver turns SDL's command batching off; without it every triangle is a
        // round of the renderer's whole command pipeline.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    }
}

}  // namespace

struct SdlBackend::State {
    State(const WindowOptions& w, Engine& e, const RunOptions& o)
        : window(w), engine(e), options(o), timing(w.benchmarkFrames > 0) {}

    bool Open();
    bool OpenSdl();
    void OpenSound();
    bool OpenFonts();
    bool OpenWindow();
    bool OpenRenderer();
    bool Over() const;
    void FitScreen();
    Vec2 WindowSize() const;
    void HandleEvents();
    void Carry(WindowAction action, const SDL_Event& e);
    void ToggleMute();
    void Step(float dt);
    void DrawAndPresent();
    void ReportBenchmark();
    void WaitOutBudget() const;

    const WindowOptions& window;
    Engine& engine;
    const RunOptions& options;
    // Timing the benchmark: fixed frames, no vsync, no frame cap.
    const bool timing;
    SdlSession sdl;  // first in, last out: everything below draws or plays through it
    std::optional<FontFiles> fonts;
    std::unique_ptr<SdlRenderer> drawer;
    Input* input = nullptr;
    std::optional<WindowInput> windowInput;
    TouchTracker tracker;
    bool vsync = false;
    std::vector<double> frameMs, stepMs, drawMs, presentMs;
    double firstFrameMs = 0;
    Uint64 frequency = 0, last = 0;
    Steady::time_point started;
    bool opened = false, minimised = false;
    long frame = 0;
    int code = 0;
};

bool SdlBackend::State::Open() {
    SetHints(window.softwareRenderer);
    if (!OpenSdl()) return false;
    OpenSound();
    if (!OpenFonts() || !OpenWindow() || !OpenRenderer()) return false;
    input = &Input::Of(engine);
    windowInput.emplace(UiSystem::Of(engine));
    FitScreen();
    frequency = SDL_GetPerformanceFrequency();
    last = SDL_GetPerformanceCounter();
    return true;
}

bool SdlBackend::State::OpenSdl() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        Debug::LogError(
            std::string("Cannot open a window: ") + SDL_GetError() +
            ". Run it where a display is available (DISPLAY set, or under xvfb-run), or "
            "use --headless.");
        return false;
    }
#ifdef __EMSCRIPTEN__
    // In the page: the phone's vibrator, a new tab and the browser's clipboard.
    VibrationDevice::Install(&BrowserVibrationDevice::Page());
    SystemShell::Install(&BrowserSystemShell::Page());
#else
    // Vibration goes to the rumble of the controllers opened as they are added.
    VibrationDevice::Install(&ControllerRumbleDevice::Desktop());
    // The store page and the share button reach the system's URL handler and clipboard.
    SystemShell::Install(&SdlSystemShell::Desktop());
#endif
    sdl.rumble = true;
    sdl.shell = true;
    // Without a display SDL may fall back to a driver that shows nothing at all.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
        Debug::LogError("No display to open a window on (SDL chose its " + driver +
                        " video driver). Set DISPLAY (or run under xvfb-run), or use --headless.");
        return false;
    }
    Debug::Log("Window on the " + driver + " video driver.");
    return true;
}

void SdlBackend::State::OpenSound() {
    // Sound is not needed to play: without a card the game goes on silently.
    sdl.audio = std::make_unique<SdlAudioDevice>();
    sdl.audio->OpenInBackground(engine.assets().root() / "sounds");
    const SoundSettings& sound = SoundSettings::Current();
    AudioDevice* audio = sdl.audio.get();
    if (!window.soundLog.empty()) {
        sdl.soundLog = std::make_unique<AudioRequestLog>(*sdl.audio, window.soundLog,
                                                         [&e = engine] { return e.time().time(); });
        audio = sdl.soundLog.get();
    }
    audio->SetVolume(sound.Volume());
    audio->SetMuted(sound.muted);
    AudioDevice::Install(audio);
}

bool SdlBackend::State::OpenFonts() {
    fonts = FindGameFonts();
    if (!fonts) return false;
    if (TTF_Init() != 0) {
        Debug::LogError(std::string("Cannot start SDL_ttf: ") + TTF_GetError() +
                        ". Install it with: sudo apt-get install libsdl2-ttf-2.0-0");
        return false;
    }
    sdl.ttf = true;
    return true;
}

bool SdlBackend::State::OpenWindow() {
    sdl.window = SDL_CreateWindow("Tumblewick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(320, window.width), std::max(180, window.height),
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl.window) {
        Debug::LogError(std::string("Cannot create the game window: ") + SDL_GetError() + ".");
        return false;
    }
    SetWindowIcon(sdl.window);
    return true;
}

bool SdlBackend::State::OpenRenderer() {
    Uint32 flags = window.softwareRenderer ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    // The game may turn vsync off (a vsync count of 0); the benchmark always runs without.
    vsync = !timing && engine.time().vSyncCount() > 0;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, flags);
    if (!sdl.renderer && !window.softwareRenderer)
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer) {
        Debug::LogError(std::string("Cannot create a renderer for the window: ") + SDL_GetError() +
                        ". Try --software-renderer.");
        return false;
    }
    drawer = std::make_unique<SdlRenderer>(sdl.renderer, *fonts);
    return drawer->ok();
}

bool SdlBackend::State::Over() const {
    return engine.quitRequested() || StopRequested().load() ||
           (options.frames > 0 && frame >= options.frames);
}

Vec2 SdlBackend::State::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl.window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// The screen takes the window's shape; events come in window coordinates.
void SdlBackend::State::FitScreen() {
    Screen::SetWindow(WindowSize());
}

void SdlBackend::State::HandleEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT) FitScreen();
        Carry(windowInput->Handle(e, WindowSize()), e);
    }
}

void SdlBackend::State::Carry(WindowAction action, const SDL_Event& e) {
    switch (action) {
        case WindowAction::None:
            break;
        case WindowAction::Quit:
            engine.Quit();
            break;
        case WindowAction::ToggleMute:
            ToggleMute();
            break;
        case WindowAction::ToggleFullscreen: {
            bool full = SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_SetWindowFullscreen(sdl.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            break;
        }
        case WindowAction::Minimised:
        case WindowAction::Restored:
            minimised = action == WindowAction::Minimised;
            break;
        case WindowAction::FocusGained:
        case WindowAction::FocusLost:
            if (window.onFocusChanged) window.onFocusChanged(action == WindowAction::FocusGained);
            break;
        case WindowAction::ControllerAdded:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                sdl.controllers.push_back(c);
            break;
    }
}

void SdlBackend::State::ToggleMute() {
    SoundSettings& sound = SoundSettings::Current();
    sound.muted = !sound.muted;
    sound.SaveMuted();
    AudioDevice::Current().SetMuted(sound.muted);
    Debug::Log(sound.muted ? "Sound muted." : "Sound on.");
}

void SdlBackend::State::Step(float dt) {
    FitScreen();
    // Touches go in before the frame, so its physics steps see a touch that just began.
    input->SetTouches(tracker.Update(windowInput->sources(), Screen::Center()));
    input->SetKeysPressed(windowInput->TakeKeysPressed());
    if (options.beforeFrame) options.beforeFrame(engine);
    auto stepped = Steady::now();
    engine.Frame(timing ? 1.0f / 60.0f : dt);
    if (timing) stepMs.push_back(MsSince(stepped));
    ++frame;
    if (!timing && (engine.time().vSyncCount() > 0) != vsync) {
        vsync = !vsync;
        if (SDL_RenderSetVSync(sdl.renderer, vsync ? 1 : 0) != 0)
            Debug::Log(std::string("The renderer cannot switch vsync: ") + SDL_GetError());
    }
    DrawAndPresent();
    if (timing) {
        frameMs.push_back(MsSince(started));
        if (static_cast<int>(frameMs.size()) >= window.benchmarkFrames) ReportBenchmark();
    }
}

void SdlBackend::State::DrawAndPresent() {
    auto drawn = Steady::now();
    drawer->Draw(engine);
    if (timing) {
        // SDL queues draw commands until a flush: without one the timing would measure only
        // the queueing, and the present would be charged for the rasterising.
        SDL_RenderFlush(sdl.renderer);
        drawMs.push_back(MsSince(drawn));
    }
    if (!window.screenshot.empty() && engine.time().unscaledTime() >= window.screenshotAfter) {
        code = SaveScreenshot(sdl.renderer, window.screenshot) ? 0 : 1;
        engine.Quit();
    }
    auto presented = Steady::now();
    SDL_RenderPresent(sdl.renderer);
    if (timing) {
        presentMs.push_back(MsSince(presented));
        if (presentMs.size() == 1) firstFrameMs = MsSince(kProgramStart);
    }
}

void SdlBackend::State::ReportBenchmark() {
    // The longest frames, in the order they came, with what took them.
    std::vector<size_t> worst(frameMs.size());
    for (size_t i = 0; i < worst.size(); ++i) worst[i] = i;
    const size_t shown = std::min<size_t>(5, worst.size());
    std::partial_sort(worst.begin(), worst.begin() + static_cast<long>(shown), worst.end(),
                      [&](size_t a, size_t b) { return frameMs[a] > frameMs[b]; });
    worst.resize(shown);
    std::sort(worst.begin(), worst.end());
    for (size_t i : worst)
        std::printf("long frame %zu: %.3f ms (step %.3f, drawing %.3f, presenting %.3f)\n", i,
                    frameMs[i], stepMs[i], drawMs[i], presentMs[i]);
    std::printf("first frame on screen %.1f ms after the program started\n", firstFrameMs);
    Report("frame time", frameMs);
    Report("  step", stepMs);
    Report("  drawing", drawMs);
    Report("  presenting", presentMs);
    engine.Quit();
}

void SdlBackend::State::WaitOutBudget() const {
    int target = engine.time().targetFrameRate();
    if (timing || target <= 0) return;
    double spent = std::chrono::duration<double>(Steady::now() - started).count();
    double budget = 1.0 / target;
    if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
}

SdlBackend::SdlBackend(WindowOptions window) : window_(std::move(window)) {}

SdlBackend::~SdlBackend() = default;

bool SdlBackend::Open(Engine& engine, const RunOptions& options) {
    // SDL is process-wide: a previous run's session ends before this one starts.
    state_.reset();
    state_ = std::make_unique<State>(window_, engine, options);
    state_->opened = state_->Open();
    return state_->opened;
}

bool SdlBackend::Frame() {
    if (!state_ || !state_->opened || state_->Over()) return false;
    State& s = *state_;
    s.started = Steady::now();
    s.HandleEvents();
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(now - s.last) / static_cast<float>(s.frequency);
    s.last = now;
    if (s.minimised) {
        // Paused: no frame steps, and the keys pressed away from the game are dropped.
        s.windowInput->TakeKeysPressed();
        return true;
    }
    s.Step(dt);
    return true;
}

void SdlBackend::WaitForNextFrame() {
    if (!state_ || !state_->opened) return;
    State& s = *state_;
    if (!s.minimised) {
        s.WaitOutBudget();
        return;
    }
    SDL_Delay(50);
    // The time away is not counted on return.
    s.last = SDL_GetPerformanceCounter();
}

int SdlBackend::Close() {
    int code = state_ && state_->opened ? state_->code : 1;
    if (state_ && state_->sdl.soundLog && !state_->sdl.soundLog->Close()) code = 1;
    state_.reset();
    return code;
}

bool ShowErrorBox(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) ==
           0;
}

}  // namespace tw
