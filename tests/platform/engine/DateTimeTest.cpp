/*
 * Pins down DateTime, TimeSpan and the clock functions around them. Calendar parts, text and raw
 * time points are turned into DateTime values, which are then formatted, parsed, shifted,
 * subtracted and compared against values built independently. Two rules run through the tests:
 * values stay between 01/01/0001 and the last microsecond of 12/31/9999, and dropped fractions
 * round towards the past, also before 1970. The clock tests install a FakeClock as the
 * process-wide clock and must uninstall it before others run. The last tests cover text stamps for
 * instants and system times too large for 64-bit nanoseconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/DateTime.h"

namespace tw {
namespace {

using namespace std::chrono;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds expected values from parts. Impossible parts record a failure and yield the minimum, so
// the calling test carries on without reading an empty optional.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0) {
    auto dt = DateTime::FromParts(y, mo, d, h, mi, s, us);
    EXPECT_TRUE(dt.has_value()) << y << "-" << mo << "-" << d << " " << h << ":" << mi << ":" << s;
    return dt.value_or(DateTime{});
}

// Floor goes towards the past, unlike a duration cast, which goes towards zero. Half a second
// before 1970 becomes one second before it, matching the second that the text shows.
DateTime TruncatedToSeconds(DateTime t) {
    return DateTime(floor<seconds>(t.timePoint()));
}

TEST(DateTimeTest, DefaultIsTheMinimum) {
    // A default value is the same as the minimum, so the two cannot be told apart by comparing.
    DateTime never;
    EXPECT_EQ(never, DateTime::MinValue());
    EXPECT_EQ(never.ToString(), "01/01/0001 00:00:00");
    EXPECT_LT(never, DateTime::MaxValue());
    EXPECT_EQ(DateTime::MaxValue(), At(9999, 12, 31, 23, 59, 59, 999999));
}

TEST(DateTimeTest, ConstructionClampsToTheRange) {
    // The first two inputs lie one day outside the range on either side. The last two are the
    // extremes of the underlying count, where a clamp that did arithmetic before comparing could
    // overflow.
    EXPECT_EQ(DateTime(DateTime::TimePoint{local_days{year{0} / December / 31}}),
              DateTime::MinValue());
    EXPECT_EQ(DateTime(DateTime::TimePoint{local_days{year{10000} / January / 1}}),
              DateTime::MaxValue());
    EXPECT_EQ(DateTime(DateTime::TimePoint::min()), DateTime::MinValue());
    EXPECT_EQ(DateTime(DateTime::TimePoint::max()), DateTime::MaxValue());
}

struct FormatCase {
    int y, mo, d, h, mi, s, us;
    const char* full;
    const char* date;
};

TEST(DateTimeTest, FormatsFieldsWithFixedWidths) {
    // The text stops at whole seconds and cuts the rest: 59 seconds and 999999 microseconds still
    // reads :59. Short years are padded to four digits, as in 0987. The 1969 row has a negative
    // count since 1970, where rounding towards zero would show the next day.
    const FormatCase cases[] = {
        {1, 1, 1, 0, 0, 0, 0, "01/01/0001 00:00:00", "01/01/0001"},
        {9999, 12, 31, 23, 59, 59, 999999, "12/31/9999 23:59:59", "12/31/9999"},
        {2026, 3, 4, 5, 6, 7, 0, "03/04/2026 05:06:07", "03/04/2026"},
        {987, 10, 9, 13, 0, 9, 500000, "10/09/0987 13:00:09", "10/09/0987"},
        {42, 2, 28, 9, 59, 0, 1, "02/28/0042 09:59:00", "02/28/0042"},
        {2024, 2, 29, 12, 30, 45, 0, "02/29/2024 12:30:45", "02/29/2024"},
        {1969, 12, 31, 23, 59, 59, 999999, "12/31/1969 23:59:59", "12/31/1969"},
        {1970, 1, 1, 0, 0, 0, 0, "01/01/1970 00:00:00", "01/01/1970"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full);
        DateTime t = At(c.y, c.mo, c.d, c.h, c.mi, c.s, c.us);
        EXPECT_EQ(t.ToString(), c.full);
        EXPECT_EQ(t.ToShortDateString(), c.date);
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.mo);
        EXPECT_EQ(t.Day(), c.d);
        EXPECT_EQ(t.Hour(), c.h);
        EXPECT_EQ(t.Minute(), c.mi);
        EXPECT_EQ(t.Second(), c.s);
    }
}

TEST(DateTimeTest, FromPartsRefusesWhatIsNotARealMoment) {
    struct Parts {
        int y, mo, d, h, mi, s, us;
    };
    // Each row has one thing wrong, so a row that gets through points at the missing check. 1900
    // is no leap year because it divides by 100 but not by 400, whereas 2000 below is one. Hour 24
    // and second 60 are refused, not carried over into the next unit.
    const Parts bad[] = {
        {0, 1, 1, 0, 0, 0, 0},          {10000, 1, 1, 0, 0, 0, 0},  {-5, 1, 1, 0, 0, 0, 0},
        {2026, 0, 1, 0, 0, 0, 0},       {2026, 13, 1, 0, 0, 0, 0},  {2026, 1, 0, 0, 0, 0, 0},
        {2026, 1, 32, 0, 0, 0, 0},      {2026, 4, 31, 0, 0, 0, 0},  {2023, 2, 29, 0, 0, 0, 0},
        {1900, 2, 29, 0, 0, 0, 0},      {2025, 2, 30, 0, 0, 0, 0},  {2026, 1, 1, 24, 0, 0, 0},
        {2026, 1, 1, -1, 0, 0, 0},      {2026, 1, 1, 0, 60, 0, 0},  {2026, 1, 1, 0, -1, 0, 0},
        {2026, 1, 1, 0, 0, 60, 0},      {2026, 1, 1, 0, 0, -1, 0},  {2026, 1, 1, 0, 0, 0, -1},
        {2026, 1, 1, 0, 0, 0, 1000000}, {2026, -11, 1, 0, 0, 0, 0}, {2026, 1, -30, 0, 0, 0, 0},
    };
    for (const auto& p : bad) {
        EXPECT_FALSE(DateTime::FromParts(p.y, p.mo, p.d, p.h, p.mi, p.s, p.us).has_value())
            << p.y << "-" << p.mo << "-" << p.d << " " << p.h << ":" << p.mi << ":" << p.s << "."
            << p.us;
    }
    EXPECT_TRUE(DateTime::FromParts(2000, 2, 29).has_value());
    EXPECT_TRUE(DateTime::FromParts(2024, 2, 29).has_value());
}

struct ParseCase {
    std::string_view text;
    int y, mo, d, h, mi, s;
};

TEST(DateTimeTest, ParsesTheStoredFormsLeniently) {
    // Month, day and time fields may have one or two digits, but the year has four. The time may
    // be missing, or may leave out its seconds; what is left out counts as zero. White space is
    // accepted around the text and between date and time.
    const ParseCase cases[] = {
        {"12/24/2026 01:30:00", 2026, 12, 24, 1, 30, 0},
        {"12/24/2026", 2026, 12, 24, 0, 0, 0},
        {"1/2/2026", 2026, 1, 2, 0, 0, 0},
        {"1/2/2026 3:04:05", 2026, 1, 2, 3, 4, 5},
        {"1/2/2026 3:4:5", 2026, 1, 2, 3, 4, 5},
        {"01/02/2026 23:59", 2026, 1, 2, 23, 59, 0},
        {"  1/2/2026   23:59:59\t\r\n", 2026, 1, 2, 23, 59, 59},
        {"\t02/29/2024 ", 2024, 2, 29, 0, 0, 0},
        {"01/01/0001 00:00:00", 1, 1, 1, 0, 0, 0},
        {"12/31/9999 23:59:59", 9999, 12, 31, 23, 59, 59},
        {"02/29/2000 12:00", 2000, 2, 29, 12, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = DateTime::Parse(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, At(c.y, c.mo, c.d, c.h, c.mi, c.s));
    }
}

TEST(DateTimeTest, ParseRefusesAnythingElse) {
    // The rows cover wrong digit counts, signs, inner spaces, trailing text and impossible dates.
    // The last two pass their length explicitly to keep the NUL character inside the view. Without
    // it the first of them would end at the NUL and read as the valid 1/2/2026.
    const std::string_view bad[] = {
        "",
        "   ",
        "garbage",
        "12/24/2026x",
        "x12/24/2026",
        "12/24/2026 01:30:00 PM",
        "12/24/2026 01:30:00.5",
        "12/24/2026 01:30:00Z",
        "12/24/2026 1:2:3:4",
        "12/24/26",
        "12/24/026",
        "12/24/02026",
        "123/1/2026",
        "1/123/2026",
        "12/24",
        "12/24/",
        "/24/2026",
        "12//2026",
        "12/24/2026 1",
        "12/24/2026 1:",
        "12/24/2026 :30",
        "12/24/2026 1:30:",
        "12/24/2026 001:30",
        "12/24/2026 1:030",
        "12/24/202601:30",
        "12/24/2026T01:30",
        "12/24/2026 24:00",
        "12/24/2026 23:60",
        "12/24/2026 23:59:60",
        "13/01/2026",
        "00/10/2026",
        "12/00/2026",
        "12/32/2026",
        "04/31/2026",
        "02/30/2025",
        "02/29/2023",
        "02/29/1900",
        "01/01/0000",
        "+1/2/2026",
        "-1/2/2026",
        "1/+2/2026",
        "1/2/-2026",
        "1/2/2026 -1:00",
        "1/2/2026 +1:00",
        "1-2-2026",
        "2026-01-02",
        "1 /2/2026",
        "1/ 2/2026",
        "1/2/2026 1 :00",
        "1/2/2026 1: 00",
        "Jan/2/2026",
        "1/2/2026 noon",
        std::string_view("1/2/2026\0", 9),
        std::string_view("1/2\0/2026", 9),
    };
    for (auto text : bad) {
        EXPECT_FALSE(DateTime::Parse(text).has_value()) << "'" << text << "'";
    }
}

TEST(DateTimeTest, TextRoundTripsAcrossTheRange) {
    // The ends of the range as raw counts, so that the random samples can be drawn as plain
    // integers.
    const int64_t lo = DateTime::MinValue().timePoint().time_since_epoch().count();
    const int64_t hi = DateTime::MaxValue().timePoint().time_since_epoch().count();
    // A fixed seed gives the same samples on every run with the same standard library, so a
    // failure can be repeated.
    std::mt19937_64 rng(20261224);
    std::uniform_int_distribution<int64_t> anywhere(lo, hi);
    // Three days in microseconds. Uniform draws over the whole range would hardly ever land this
    // close to either end, so the edges get samples of their own.
    std::uniform_int_distribution<int64_t> nearEdge(0, int64_t{3} * 86400 * 1000000);

    std::vector<DateTime> samples = {DateTime::MinValue(), DateTime::MaxValue(),
                                     At(2024, 2, 29, 23, 59, 59, 999999)};
    // The offsets point inwards from both ends, so no sample is clamped. Three samples a round
    // make 6000, besides the three fixed ones.
    for (int i = 0; i < 2000; ++i) {
        samples.emplace_back(DateTime::TimePoint{DateTime::Duration{anywhere(rng)}});
        samples.emplace_back(DateTime::TimePoint{DateTime::Duration{lo + nearEdge(rng)}});
        samples.emplace_back(DateTime::TimePoint{DateTime::Duration{hi - nearEdge(rng)}});
    }
    for (DateTime t : samples) {
        std::string text = t.ToString();
        auto back = DateTime::Parse(text);
        ASSERT_TRUE(back.has_value()) << text;
        // The text carries no fraction, so the original is cut to its second before comparing. The
        // maximum comes back as 23:59:59 exactly, without its 999999 microseconds.
        EXPECT_EQ(*back, TruncatedToSeconds(t)) << text;
        auto date = DateTime::Parse(t.ToShortDateString());
        ASSERT_TRUE(date.has_value()) << text;
        // Text without a time parses as midnight, which is what Date() must give for the same
        // moment.
        EXPECT_EQ(*date, t.Date()) << text;
    }
}

TEST(DateTimeTest, DifferencesCarryFractions) {
    struct Case {
        DateTime later, earlier;
        double seconds, minutes, days;
    };
    // The first row spans 36 hours: 129600 seconds, 2160 minutes or 1.5 days, and swapping the
    // operands only changes the sign. From February 28 to March 1 is two days in 2024 and one in
    // 2023, because of the leap day.
    const Case cases[] = {
        {At(2026, 1, 2, 12), At(2026, 1, 1), 129600, 2160, 1.5},
        {At(2026, 1, 1), At(2026, 1, 2, 12), -129600, -2160, -1.5},
        {At(2026, 1, 1, 0, 1, 30), At(2026, 1, 1), 90, 1.5, 90.0 / 86400},
        {At(2026, 1, 1, 0, 0, 0, 1), At(2026, 1, 1), 1e-6, 1e-6 / 60, 1e-6 / 86400},
        {At(2024, 3, 1), At(2024, 2, 28), 2 * 86400, 2 * 1440, 2},
        {At(2023, 3, 1), At(2023, 2, 28), 86400, 1440, 1},
        {At(2027, 1, 1), At(2026, 12, 31, 18), 21600, 360, 0.25},
        {At(5, 5, 5), At(5, 5, 5), 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.later.ToString() + " - " + c.earlier.ToString());
        TimeSpan span = c.later - c.earlier;
        EXPECT_DOUBLE_EQ(span.TotalSeconds(), c.seconds);
        EXPECT_DOUBLE_EQ(span.TotalMinutes(), c.minutes);
        EXPECT_DOUBLE_EQ(span.TotalDays(), c.days);
    }
    // 9999 years hold 9999 * 365 + 2424 leap days = 3652059 days. The span is one microsecond
    // short of that, far inside the tolerance.
    EXPECT_NEAR((DateTime::MaxValue() - DateTime::MinValue()).TotalDays(), 3652059, 1e-6);
}

TEST(DateTimeTest, AddingMovesAndStaysInRange) {
    const DateTime mid = At(2026, 6, 15, 12, 0, 0);
    const DateTime min = DateTime::MinValue();
    const DateTime max = DateTime::MaxValue();
    // Converting this many days to smaller units overflows a double to infinity, so the limit has
    // to be applied before the result becomes an integer.
    const double huge = std::numeric_limits<double>::max();
    struct Case {
        const char* what;
        DateTime actual, expected;
    };
    // The amount is rounded to the nearest microsecond: 2.9 becomes 3, where cutting would give 2.
    // NaN leaves the value as it was, and infinities stop at the ends. 9.3e12 seconds are 9.3e18
    // microseconds, just over the 9.22e18 that 64 bits hold. Adding 3652059 days to the minimum
    // overshoots the maximum by one microsecond and is clamped; one day fewer lands on 12/31/9999.
    const Case cases[] = {
        {"minutes forward", mid.AddMinutes(90), At(2026, 6, 15, 13, 30)},
        {"minutes back over midnight", mid.AddMinutes(-12.5 * 60), At(2026, 6, 14, 23, 30)},
        {"fraction of a second", mid.AddSeconds(0.25), At(2026, 6, 15, 12, 0, 0, 250000)},
        {"seconds back", mid.AddSeconds(-1.5), At(2026, 6, 15, 11, 59, 58, 500000)},
        {"rounds to the microsecond", mid.AddSeconds(2.9e-6), At(2026, 6, 15, 12, 0, 0, 3)},
        {"rounds back", mid.AddSeconds(-2.9e-6), At(2026, 6, 15, 11, 59, 59, 999997)},
        {"days forward", mid.AddDays(1.5), At(2026, 6, 17)},
        {"days over a leap day", At(2024, 2, 28).AddDays(2), At(2024, 3, 1)},
        {"zero", mid.AddDays(0), mid},
        {"NaN minutes", mid.AddMinutes(kNaN), mid},
        {"NaN seconds", max.AddSeconds(kNaN), max},
        {"NaN days", min.AddDays(kNaN), min},
        {"past the end", max.AddSeconds(1), max},
        {"microsecond past the end", max.AddSeconds(1e-6), max},
        {"before the start", min.AddSeconds(-1), min},
        {"infinite forward", mid.AddMinutes(kInf), max},
        {"infinite back", mid.AddDays(-kInf), min},
        {"infinite back from the start", min.AddMinutes(-kInf), min},
        {"huge forward", min.AddDays(huge), max},
        {"huge back", max.AddSeconds(-huge), min},
        {"int64-sized forward", mid.AddSeconds(9.3e12), max},
        {"int64-sized back", mid.AddSeconds(-9.3e12), min},
        {"whole range forward", min.AddDays(3652059), max},
        {"whole range back", max.AddDays(-3652059), min},
        {"just inside from the start", min.AddDays(3652058), At(9999, 12, 31)},
        {"just inside from the end", max.AddDays(-3652058), At(1, 1, 1, 23, 59, 59, 999999)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what << ": " << c.actual.ToString();
    }
}

TEST(DateTimeTest, DateIsMidnightOfTheSameDay) {
    EXPECT_EQ(At(2026, 12, 24, 23, 59, 59, 999999).Date(), At(2026, 12, 24));
    EXPECT_EQ(At(2026, 12, 24).Date(), At(2026, 12, 24));
    // The count since 1970 is negative here, one microsecond short of a full day. Rounding it
    // towards zero would give January 1, 1970.
    EXPECT_EQ(At(1969, 12, 31, 0, 0, 0, 1).Date(), At(1969, 12, 31));
    EXPECT_EQ(DateTime::MinValue().Date(), DateTime::MinValue());
    EXPECT_EQ(DateTime::MaxValue().Date(), At(9999, 12, 31));
}

TEST(DateTimeTest, ComparesByInstantToTheMicrosecond) {
    DateTime a = At(2026, 5, 1, 10, 0, 0, 0);
    DateTime b = At(2026, 5, 1, 10, 0, 0, 1);
    EXPECT_LT(a, b);
    EXPECT_GT(b, a);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, At(2026, 5, 1, 10));
    // Guards against comparing by text, where "12/31/0999" would sort after "01/01/1000".
    EXPECT_LT(At(999, 12, 31, 23, 59, 59), At(1000, 1, 1));
    EXPECT_LE(DateTime::MinValue(), a);
    EXPECT_GE(DateTime::MaxValue(), b);
}

// Base for tests that replace the process-wide clock. The teardown also runs after a failed
// assertion, so a later test cannot read through a pointer to a FakeClock that is gone.
class DateTimeClockTest : public ::testing::Test {
protected:
    void TearDown() override { Clock::Install(nullptr); }

    static Clock::UtcTime Utc(int y, int mo, int d, int h, int mi) {
        // Adds up days, hours and minutes as durations since 1970, without any time zone, so the
        // result does not depend on the machine's settings.
        return Clock::UtcTime{sys_days{year{y} / mo / d}.time_since_epoch() + hours{h} +
                              minutes{mi}};
    }
};

TEST_F(DateTimeClockTest, ReadsTheInstalledClock) {
    struct Case {
        int offsetMinutes;
        const char* now;
        const char* today;
    };
    // Every row starts at 23:30 UTC on December 23. With 120 minutes added the local time is 01:30
    // on the 24th, so Today moves to the 24th while UtcNow stays. With 30 minutes it is exactly
    // midnight, which already belongs to the new day. With -600 it is 13:30 on the same day.
    const Case cases[] = {
        {120, "12/24/2026 01:30:00", "12/24/2026 00:00:00"},
        {0, "12/23/2026 23:30:00", "12/23/2026 00:00:00"},
        {30, "12/24/2026 00:00:00", "12/24/2026 00:00:00"},
        {-600, "12/23/2026 13:30:00", "12/23/2026 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetMinutes);
        FakeClock clock(Utc(2026, 12, 23, 23, 30), minutes{c.offsetMinutes});
        // Declared after the clock and therefore destroyed first, so the clock is still alive when
        // the scope ends.
        Clock::Scope installed(&clock);
        EXPECT_EQ(DateTime::UtcNow().ToString(), "12/23/2026 23:30:00");
        EXPECT_EQ(DateTime::Now().ToString(), c.now);
        EXPECT_EQ(DateTime::Today().ToString(), c.today);
    }
}

TEST_F(DateTimeClockTest, FollowsTheClockAsItMoves) {
    // One minute before the new year at offset 0, so the 90 second step changes day, month and
    // year at once and lands on 00:00:30.
    auto clock = std::make_shared<FakeClock>(Utc(2026, 12, 31, 23, 59), minutes{0});
    Clock::Install(clock.get());
    DateTime before = DateTime::Now();
    clock->Advance(seconds{90});
    EXPECT_EQ(DateTime::Now(), At(2027, 1, 1, 0, 0, 30));
    EXPECT_EQ(DateTime::Today(), At(2027, 1, 1));
    EXPECT_DOUBLE_EQ((DateTime::Now() - before).TotalMinutes(), 1.5);
}

// Seconds since 1970 as the C library reads `text` back in `format`, UTC.
long long ReadBack(const std::string& text, const char* format, std::string* rest) {
    // strptime fills in just the fields its format names, so the others must start at zero.
    std::tm fields{};
    // strptime returns where it stopped reading. That remainder goes to the caller, which checks
    // it for the fraction and the Z that the format does not cover. Text that does not match gives
    // null, is recorded as a failure and leaves the remainder unchanged.
    const char* end = ::strptime(text.c_str(), format, &fields);
    if (!end) {
        ADD_FAILURE() << "cannot read back " << text;
        return 0;
    }
    *rest = end;
    // timegm takes the fields as UTC; mktime would shift them by the machine's time zone.
    return static_cast<long long>(::timegm(&fields));
}

TEST(InstantTextTest, StampsAndIsoTimesReadBackAsTheirInstant) {
    struct Case {
        Clock::UtcTime at;
        const char* stamp;
        const char* iso;
    };
    // The time of day may be left out and is then midnight.
    auto utc = [](sys_days day, microseconds timeOfDay = {}) {
        return Clock::UtcTime{day} + timeOfDay;
    };
    const Case cases[] = {
        {utc(1970y / January / 1), "19700101-000000", "1970-01-01T00:00:00.000Z"},
        {utc(2026y / December / 23, 3h + 45min + 123456us), "20261223-034500",
         "2026-12-23T03:45:00.123Z"},
        // Fractions are cut, never rounded up into the next second or millisecond.
        {utc(2026y / December / 31, 23h + 59min + 59s + 999999us), "20261231-235959",
         "2026-12-31T23:59:59.999Z"},
        {utc(2024y / February / 29, 12h + 1ms), "20240229-120000", "2024-02-29T12:00:00.001Z"},
        // Before 1970 the fraction still counts forward from the earlier second.
        {utc(1970y / January / 1) - 1us, "19691231-235959", "1969-12-31T23:59:59.999Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iso);
        const std::string stamp = FileNameStamp(c.at);
        const std::string iso = IsoUtcMillis(c.at);
        EXPECT_EQ(stamp, c.stamp);
        EXPECT_EQ(iso, c.iso);

        // The C library reads the text back to whole seconds, so the expected value is floored.
        // One microsecond before 1970 becomes -1, not 0.
        const long long second = floor<seconds>(c.at).time_since_epoch().count();
        std::string rest;
        EXPECT_EQ(ReadBack(stamp, "%Y%m%d-%H%M%S", &rest), second);
        EXPECT_EQ(rest, "");
        EXPECT_EQ(ReadBack(iso, "%Y-%m-%dT%H:%M:%S", &rest), second);
        // Both floors go towards the past, so the difference lies between 0 and 999. For one
        // microsecond before 1970 it is -1 ms minus -1000 ms, which is 999.
        const auto millis = floor<milliseconds>(c.at) - floor<seconds>(c.at);
        // Adding 1000 and dropping the first digit pads to three places: 1 becomes 1001 and then
        // "001".
        EXPECT_EQ(rest, "." + std::to_string(1000 + millis.count()).substr(1) + "Z");
    }
}

// 10413792000 seconds would be about 1.04e19 nanoseconds, over the 9.22e18 limit of a signed
// 64-bit count, so a conversion through nanoseconds would wrap to a wrong date. The second input,
// 400000000000 seconds, is more than 12000 years after 1970 and so far past year 9999.
TEST(SystemClockTest, TimesPastTheStandardClocksRangeDoNotWrap) {
    // 2300-01-01 00:00:00 UTC: beyond what nanoseconds since 1970 hold in 64 bits.
    DateTime far = DateTime::FromUtc(SystemClock::FromSeconds(10413792000LL, 500000000));
    EXPECT_EQ(far.ToString(), "01/01/2300 00:00:00");
    // Past the calendar's end it holds at the last representable day.
    EXPECT_EQ(DateTime::FromUtc(SystemClock::FromSeconds(400000000000LL, 0)).Year(), 9999);
}

}  // namespace
}  // namespace tw
