/*
 * Picks between the installed clock and a built-in system clock, and reads the system's time as
 * UTC or local.
 */
#include "platform/engine/Clock.h"

#include <time.h>

#include <ctime>
#include <mutex>

namespace tw {

namespace {

std::mutex gClockMutex;
std::shared_ptr<const Clock> gClock;

}  // namespace

const Clock& Clock::Current() {
    static const SystemClock system;
    std::lock_guard lock(gClockMutex);
    // The lock covers only this choice: a caller should not keep the reference across an Install,
    // which may free the clock.
    return gClock ? *gClock : system;
}

void Clock::Install(std::shared_ptr<const Clock> clock) {
    std::lock_guard lock(gClockMutex);
    gClock = std::move(clock);
}

Clock::UtcTime SystemClock::FromSeconds(long long seconds, long nanoseconds) {
    // The division drops the part below a microsecond: 1999 ns gives 1.
    return UtcTime{std::chrono::seconds(seconds) + std::chrono::microseconds(nanoseconds / 1000)};
}

Clock::UtcTime SystemClock::UtcNow() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return FromSeconds(now.tv_sec, now.tv_nsec);
}

Clock::LocalTime SystemClock::LocalNow() const {
    UtcTime now = UtcNow();
    // Floor keeps instants before 1970 in their own second: -0.5 s gives -1, not 0.
    std::time_t seconds = static_cast<std::time_t>(
        std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count());
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is the zone's offset at this instant, daylight saving included.
    return LocalTime{now.time_since_epoch() + std::chrono::seconds(local.tm_gmtoff)};
}

}  // namespace tw
