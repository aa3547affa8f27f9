/*
 * Turns the header's reference time and exact sample offsets into rounded UTC times. Offsets are
 * 256-bit two's complement fixed-point numbers built by exact_product and summed by operator+.
 * scaled_time splits reference plus offset into seconds, whole decimal units and a binary rest.
 * advance steps that rest, and rounded rounds it once, half to even, then checks the range.
 */
#include "sac/times.hpp"

#include <bit>
#include <chrono>
#include <cmath>

namespace sactab {

namespace {

constexpr int fractionBits = 192;
// Half of a limb: rest[2] compared with it tells whether the rest of a unit is below, at or above
// one half.
constexpr std::uint64_t highBit = std::uint64_t{1} << 63;

// The first and last second of the years 0 to 9999.
constexpr std::int64_t earliestSecond = -62'167'219'200;
constexpr std::int64_t latestSecond = 253'402'300'799;

bool is_leap_year(std::int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Inverts each limb and adds one; the carry moves up only past limbs that became zero, so negating
// zero gives zero again.
ExactOffset negated(ExactOffset value)
{
    std::uint64_t carry = 1;
    for (std::uint64_t& limb : value.limbs) {
        limb = ~limb + carry;
        carry = carry != 0 && limb == 0 ? 1 : 0;
    }
    return value;
}

// limb * factor + carry, for factor and carry below 2^32: the low 64 bits,
// and the high ones in `carry`. In 32-bit halves, so 32-bit hosts need no
// 128-bit type.
std::uint64_t multiply_add(std::uint64_t limb, std::uint64_t factor, std::uint64_t& carry)
{
    // (2^32-1)^2 plus a carry under 2^32 stays below 2^64, and the carry passed on stays below
    // 2^32.
    const std::uint64_t low = (limb & 0xFFFF'FFFF) * factor + carry;
    const std::uint64_t high = (limb >> 32) * factor + (low >> 32);
    carry = high >> 32;
    return (high << 32) | (low & 0xFFFF'FFFF);
}

} // namespace

std::optional<ReferenceTime> reference_time(const RecordingFacts& facts)
{
    const bool inRange = facts.NZYEAR >= 1 && facts.NZYEAR <= 9999 && facts.NZJDAY >= 1 &&
                         facts.NZJDAY <= (is_leap_year(facts.NZYEAR) ? 366 : 365) && facts.NZHOUR >= 0 && facts.NZHOUR <= 23 &&
                         facts.NZMIN >= 0 && facts.NZMIN <= 59 && facts.NZSEC >= 0 && facts.NZSEC <= 59 && facts.NZMSEC >= 0 &&
                         facts.NZMSEC <= 999;
    if (!inRange) return std::nullopt;
    using namespace std::chrono;
    const sys_days day = sys_days{year{facts.NZYEAR} / January / 1} + days{facts.NZJDAY - 1};
    const auto time = day + hours{facts.NZHOUR} + minutes{facts.NZMIN} + seconds{facts.NZSEC};
    return ReferenceTime{time.time_since_epoch().count(), facts.NZMSEC};
}

ExactOffset exact_product(std::int64_t count, float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t exponentField = (bits >> 23) & 0xFF;
    const std::uint64_t mantissa = (bits & 0x7F'FFFF) | (exponentField != 0 ? 0x80'0000 : 0);
    // value = mantissa * 2^(exponent - 150), or, subnormal, mantissa * 2^-149.
    const int lowestBit = fractionBits + (exponentField != 0 ? static_cast<int>(exponentField) - 150 : -149);
    // |count| below 2^32 times a mantissa below 2^24 stays below 2^56; negating in unsigned avoids
    // overflow for the most negative count.
    const std::uint64_t magnitude = (count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count)) * mantissa;
    ExactOffset offset{};
    const auto limb = static_cast<std::size_t>(lowestBit / 64);
    const int shift = lowestBit % 64;
    // For count 3 and 0.5f: mantissa 2^23, exponent field 126, lowestBit 168, so limb 2 and shift
    // 40. The magnitude 3*2^23 gives limbs[2] = 2^63 and limbs[3] = 1, which is 1.5 s.
    offset.limbs[limb] = magnitude << shift;
    if (shift != 0 && limb + 1 < 4) offset.limbs[limb + 1] = magnitude >> (64 - shift);
    const bool negative = (count < 0) != ((bits >> 31) != 0);
    return negative ? negated(offset) : offset;
}

ExactOffset operator+(const ExactOffset& a, const ExactOffset& b)
{
    ExactOffset sum{};
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint64_t partial = a.limbs[i] + carry;
        sum.limbs[i] = partial + b.limbs[i];
        carry = std::uint64_t{partial < carry} + std::uint64_t{sum.limbs[i] < partial};
    }
    return sum;
}

bool offset_fits(double count, float value)
{
    // 1e12 s lies below 2^40 s (about 1.1e12), the bound exact_product needs, with room for the
    // rounding of the double product; a NaN count fails both comparisons.
    return std::isfinite(value) && std::fabs(count) < 4'294'967'296.0 && std::fabs(count * static_cast<double>(value)) < 1e12;
}

std::uint64_t units_per_second(int digits)
{
    std::uint64_t scale = 1;
    for (int i = 0; i < digits; ++i) scale *= 10;
    return scale;
}

ScaledTime scaled_time(const ReferenceTime& reference, const ExactOffset& offset, int digits)
{
    const std::uint64_t scale = units_per_second(digits);
    // The fraction (limbs 0 to 2, below the point) times 10^digits: whole
    // units on top, the rest below.
    ScaledTime time{static_cast<std::int64_t>(offset.limbs[3]) + reference.seconds, 0, {}};
    for (std::size_t i = 0; i < 3; ++i) time.rest[i] = multiply_add(offset.limbs[i], scale, time.units);
    // From 3 digits up, scale/1000 is whole. units were below scale and the milliseconds add less
    // than one more scale, so one carry at most.
    time.units += static_cast<std::uint64_t>(reference.milliseconds) * (scale / 1000);
    if (time.units >= scale) {
        time.units -= scale;
        ++time.seconds;
    }
    return time;
}

std::optional<UtcTime> rounded(const ScaledTime& time, std::uint64_t scale)
{
    // At 3 digits, 499 units with a rest of exactly one half (rest[2] = 2^63, lower limbs zero)
    // round to 500, while 998 with the same rest stays 998.
    const bool restBelow = (time.rest[1] | time.rest[0]) == 0;
    const bool aboveHalf = time.rest[2] > highBit || (time.rest[2] == highBit && !restBelow);
    const bool half = time.rest[2] == highBit && restBelow;
    std::uint64_t units = time.units;
    std::int64_t seconds = time.seconds;
    if (aboveHalf || (half && (units & 1) != 0)) ++units;
    if (units == scale) {
        units = 0;
        ++seconds;
    }
    if (seconds < earliestSecond || seconds > latestSecond) return std::nullopt;
    return UtcTime{seconds, static_cast<std::uint32_t>(units)};
}

std::optional<UtcTime> absolute_time(const ReferenceTime& reference, const ExactOffset& offset, int digits)
{
    return rounded(scaled_time(reference, offset, digits), units_per_second(digits));
}

FileType file_type(const RecordingFacts& facts)
{
    switch (facts.IFTYPE) {
    case 2: return FileType::real_imaginary;
    case 3: return FileType::amplitude_phase;
    case 4: return FileType::xy;
    // Type 1, undefined and any other code all give a time series.
    default: return FileType::time_series;
    }
}

} // namespace sactab
