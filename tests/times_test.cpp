// Absolute times: reference + B + i * DELTA, exactly, rounded once, half to
// even. The expected texts come from exact fractions (Python's Fraction of
// the floats' values), not from this program's helpers.
#include <gtest/gtest.h>

#include <string>

#include "ascii/utc_format.hpp"
#include "sac/times.hpp"

using namespace sactab;

TEST(AbsoluteTimes, MatchExactFractionsRoundedHalfToEven)
{
    struct Row {
        std::int32_t year, day, hour, minute, second, millisecond;
        float begin, step;
        std::int64_t line;
        int digits;
        const char* expected; // nullptr: no time in the years 0 to 9999
    };
    const Row rows[] = {
        {2015, 365, 23, 59, 59, 999, 0.0015f, 0.01f, 0, 6, "2016-01-01T00:00:00.000500Z"},    // a year's end
        {2012, 60, 0, 0, 0, 0, 0, 0.01f, 0, 6, "2012-02-29T00:00:00.000000Z"},                // a leap day
        {2016, 366, 12, 0, 0, 0, 0, 0.01f, 0, 6, "2016-12-31T12:00:00.000000Z"},              // day 366
        {2000, 366, 23, 59, 59, 999, 0, 0.01f, 1, 6, "2001-01-01T00:00:00.009000Z"},          // a century's leap year
        {1900, 366, 0, 0, 0, 0, 0, 0.01f, 0, 6, nullptr},                                     // 1900 has no day 366
        {2000, 1, 0, 0, 0, 0, -0.25f, 0.01f, 0, 6, "1999-12-31T23:59:59.750000Z"},            // a negative B over midnight and a year
        {2000, 1, 0, 0, 0, 0, -1.5f, 0.02f, 3, 9, "1999-12-31T23:59:58.559999999Z"},
        {2001, 1, 0, 0, 0, 0, 0.0078125f, 0.01f, 0, 6, "2001-01-01T00:00:00.007812Z"},       // 7812.5 us: to even, down
        {2001, 1, 0, 0, 0, 0, 0, 0.0078125f, 3, 6, "2001-01-01T00:00:00.023438Z"},           // 23437.5 us: to even, up
        {2001, 1, 0, 0, 0, 0, 0, 0.0009765625f, 1, 9, "2001-01-01T00:00:00.000976562Z"},     // half a nanosecond
        {1970, 1, 0, 0, 0, 0, 1.7e9f, 0.01f, 12345, 6, "2023-11-14T22:15:23.449997Z"},        // epoch seconds in B
        {1970, 1, 0, 0, 0, 0, 1.7e9f, 0.01f, 12345, 9, "2023-11-14T22:15:23.449997241Z"},
        {1969, 365, 23, 59, 59, 999, 0.002f, 0.01f, 0, 6, "1970-01-01T00:00:00.001000Z"},     // before 1970
        {1, 1, 0, 0, 0, 0, -1, 0.01f, 0, 6, "0000-12-31T23:59:59.000000Z"},
        {9999, 365, 23, 59, 59, 999, 0, 0.0001f, 9, 6, "9999-12-31T23:59:59.999900Z"},
        {9999, 365, 23, 59, 59, 999, 0.002f, 0.01f, 0, 6, nullptr},                           // past the year 9999
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.year) + "-" + std::to_string(row.day) + " B " + std::to_string(row.begin) + " line " + std::to_string(row.line));
        RecordingFacts facts{};
        facts.NZYEAR = row.year, facts.NZJDAY = row.day, facts.NZHOUR = row.hour;
        facts.NZMIN = row.minute, facts.NZSEC = row.second, facts.NZMSEC = row.millisecond;
        const std::optional<ReferenceTime> reference = reference_time(facts);
        const ExactOffset begin = exact_product(1, row.begin);
        const std::optional<UtcTime> time = reference ? absolute_time(*reference, begin + exact_product(row.line, row.step), row.digits) : std::nullopt;
        ASSERT_EQ(time.has_value(), row.expected != nullptr);
        if (!time) continue;
        char text[maxUtcChars];
        EXPECT_EQ(std::string(text, format_utc(text, *time, row.digits, true)), row.expected);
        // The tables' way, the step added line by line in exact units, ends on the same time.
        ScaledTime stepped = scaled_time(*reference, begin, row.digits);
        for (std::int64_t line = 0; line < row.line; ++line) advance(stepped, scaled_time({}, exact_product(1, row.step), row.digits), units_per_second(row.digits));
        EXPECT_EQ(rounded(stepped, units_per_second(row.digits)), time);
    }
}
