/*
 * Writes a UtcTime as ISO 8601 text: the date and clock up to the decimal point come from a
 * one-second cache, then the fraction's digits are written in place after it.
 */
#include "ascii/utc_format.hpp"

#include <chrono>
#include <cstdint>
#include <cstring>

namespace sactab {

namespace {

constexpr std::int64_t secondsPerDay = 86'400;

char* two_digits(char* out, unsigned value)
{
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

// "YYYY-MM-DDThh:mm:ss." of a second, made once for each new second: at
// 100 samples a second, a hundred lines share it.
const char* second_text(std::int64_t seconds)
{
    // INT64_MIN marks an empty cache, as no second in the years 0 to 9999 has that value.
    static std::int64_t cachedSecond = INT64_MIN;
    static char text[20];
    if (seconds != cachedSecond) {
        using namespace std::chrono;
        // Floor division, so times before 1970 land on the day before: seconds -1 gives day -1 and
        // ofDay 86399, 23:59:59.
        const std::int64_t day = seconds >= 0 ? seconds / secondsPerDay : -((-seconds - 1) / secondsPerDay) - 1;
        const auto ofDay = static_cast<unsigned>(seconds - day * secondsPerDay);
        const year_month_day date{sys_days{days{day}}};
        const auto year = static_cast<unsigned>(static_cast<int>(date.year()));
        char* out = two_digits(two_digits(text, year / 100), year % 100);
        *out++ = '-';
        out = two_digits(out, static_cast<unsigned>(date.month()));
        *out++ = '-';
        out = two_digits(out, static_cast<unsigned>(date.day()));
        *out++ = 'T';
        out = two_digits(out, ofDay / 3600);
        *out++ = ':';
        out = two_digits(out, ofDay / 60 % 60);
        *out++ = ':';
        out = two_digits(out, ofDay % 60);
        *out = '.';
        cachedSecond = seconds;
    }
    return text;
}

} // namespace

char* format_utc(char* out, const UtcTime& time, int digits, bool zulu)
{
    std::memcpy(out, second_text(time.seconds), 20);
    out += 20;
    // The decimals two at a time, from the last.
    std::uint32_t fraction = time.fraction;
    // Digits 9 and fraction 123456789 write 89, 67, 45, 23 into positions 7 to 8, 5 to 6, 3 to 4
    // and 1 to 2, leaving i at 1 and the last digit 1 for position 0.
    int i = digits;
    for (; i >= 2; i -= 2) {
        two_digits(out + i - 2, fraction % 100);
        fraction /= 100;
    }
    if (i == 1) out[0] = static_cast<char>('0' + fraction);
    out += digits;
    if (zulu) *out++ = 'Z';
    return out;
}

} // namespace sactab
