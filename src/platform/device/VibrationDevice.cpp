/*
 * Keeps the process-wide pointer through which a vibrator is reached, and the test device that
 * lists its calls instead of driving hardware.
 */
#include "platform/device/VibrationDevice.h"

#include <atomic>

namespace tw {

namespace {
std::atomic<VibrationDevice*> gCurrent{nullptr};
}  // namespace

VibrationDevice* VibrationDevice::Current() {
    return gCurrent.load();
}

void VibrationDevice::Install(VibrationDevice* device) {
    gCurrent.store(device);
}

void RecordingVibrationDevice::Vibrate(int64_t milliseconds) {
    // `repeat` keeps its default 0, so an expected Call can leave it out.
    calls_.push_back({Kind::Vibrate, {milliseconds}});
}

void RecordingVibrationDevice::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
    calls_.push_back({Kind::VibratePattern, pattern, repeat});
}

void RecordingVibrationDevice::Cancel() {
    calls_.push_back({Kind::Cancel, {}});
}

bool RecordingVibrationDevice::HasVibrator() {
    calls_.push_back({Kind::HasVibrator, {}});
    return hasVibrator;
}

}  // namespace tw
