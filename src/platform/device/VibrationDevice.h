#pragma once

#include <cstdint>
#include <vector>
#include "platform/engine/Service.h"

namespace tw {

// The platform's vibrator, as the game's vibration service reaches it. Durations are
// milliseconds as 64-bit signed integers, the platform's duration type. Main thread only.
class VibrationDevice : public Service<VibrationDevice> {
public:
    virtual ~VibrationDevice() = default;

    virtual void Vibrate(int64_t milliseconds) = 0;
    // Alternating off/on durations, the first one an initial delay; `repeat` is the index to
    // loop from, -1 to play once.
    virtual void Vibrate(const std::vector<int64_t>& pattern, int repeat) = 0;
    virtual void Cancel() = 0;
    virtual bool HasVibrator() = 0;

    // While none is installed (headless, or before the window opens): one without a
    // vibrator, which drops every request.
    static VibrationDevice& Fallback();
};

// For tests: remembers every call in order and answers HasVibrator with `hasVibrator`.
class RecordingVibrationDevice final : public VibrationDevice {
public:
    enum class Kind { Vibrate, VibratePattern, Cancel, HasVibrator };
    struct Call {
        Kind kind;
        std::vector<int64_t> durations;  // the one duration, or the whole pattern
        int repeat = 0;                  // patterns only
        bool operator==(const Call&) const = default;
    };

    bool hasVibrator = true;

    void Vibrate(int64_t milliseconds) override;
    void Vibrate(const std::vector<int64_t>& pattern, int repeat) override;
    void Cancel() override;
    bool HasVibrator() override;

    const std::vector<Call>& calls() const { return calls_; }
    void Clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};

}  // namespace tw
