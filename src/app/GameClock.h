#pragma once

#include <chrono>
#include <functional>

#include "platform/engine/Clock.h"

namespace tw {

// `--clock`: a local clock that starts at a chosen moment and runs with the game's unscaled
// time, so a headless run repeats exactly, time gates included. UTC keeps the machine's
// offset from local time as it was at start.
class GameClock final : public Clock {
public:
    // `elapsed` gives the seconds of unscaled game time since the start.
    GameClock(LocalTime start, std::chrono::seconds utcOffset, std::function<double()> elapsed);

    UtcTime UtcNow() const override;
    LocalTime LocalNow() const override;

private:
    LocalTime start_;
    std::chrono::seconds utcOffset_;
    std::function<double()> elapsed_;
};

}  // namespace tw
