/*
 * Supplies two vibrators that touch no hardware: a shared one that ignores requests, and one that
 * appends every call to a single list, so the order across its different methods is kept.
 */
#include "platform/device/VibrationDevice.h"

namespace tw {

namespace {

class NoVibrationDevice final : public VibrationDevice {
public:
    void Vibrate(int64_t) override {}
    void Vibrate(const std::vector<int64_t>&, int) override {}
    void Cancel() override {}
    bool HasVibrator() override { return false; }
};

}  // namespace

VibrationDevice& VibrationDevice::Fallback() {
    static NoVibrationDevice none;
    return none;
}

void RecordingVibrationDevice::Vibrate(int64_t milliseconds) {
    // The repeat is left at its default of 0, so Vibrate(50) compares equal to a call of
    // {Kind::Vibrate, {50}}.
    calls_.push_back({Kind::Vibrate, {milliseconds}});
}

void RecordingVibrationDevice::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
    calls_.push_back({Kind::VibratePattern, pattern, repeat});
}

void RecordingVibrationDevice::Cancel() {
    calls_.push_back({Kind::Cancel, {}});
}

bool RecordingVibrationDevice::HasVibrator() {
    // The question is recorded as well as answered, so an expected call list has to include it.
    calls_.push_back({Kind::HasVibrator, {}});
    return hasVibrator;
}

}  // namespace tw
