#include "platform/engine/Clock.h"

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
    return gClock ? *gClock : system;
}

void Clock::Install(std::shared_ptr<const Clock> clock) {
    std::lock_guard lock(gClockMutex);
    gClock = std::move(clock);
}

Clock::UtcTime SystemClock::UtcNow() const {
    return std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now());
}

Clock::LocalTime SystemClock::LocalNow() const {
    UtcTime now = UtcNow();
    std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(now));
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is the zone's offset at this instant, daylight saving included.
    return LocalTime{now.time_since_epoch() + std::chrono::seconds(local.tm_gmtoff)};
}

}  // namespace tw
