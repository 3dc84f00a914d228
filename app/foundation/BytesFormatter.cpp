/*
 * Turns a signed byte count into a short text with a unit, using exact integer arithmetic for the
 * digits. The sign is split off first, then a logarithm estimates the unit and a trial rounding
 * may move it up by one. The shown number is scaled afresh from the original magnitude, not from
 * the trial result, so it is rounded only once.
 */
#include "foundation/BytesFormatter.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace podium {

namespace {

using Wide = unsigned __int128;

// The exact value magnitude / 2^shift as integer digits plus `places` decimals, rounded at the last
// decimal. Dividing by a power of two leaves a finite binary fraction, so every digit is exact.
struct Scaled {
    Wide integer;
    std::string decimals;
};

// The modes differ only on an exact tie: 2560 bytes with no decimals is 2.5 Kb, which gives 2 with
// HalfToEven and 3 with HalfAwayFromZero.
enum class Rounding { HalfToEven, HalfAwayFromZero };

Scaled ScaleDown(uint64_t magnitude, int shift, int places, Rounding rounding)
{
    const Wide value = magnitude;
    const Wide denominator = Wide(1) << shift;
    Scaled result { value >> shift, std::string(static_cast<size_t>(places), '0') };
    Wide fraction = value & (denominator - 1);
    for (int digit = 0; digit < places; ++digit) {
        // Long division: the remainder stays below 2^shift, so ten times it, shifted down, is a
        // single digit from 0 to 9.
        fraction *= 10;
        result.decimals[static_cast<size_t>(digit)]
            = static_cast<char>('0' + static_cast<int>(fraction >> shift));
        fraction &= denominator - 1;
    }
    const Wide twice = fraction * 2;
    bool roundUp = twice > denominator;
    if (twice == denominator) {
        const int lastDigit
            = places > 0 ? result.decimals.back() - '0' : static_cast<int>(result.integer % 10);
        roundUp = rounding == Rounding::HalfAwayFromZero || lastDigit % 2 == 1;
    }
    if (!roundUp)
        return result;
    // The carry runs left through the nines: 1000 bytes as Kb with one decimal starts as 0.9, the
    // 9 becomes 0 and the integer part rises, giving 1.0.
    for (int digit = places - 1; digit >= 0; --digit) {
        char& character = result.decimals[static_cast<size_t>(digit)];
        if (character != '9') {
            ++character;
            return result;
        }
        character = '0';
    }
    ++result.integer;
    return result;
}

std::string GroupThousands(Wide integer)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(integer % 10)));
        integer /= 10;
    } while (integer != 0);
    for (int position = static_cast<int>(digits.size()) - 3; position > 0; position -= 3)
        digits.insert(static_cast<size_t>(position), 1, ',');
    return digits;
}

std::string FormatNumber(const Scaled& number)
{
    std::string text = GroupThousands(number.integer);
    if (!number.decimals.empty())
        text.append(".").append(number.decimals);
    return text;
}

std::string FormatMagnitude(uint64_t magnitude, int places)
{
    // Zero has no logarithm, so it gets the smallest unit directly.
    if (magnitude == 0)
        return FormatNumber({ 0, std::string(static_cast<size_t>(places), '0') }) + " "
            + BytesFormatter::SizeSuffixes[0];
    int unit = static_cast<int>(std::log(static_cast<double>(magnitude)) / std::log(1024.0));
    // Besides moving 1000 to 1023 up a unit, this absorbs floating-point error in the logarithm: a
    // quotient just under a whole number leaves 1024 here, which also moves up.
    if (ScaleDown(magnitude, 10 * unit, places, Rounding::HalfToEven).integer >= 1000)
        ++unit;
    // The shown text rounds the adjusted value on its own, half away from zero.
    const Scaled shown = ScaleDown(magnitude, 10 * unit, places, Rounding::HalfAwayFromZero);
    return FormatNumber(shown) + " " + BytesFormatter::SizeSuffixes[static_cast<size_t>(unit)];
}

} // namespace

std::string BytesFormatter::SizeSuffix(int64_t value, int32_t decimalPlaces)
{
    if (decimalPlaces < 0 || decimalPlaces > MaxDecimalPlaces)
        throw std::out_of_range("decimalPlaces must lie in [0, " + std::to_string(MaxDecimalPlaces)
            + "], not " + std::to_string(decimalPlaces));
    // The magnitude is taken unsigned, so that the smallest int64 has one too.
    if (value < 0)
        return "-" + FormatMagnitude(0 - static_cast<uint64_t>(value), decimalPlaces);
    return FormatMagnitude(static_cast<uint64_t>(value), decimalPlaces);
}

} // namespace podium
