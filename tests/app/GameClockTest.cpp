/*
 * Installs a game clock driven by a local variable and reads it back through DateTime, as local
 * time and as UTC.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/GameClock.h"
#include "platform/engine/DateTime.h"

namespace tw {
namespace {

TEST(GameClockTest, RunsWithGameTimeFromItsStartAndKeepsTheUtcOffset) {
    double elapsed = 0;
    GameClock clock(DateTime::Parse("12/23/2026 10:00:00")->timePoint(), std::chrono::hours(2),
                    [&elapsed] { return elapsed; });
    Clock::Install(&clock);
    EXPECT_EQ(DateTime::Now().ToString(), "12/23/2026 10:00:00");
    elapsed = 90.5;
    // The 90.5 seconds show as 1:30, without the half second; UTC is two hours behind, at
    // 08:01:30.
    EXPECT_EQ(DateTime::Now().ToString(), "12/23/2026 10:01:30");
    EXPECT_EQ(DateTime::UtcNow().ToString(), "12/23/2026 08:01:30");
    // Time that cannot be read stands at the start rather than running backwards.
    for (double bad : {-5.0, std::nan("")}) {
        elapsed = bad;
        EXPECT_EQ(DateTime::Now().ToString(), "12/23/2026 10:00:00");
    }
    // Uninstalled before the local clock it points to is destroyed.
    Clock::Install(nullptr);
}

}  // namespace
}  // namespace tw
