#include "platform/render/SdlBackend.h"

#include <SDL.h>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"

namespace tw {

namespace {

constexpr int kDesignWidth = 1280;
constexpr int kDesignHeight = 720;

}  // namespace

int SdlBackend::Run(Engine& engine, const RunOptions& options) {
    // A touch must not also arrive as a mouse click.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Debug::LogError(std::string("Cannot open a window: ") + SDL_GetError() +
                        ". Set DISPLAY (or run under Xvfb), or use --headless.");
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Tumblewick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDesignWidth,
                         kDesignHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window
            ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
            : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!window || !renderer) {
        Debug::LogError(std::string("Cannot create the game window: ") + SDL_GetError() + ".");
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, kDesignWidth, kDesignHeight);

    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    bool minimised = false;
    long frame = 0;
    while (!engine.quitRequested() && !StopRequested().load() &&
           (options.frames <= 0 || frame < options.frames)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) engine.Quit();
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) engine.Quit();
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
                bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
            if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised = true;
                if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN)
                    minimised = false;
            }
        }
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(now - last) / static_cast<float>(frequency);
        last = now;
        if (minimised) {
            // Paused: no frame steps, and the time away is not counted on return.
            SDL_Delay(50);
            continue;
        }
        engine.Frame(dt);
        ++frame;

        SDL_SetRenderDrawColor(renderer, 24, 28, 48, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);

        int target = engine.time().targetFrameRate();
        if (target > 0) {
            float spent = static_cast<float>(SDL_GetPerformanceCounter() - now) /
                          static_cast<float>(frequency);
            float budget = 1.0f / static_cast<float>(target);
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0f));
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace tw
