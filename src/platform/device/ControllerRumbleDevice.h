#pragma once

#include <cstdint>
#include <vector>

#include "platform/device/VibrationDevice.h"

namespace tw {

// Vibration on the desktop: the rumble of every game controller the window has opened.
// A 5 or 30 ms buzz is too short to feel on a controller's motors, so each request becomes
// one of two rumbles that can be told apart: up to kTickMaxMilliseconds a light tick on the
// high-frequency motor, anything longer a hard buzz on both motors lasting at least
// kBuzzMinMilliseconds. A pattern plays once, as one rumble for the sum of its on-durations;
// its repeat index is ignored, as a controller cannot loop a rumble by itself. Without an open
// controller that can rumble, or while SDL's controller subsystem is down, every request is
// dropped and HasVibrator() is false.
class ControllerRumbleDevice final : public VibrationDevice {
public:
    struct Rumble {
        uint16_t low = 0;   // low-frequency (heavy) motor
        uint16_t high = 0;  // high-frequency (light) motor
        uint32_t milliseconds = 0;
        bool operator==(const Rumble&) const = default;
    };

    static constexpr int64_t kTickMaxMilliseconds = 10;
    static constexpr Rumble kTick{0, 0xFFFF * 35 / 100, 45};
    static constexpr uint16_t kBuzzStrength = 0xFFFF * 90 / 100;
    static constexpr uint32_t kBuzzMinMilliseconds = 120;

    // What a request of this length plays; nothing (all zero) for 0 ms or less.
    static Rumble ForRequest(int64_t milliseconds);

    // The instance the window installs. It holds no SDL state and outlives every SDL session,
    // so the vibration service, which keeps the device it took for the whole run, stays safe.
    static ControllerRumbleDevice& Desktop();

    void Vibrate(int64_t milliseconds) override;
    void Vibrate(const std::vector<int64_t>& pattern, int repeat) override;
    void Cancel() override;
    bool HasVibrator() override;
};

}  // namespace tw
