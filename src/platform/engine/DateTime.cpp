/*
 * Does calendar arithmetic and text conversion on a time point counted in microseconds. The
 * getters and formatters split that point afresh into a date and a time of day; Parse goes the
 * other way and leaves the range checks to FromParts. The Add methods convert their amount to
 * microseconds and share one helper that stops at the ends of the range. The current time comes
 * from the installed Clock, so a fake clock moves it, and the two stamp functions at the end work
 * directly on UTC instants.
 */
#include "platform/engine/DateTime.h"

#include <cmath>
#include <cstdio>

namespace tw {

namespace {

using namespace std::chrono;

constexpr double kMicrosPerSecond = 1e6;
constexpr double kMicrosPerMinute = 60.0 * kMicrosPerSecond;
constexpr double kMicrosPerDay = 86400.0 * kMicrosPerSecond;

struct Fields {
    year_month_day date;
    hh_mm_ss<DateTime::Duration> time;
};

Fields Split(DateTime::TimePoint at) {
    // Rounding down keeps times before 1970 in their own day: 1969-12-31 23:00 is day -1 plus 23
    // hours, not day 0 minus one hour. The time of day is therefore never negative.
    auto day = floor<days>(at);
    return {year_month_day{day}, hh_mm_ss<DateTime::Duration>{at - day}};
}

// Writes exactly width digits, filled from the right and padded with zeros: 7 at width 2 gives
// "07". Higher digits are dropped, so 123 at width 2 gives "23". The value must not be negative,
// and the width must fit the 8-byte buffer.
void AppendDigits(std::string& out, long value, int width) {
    char buf[8];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buf, static_cast<size_t>(width));
}

void AppendDate(std::string& out, const year_month_day& d) {
    AppendDigits(out, static_cast<unsigned>(d.month()), 2);
    out += '/';
    AppendDigits(out, static_cast<unsigned>(d.day()), 2);
    out += '/';
    AppendDigits(out, static_cast<int>(d.year()), 4);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads minDigits..maxDigits decimal digits; signs and everything else are refused.
bool ReadNumber(std::string_view& s, int minDigits, int maxDigits, int& value) {
    int n = 0;
    value = 0;
    // The digit limit also keeps the value far from overflow. With a limit of 2, "1234" yields 12
    // and leaves "34" for the caller's next check to refuse.
    while (n < maxDigits && n < static_cast<int>(s.size()) && s[n] >= '0' && s[n] <= '9') {
        value = value * 10 + (s[n] - '0');
        ++n;
    }
    // On failure the text is left unread, but value has already been overwritten.
    if (n < minDigits) return false;
    s.remove_prefix(static_cast<size_t>(n));
    return true;
}

// Consumes the character only when it matches, so a failed check leaves the text as it was.
bool Expect(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

}  // namespace

DateTime DateTime::MaxValue() {
    return DateTime(Max());
}

std::optional<DateTime> DateTime::FromParts(int y, int mo, int d, int h, int mi, int s, int us) {
    // Checked as plain numbers first, because chrono's month and day types hold only small
    // unsigned values and an outsized or negative number could turn into a valid one.
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || us < 0 || us > 999999)
        return std::nullopt;
    year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Catches days the month does not have: 29 February passes for 2024 and is refused for 2023.
    if (!date.ok()) return std::nullopt;
    return DateTime(TimePoint{local_days{date}.time_since_epoch() + hours{h} + minutes{mi} +
                              seconds{s} + microseconds{us}});
}

DateTime DateTime::Now() {
    return DateTime(Clock::Current().LocalNow());
}

DateTime DateTime::UtcNow() {
    return FromUtc(Clock::Current().UtcNow());
}

DateTime DateTime::Today() {
    return Now().Date();
}

DateTime DateTime::Date() const {
    return DateTime(TimePoint{floor<days>(at_)});
}

namespace {

// Any step at least as long as the whole range lands on a bound; anything shorter fits in an
// int64 together with the current value, so llround and the sum cannot overflow.
constexpr double kSpanMicros = static_cast<double>(
    (local_days{year{9999} / December / 31} + days{1} - local_days{year{1} / January / 1}) /
    microseconds{1});

DateTime AddMicros(const DateTime& from, double micros) {
    // NaN would fail both comparisons below and has no whole number to round to, so it counts as
    // adding nothing. Infinities need no such case, as they land on a bound.
    if (std::isnan(micros)) return from;
    if (micros >= kSpanMicros) return DateTime::MaxValue();
    if (micros <= -kSpanMicros) return DateTime::MinValue();
    return DateTime(from.timePoint() + DateTime::Duration{std::llround(micros)});
}

}  // namespace

DateTime DateTime::AddMinutes(double m) const {
    // Fractions count: 1.5 minutes is 90,000,000 microseconds.
    return AddMicros(*this, m * kMicrosPerMinute);
}

DateTime DateTime::AddSeconds(double s) const {
    return AddMicros(*this, s * kMicrosPerSecond);
}

DateTime DateTime::AddDays(double d) const {
    // A day is a fixed 24 hours with no daylight-saving adjustment, so -0.25 moves back exactly 6
    // hours within the range.
    return AddMicros(*this, d * kMicrosPerDay);
}

int DateTime::Year() const {
    return static_cast<int>(Split(at_).date.year());
}
int DateTime::Month() const {
    return static_cast<int>(static_cast<unsigned>(Split(at_).date.month()));
}
int DateTime::Day() const {
    return static_cast<int>(static_cast<unsigned>(Split(at_).date.day()));
}
int DateTime::Hour() const {
    return static_cast<int>(Split(at_).time.hours().count());
}
int DateTime::Minute() const {
    return static_cast<int>(Split(at_).time.minutes().count());
}
int DateTime::Second() const {
    return static_cast<int>(Split(at_).time.seconds().count());
}

// Month first on a 24-hour clock, with the fraction of a second dropped: 7:08:09.9 on 5 March 2024
// gives "03/05/2024 07:08:09". Parse accepts this form, so a round trip loses only the
// microseconds.
std::string DateTime::ToString() const {
    Fields f = Split(at_);
    std::string out;
    out.reserve(19);
    AppendDate(out, f.date);
    out += ' ';
    AppendDigits(out, f.time.hours().count(), 2);
    out += ':';
    AppendDigits(out, f.time.minutes().count(), 2);
    out += ':';
    AppendDigits(out, f.time.seconds().count(), 2);
    return out;
}

std::string DateTime::ToShortDateString() const {
    std::string out;
    out.reserve(10);
    AppendDate(out, Split(at_).date);
    return out;
}

// Takes month/day/year, then optionally spaces and hour:minute with optional seconds, as in
// "3/5/2024 7:08". Time parts that are left out stay 0, and leftover text makes the whole parse
// fail.
std::optional<DateTime> DateTime::Parse(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);

    int mo = 0, d = 0, y = 0, h = 0, mi = 0, sec = 0;
    if (!ReadNumber(s, 1, 2, mo) || !Expect(s, '/') || !ReadNumber(s, 1, 2, d) || !Expect(s, '/') ||
        !ReadNumber(s, 4, 4, y))
        return std::nullopt;
    if (!s.empty()) {
        // The year takes exactly four digits, so the fifth digit of "3/5/20245" is refused here.
        if (!IsSpace(s.front())) return std::nullopt;
        while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
        if (!ReadNumber(s, 1, 2, h) || !Expect(s, ':') || !ReadNumber(s, 1, 2, mi))
            return std::nullopt;
        if (!s.empty() && (!Expect(s, ':') || !ReadNumber(s, 1, 2, sec))) return std::nullopt;
        if (!s.empty()) return std::nullopt;
    }
    // Until now only the digits and separators were checked; month 13 or hour 24 is refused here.
    return FromParts(y, mo, d, h, mi, sec);
}

// Gives "20240305-070809" for 7:08:09 on 5 March 2024. The fixed-width fields, largest first, make
// names sort in time order for years up to 9999.
std::string FileNameStamp(Clock::UtcTime at) {
    auto day = floor<days>(at);
    year_month_day date{day};
    hh_mm_ss time{floor<seconds>(at - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::string IsoUtcMillis(Clock::UtcTime at) {
    // Rounded down once before the split, so the date and time come from the same value, and
    // 59.9996 seconds prints as 59.999 instead of carrying into the next minute.
    const auto ms = floor<milliseconds>(at);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    // The split keeps millisecond units, so subseconds() below runs from 0 to 999 and fits its
    // three digits.
    const hh_mm_ss time{ms - day};
    char text[64];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

}  // namespace tw
