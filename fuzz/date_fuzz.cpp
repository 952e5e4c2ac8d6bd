// libFuzzer target: the stored date-time text and the arithmetic the game does on it.
// Input: a text up to the first NUL, read as a stored date; after it, steps of one byte (what
// to do) and eight (a double or the parts of a date) applied to that date. Besides the
// sanitizers it checks what the profile relies on: a date read back from its own text is the
// same date, and adding or subtracting any number stays in range and never wraps.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/DateTime.h"

namespace {

using tw::DateTime;
using tw::TimeSpan;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

int64_t Ticks(const DateTime& t) {
    return t.timePoint().time_since_epoch().count();
}

DateTime FromTicks(int64_t ticks) {
    return DateTime(DateTime::TimePoint{DateTime::Duration{ticks}});
}

bool IsDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Every value formats to the fixed pattern and reads back to itself, to the second.
void CheckText(const DateTime& t) {
    Require(t >= DateTime::MinValue() && t <= DateTime::MaxValue());
    std::string full = t.ToString();
    Require(full.size() == 19 && full[2] == '/' && full[5] == '/' && full[10] == ' ' &&
            full[13] == ':' && full[16] == ':');
    Require(IsDigits(full.substr(0, 2)) && IsDigits(full.substr(3, 2)) &&
            IsDigits(full.substr(6, 4)) && IsDigits(full.substr(11, 2)) &&
            IsDigits(full.substr(14, 2)) && IsDigits(full.substr(17, 2)));
    std::optional<DateTime> back = DateTime::Parse(full);
    Require(back.has_value());
    int64_t ticks = Ticks(t);
    int64_t second = 1000000;
    int64_t floored = ticks - ((ticks % second) + second) % second;
    Require(Ticks(*back) == floored);
    Require(back->ToString() == full);

    std::optional<DateTime> date = DateTime::Parse(t.ToShortDateString());
    Require(date.has_value() && *date == t.Date());
    Require(t.Date() <= t && (t - t.Date()).TotalDays() < 1);

    Require(t.Year() >= 1 && t.Year() <= 9999 && t.Month() >= 1 && t.Month() <= 12);
    Require(t.Day() >= 1 && t.Day() <= 31 && t.Hour() >= 0 && t.Hour() <= 23);
    Require(t.Minute() >= 0 && t.Minute() <= 59 && t.Second() >= 0 && t.Second() <= 59);
    std::optional<DateTime> parts =
        DateTime::FromParts(t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(), t.Second());
    Require(parts && *parts == *back);
}

// Adding `amount` of a unit of `micros` microseconds: in range, in the right direction,
// exact while the sum fits, and at a bound once it does not.
void CheckAdd(const DateTime& from, const DateTime& to, double amount, double micros) {
    CheckText(to);
    if (std::isnan(amount) || amount == 0) {
        Require(to == from);
        return;
    }
    if (amount > 0)
        Require(to >= from);
    else
        Require(to <= from);
    double step = amount * micros;
    double target = static_cast<double>(Ticks(from)) + step;
    double lo = static_cast<double>(Ticks(DateTime::MinValue()));
    double hi = static_cast<double>(Ticks(DateTime::MaxValue()));
    // The target in doubles is only good to some tens of ticks near the ends of the range.
    const double slack = 256;
    if (target > hi + slack)
        Require(to == DateTime::MaxValue());
    else if (target < lo - slack)
        Require(to == DateTime::MinValue());
    else if (target > lo + slack && target < hi - slack && std::fabs(step) < 9e15)
        Require(std::fabs(static_cast<double>(Ticks(to) - Ticks(from)) - step) <= 1);
}

void CheckDifference(const DateTime& a, const DateTime& b) {
    TimeSpan ab = a - b, ba = b - a;
    Require(ab.ticks.count() == -ba.ticks.count());
    Require(ab.ticks.count() == Ticks(a) - Ticks(b));
    Require(std::isfinite(ab.TotalDays()) && std::fabs(ab.TotalDays()) <= 3652059.0 + 1e-6);
    Require((ab.ticks.count() > 0) == (a > b));
    // Moving by the difference in seconds lands on the other date, to within rounding.
    DateTime there = b.AddSeconds(ab.TotalSeconds());
    Require(std::llabs(Ticks(there) - Ticks(a)) <= 1000);
}

double ReadDouble(const uint8_t* p) {
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t nul = input.find('\0');
    std::string_view text = input.substr(0, nul);

    // A NUL anywhere is not a date.
    if (nul != std::string_view::npos) Require(!DateTime::Parse(input).has_value());

    DateTime at = DateTime::MinValue();
    if (std::optional<DateTime> parsed = DateTime::Parse(text)) {
        CheckText(*parsed);
        // Parsed dates are whole seconds and format back to an equivalent text.
        Require(Ticks(*parsed) % 1000000 == 0);
        Require(DateTime::Parse(parsed->ToString()) == parsed);
        at = *parsed;
    }
    if (nul == std::string_view::npos) return 0;

    DateTime other = at;
    const uint8_t* p = data + nul + 1;
    const uint8_t* end = data + size;
    for (; end - p >= 9; p += 9) {
        uint8_t op = p[0];
        double x = ReadDouble(p + 1);
        DateTime before = at;
        switch (op % 8) {
            case 0:
                at = at.AddDays(x);
                CheckAdd(before, at, x, 86400e6);
                break;
            case 1:
                at = at.AddSeconds(x);
                CheckAdd(before, at, x, 1e6);
                break;
            case 2:
                at = at.AddMinutes(x);
                CheckAdd(before, at, x, 60e6);
                break;
            case 3:
                CheckDifference(at, other);
                break;
            case 4:
                other = at;
                break;
            case 5: {
                // Any 64-bit instant is clamped into the range.
                int64_t ticks;
                std::memcpy(&ticks, p + 1, sizeof ticks);
                at = FromTicks(ticks);
                CheckText(at);
                break;
            }
            case 6: {
                // Parts as the game passes them: each a byte, some out of range.
                const uint8_t* b = p + 1;
                int year = b[0] | (b[1] << 8);
                std::optional<DateTime> made =
                    DateTime::FromParts(year - 100, b[2] - 2, b[3] - 2, b[4] - 2, b[5] - 2,
                                        b[6] - 2, static_cast<int>(b[7]) * 4000 - 8000);
                if (made) {
                    CheckText(*made);
                    Require(made->Year() == year - 100 && made->Month() == b[2] - 2 &&
                            made->Day() == b[3] - 2 && made->Hour() == b[4] - 2 &&
                            made->Minute() == b[5] - 2 && made->Second() == b[6] - 2);
                    at = *made;
                }
                break;
            }
            default:
                at = at.Date();
                CheckText(at);
                break;
        }
    }
    return 0;
}
