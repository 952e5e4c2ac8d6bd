#pragma once

#include <chrono>
#include <memory>
#include "platform/engine/Service.h"

namespace tw {

// Wall clocks, injected so that game rules never read the system clock themselves.
// UtcNow is the current instant; LocalNow is the same instant as the device's local
// calendar time (no time zone attached).
class Clock : public Service<Clock> {
public:
    using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;
    using LocalTime = std::chrono::local_time<std::chrono::microseconds>;

    virtual ~Clock() = default;
    virtual UtcTime UtcNow() const = 0;
    virtual LocalTime LocalNow() const = 0;

    // The game uses the installed clock (tests, the headless simulator), else the system's.
    static Clock& Fallback();
};

class SystemClock final : public Clock {
public:
    UtcTime UtcNow() const override;
    LocalTime LocalNow() const override;
    // Seconds and nanoseconds since 1970 as microseconds: good for ±292,000 years, where the
    // standard clock's nanoseconds wrap in 2262.
    static UtcTime FromSeconds(long long seconds, long nanoseconds);
};

// A clock that stands still until moved; both readings keep a fixed offset apart.
class FakeClock final : public Clock {
public:
    explicit FakeClock(UtcTime utc = UtcTime{}, std::chrono::minutes localOffset = {})
        : utc_(utc), offset_(localOffset) {}

    UtcTime UtcNow() const override { return utc_; }
    LocalTime LocalNow() const override { return LocalTime{utc_.time_since_epoch() + offset_}; }

    void SetUtc(UtcTime utc) { utc_ = utc; }
    void SetLocalOffset(std::chrono::minutes offset) { offset_ = offset; }
    void Advance(std::chrono::microseconds by) { utc_ += by; }

private:
    UtcTime utc_;
    std::chrono::minutes offset_;
};

}  // namespace tw
