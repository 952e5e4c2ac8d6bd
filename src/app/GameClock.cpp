/*
 * Tells local time as a fixed start plus the seconds a callback reports, and UTC as that less the
 * offset.
 */
#include "app/GameClock.h"

#include <cmath>

namespace tw {

GameClock::GameClock(LocalTime start, std::chrono::seconds utcOffset,
                     std::function<double()> elapsed)
    : start_(start), utcOffset_(utcOffset), elapsed_(std::move(elapsed)) {}

Clock::LocalTime GameClock::LocalNow() const {
    double seconds = elapsed_ ? elapsed_() : 0;
    // NaN, infinite or negative seconds leave the clock at its start.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    return start_ + std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
}

Clock::UtcTime GameClock::UtcNow() const {
    return UtcTime{LocalNow().time_since_epoch() - utcOffset_};
}

}  // namespace tw
