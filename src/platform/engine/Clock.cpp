/*
 * Reads the system's real-time clock as UTC in microseconds, and gets local time by shifting one
 * such reading by the zone's offset.
 */
#include "platform/engine/Clock.h"

#include <time.h>

#include <ctime>

namespace tw {

Clock& Clock::Fallback() {
    static SystemClock system;
    return system;
}

Clock::UtcTime SystemClock::FromSeconds(long long seconds, long nanoseconds) {
    // The division drops the leftover nanoseconds: 2999 of them add 2 microseconds.
    return UtcTime{std::chrono::seconds(seconds) + std::chrono::microseconds(nanoseconds / 1000)};
}

Clock::UtcTime SystemClock::UtcNow() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return FromSeconds(now.tv_sec, now.tv_nsec);
}

Clock::LocalTime SystemClock::LocalNow() const {
    UtcTime now = UtcNow();
    // Rounds towards the past, so half a second before 1970 belongs to second -1, not 0.
    std::time_t seconds = static_cast<std::time_t>(
        std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count());
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is the zone's offset at this instant, daylight saving included.
    return LocalTime{now.time_since_epoch() + std::chrono::seconds(local.tm_gmtoff)};
}

}  // namespace tw
