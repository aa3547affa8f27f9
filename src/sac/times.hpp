// Absolute times of a recording: its reference time, and offsets from it
// (B + i * DELTA, or an x value) held exactly and rounded once.
//
// Every float is a whole multiple of 2^-149, and i * DELTA of a float DELTA
// too, so a fixed-point number with 192 bits after the point holds such
// offsets and their sums without any rounding; the one rounding is to the
// digits a table shows, half to even. Times are POSIX UTC: every day has
// 86,400 seconds, and no leap second is ever shown as :60.
#pragma once

#include <cstdint>
#include <optional>

#include "sac/sac_file.hpp"

namespace sactab {

// NZYEAR, NZJDAY, NZHOUR, NZMIN, NZSEC and NZMSEC as seconds since
// 1970-01-01 and milliseconds.
struct ReferenceTime {
    std::int64_t seconds;
    std::int32_t milliseconds;
};

// The reference time, when every part is defined and in range (a year from
// 1 to 9999, a day of that year, an hour, minute, second and millisecond).
std::optional<ReferenceTime> reference_time(const RecordingFacts& facts);

// An offset in seconds, exactly: a 256-bit two's complement number in units
// of 2^-192 s, least significant limb first; limb 3 holds whole seconds.
struct ExactOffset {
    std::uint64_t limbs[4];
};

// count * value, exactly; |count| below 2^32 and |count * value| below
// 2^40 s, which callers check first (see offset_fits).
ExactOffset exact_product(std::int64_t count, float value);

ExactOffset operator+(const ExactOffset& a, const ExactOffset& b);

// Whether count * value is finite and within what an ExactOffset holds for
// the years 0 to 9999.
bool offset_fits(double count, float value);

// A time as a table shows it: whole seconds since 1970 and the fraction of
// the second in units of 10^-digits.
struct UtcTime {
    std::int64_t seconds;
    std::uint32_t fraction;
    bool operator==(const UtcTime&) const = default;
};

// A time on its way to a table, exact and not yet rounded: whole seconds,
// whole units of 10^-digits (fewer than a second's) and the rest of a unit
// in parts of 2^-192.
struct ScaledTime {
    std::int64_t seconds;
    std::uint64_t units;
    std::uint64_t rest[3];
};

// reference + offset, exactly, in units of 10^-digits (3 to 9); with a
// zero reference, an offset alone (a step to add).
ScaledTime scaled_time(const ReferenceTime& reference, const ExactOffset& offset, int digits);

// time + step, exactly; `scale` is 10^digits.
inline void advance(ScaledTime& time, const ScaledTime& step, std::uint64_t scale)
{
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::uint64_t partial = time.rest[i] + carry;
        time.rest[i] = partial + step.rest[i];
        carry = std::uint64_t{partial < carry} + std::uint64_t{time.rest[i] < partial};
    }
    time.units += step.units + carry;
    time.seconds += step.seconds;
    if (time.units >= scale) {
        time.units -= scale;
        ++time.seconds;
    }
}

// The one rounding of every absolute time: to the nearest unit, half to
// even; none outside the years 0 to 9999.
std::optional<UtcTime> rounded(const ScaledTime& time, std::uint64_t scale);

// The one way every absolute time is found: reference + offset, rounded
// once, half to even, to `digits` (3 to 9) decimals of the second; none
// outside the years 0 to 9999.
std::optional<UtcTime> absolute_time(const ReferenceTime& reference, const ExactOffset& offset, int digits);

// 10^digits.
std::uint64_t units_per_second(int digits);

// IFTYPE: a time series (ITIME, or undefined, as many writers leave it), a
// spectrum (IRLIM: real and imaginary parts; IAMPH: amplitude and phase),
// or general x-y data (IXY).
enum class FileType { time_series, real_imaginary, amplitude_phase, xy };

FileType file_type(const RecordingFacts& facts);

} // namespace sactab
