// Absolute times as text: ISO 8601, "YYYY-MM-DDThh:mm:ss.fff...", in UTC.
#pragma once

#include <cstddef>

#include "sac/times.hpp"

namespace sactab {

// The longest text: 19 characters to the second, a point, nine decimals, "Z".
constexpr std::size_t maxUtcChars = 19 + 1 + 9 + 1;

// `time` with `digits` (3 to 9) decimals of the second, and "Z" where
// `zulu`. The time must lie in the years 0 to 9999, as absolute_time
// gives them.
char* format_utc(char* out, const UtcTime& time, int digits, bool zulu);

} // namespace sactab
