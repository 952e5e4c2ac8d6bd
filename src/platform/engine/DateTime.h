#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Clock.h"

namespace tw {

// A span between two date-times, in microseconds.
struct TimeSpan {
    std::chrono::microseconds ticks{0};

    double TotalSeconds() const { return static_cast<double>(ticks.count()) / 1e6; }
    double TotalMinutes() const { return TotalSeconds() / 60.0; }
    double TotalDays() const { return TotalSeconds() / 86400.0; }
    // Spelled out: the browser build's C++ library has no <=> on chrono durations yet.
    auto operator<=>(const TimeSpan& o) const { return ticks.count() <=> o.ticks.count(); }
    bool operator==(const TimeSpan& o) const { return ticks == o.ticks; }
};

// A calendar date and time of day without a time zone, to the microsecond, from 0001-01-01
// 00:00:00 (the minimum, which the game uses to mean "never") to 9999-12-31 23:59:59.999999.
// Values are taken from one clock (local or UTC) and compared with values of the same clock.
//
// Stored text uses one fixed pattern whatever the machine's locale: "MM/dd/yyyy HH:mm:ss" for
// a full date-time and "MM/dd/yyyy" for a date. Parsing accepts either (a date alone is
// midnight), one- or two-digit month, day, hour, minute and second, and white space around
// the text; anything else, or a date that does not exist, fails.
class DateTime {
public:
    using Duration = std::chrono::microseconds;
    using TimePoint = std::chrono::local_time<Duration>;

    // The minimum value.
    constexpr DateTime() : at_(Min()) {}
    explicit constexpr DateTime(TimePoint at) : at_(Clamp(at)) {}

    static constexpr DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue();
    // Nullopt when the parts do not make a real date and time.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0,
                                             int minute = 0, int second = 0, int microsecond = 0);

    // The installed clocks (Clock::Current()).
    static DateTime Now();
    static DateTime UtcNow();
    // Midnight of the local date.
    static DateTime Today();
    static DateTime FromLocal(Clock::LocalTime t) { return DateTime(t); }
    static DateTime FromUtc(Clock::UtcTime t) { return DateTime(TimePoint{t.time_since_epoch()}); }

    TimePoint timePoint() const { return at_; }
    // Midnight of the same date.
    DateTime Date() const;
    // Kept within the minimum and maximum values.
    DateTime AddMinutes(double minutes) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddDays(double days) const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    // "MM/dd/yyyy HH:mm:ss" and "MM/dd/yyyy": fractions of a second are dropped.
    std::string ToString() const;
    std::string ToShortDateString() const;
    static std::optional<DateTime> Parse(std::string_view text);

    friend TimeSpan operator-(const DateTime& a, const DateTime& b) { return {a.at_ - b.at_}; }
    auto operator<=>(const DateTime& o) const {
        return at_.time_since_epoch().count() <=> o.at_.time_since_epoch().count();
    }
    bool operator==(const DateTime& o) const { return at_ == o.at_; }

private:
    static constexpr TimePoint Min() {
        using namespace std::chrono;
        return TimePoint{local_days{year{1} / January / 1}.time_since_epoch()};
    }
    static constexpr TimePoint Max() {
        using namespace std::chrono;
        return TimePoint{local_days{year{9999} / December / 31}.time_since_epoch() + days{1} -
                         Duration{1}};
    }
    static constexpr TimePoint Clamp(TimePoint t) {
        return t < Min() ? Min() : t > Max() ? Max() : t;
    }

    TimePoint at_;
};

// The other texts of an instant, whatever the locale.
// "20261223-034500": the UTC second, in the names of files moved aside.
std::string FileNameStamp(Clock::UtcTime at);
// "2026-12-23T03:45:00.123Z": ISO 8601 in UTC, the milliseconds cut, not rounded.
std::string IsoUtcMillis(Clock::UtcTime at);

}  // namespace tw
