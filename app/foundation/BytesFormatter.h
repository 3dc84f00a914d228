#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace podium {

// Byte counts as short texts in units of powers of 1024, for cache sizes. Stateless; any thread.
class BytesFormatter {
public:
    static constexpr std::array<const char*, 9> SizeSuffixes { "bytes", "Kb", "Mb", "Gb", "Tb", "Pb", "Eb",
        "Zb", "Yb" };
    // The largest decimalPlaces accepted, the precision of the decimal arithmetic the text is made with.
    static constexpr int32_t MaxDecimalPlaces = 28;

    // "1.5 Kb", "999.0 bytes", "-2 Kb": the value in the largest unit that keeps it below 1000 after
    // rounding, with exactly decimalPlaces decimals, "." as the decimal and "," as the group separator.
    // decimalPlaces outside [0, MaxDecimalPlaces] throws std::out_of_range naming "decimalPlaces".
    static std::string SizeSuffix(int64_t value, int32_t decimalPlaces = 1);
};

} // namespace podium
