#include "platform/device/ControllerRumbleDevice.h"

#include <SDL.h>

#include <algorithm>
#include <limits>

namespace tw {

namespace {

// The controllers are the window's: SDL hands back only those already open, so this opens
// (and leaks) nothing, and a controller unplugged meanwhile is simply not found.
template <class F>
void ForEachRumbler(F&& f) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c =
            SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        if (c && SDL_GameControllerHasRumble(c)) f(c);
    }
}

}  // namespace

ControllerRumbleDevice::Rumble ControllerRumbleDevice::ForRequest(int64_t milliseconds) {
    if (milliseconds <= 0) return {};
    if (milliseconds <= kTickMaxMilliseconds) return kTick;
    constexpr int64_t longest = std::numeric_limits<uint32_t>::max();
    auto length = static_cast<uint32_t>(std::min(milliseconds, longest));
    return {kBuzzStrength, kBuzzStrength, std::max(length, kBuzzMinMilliseconds)};
}

ControllerRumbleDevice& ControllerRumbleDevice::Desktop() {
    static ControllerRumbleDevice device;
    return device;
}

void ControllerRumbleDevice::Vibrate(int64_t milliseconds) {
    Rumble r = ForRequest(milliseconds);
    if (r.milliseconds == 0) return;
    ForEachRumbler(
        [&](SDL_GameController* c) { SDL_GameControllerRumble(c, r.low, r.high, r.milliseconds); });
}

void ControllerRumbleDevice::Vibrate(const std::vector<int64_t>& pattern, int /*repeat*/) {
    // Odd entries are the on-segments; the sum saturates rather than wraps.
    int64_t on = 0;
    for (size_t i = 1; i < pattern.size(); i += 2)
        on += std::clamp<int64_t>(pattern[i], 0, std::numeric_limits<int64_t>::max() - on);
    Vibrate(on);
}

void ControllerRumbleDevice::Cancel() {
    ForEachRumbler([](SDL_GameController* c) { SDL_GameControllerRumble(c, 0, 0, 0); });
}

bool ControllerRumbleDevice::HasVibrator() {
    bool any = false;
    ForEachRumbler([&](SDL_GameController*) { any = true; });
    return any;
}

}  // namespace tw
