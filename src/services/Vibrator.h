#pragma once

#include <cstdint>
#include <vector>

namespace tw {

class VibrationDevice;

// The game's two kinds of vibration feedback, a light tick and a hard buzz. Game code calls
// the two static entry points; one process-wide instance, made on first use, talks to the
// platform's vibrator. That instance takes the installed device once, when it is made, and
// keeps it for the whole run: with no device then, every request is dropped, so callers need
// no checks. Main thread only.
class Vibrator {
public:
    static constexpr int64_t LIGHT_MILLISECONDS = 5;
    static constexpr int64_t HARD_MILLISECONDS = 30;

    static void MakeVibrationLight();
    static void MakeVibrationHard();

    // A device of null drops every request; the instance does not own the device.
    explicit Vibrator(VibrationDevice* device);

    void VibrateLight();
    void VibrateHard();
    void Vibrate(int64_t milliseconds);
    void Vibrate(const std::vector<int64_t>& pattern, int repeat);
    void Cancel();
    bool HasVibrator();

    // Tests only: drops the process-wide instance, so the next use makes a new one from the
    // device installed at that moment.
    static void ResetInstanceForTesting();

private:
    static Vibrator& Instance();

    VibrationDevice* sysService;
};

}  // namespace tw
