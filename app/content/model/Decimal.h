#pragma once

#include "foundation/Json.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace podium {

// An exact decimal amount of money: a 128-bit coefficient and a count of decimal places, so 0.1 is
// held as 1 x 10^-1 and never rounded through a binary fraction. Sums, differences and products are
// exact; a result that would need more than MaxDigits significant digits or MaxScale places throws
// std::overflow_error instead of silently losing kopecks. A plain value; any thread.
//
// In JSON an amount is written as a plain number with its exact digits and read exactly from a number
// or a text (see ExactJson, which keeps a number's digits that a double would round).
class Decimal {
public:
    static constexpr int32_t MaxScale = 28;
    static constexpr int32_t MaxDigits = 34;

    constexpr Decimal() = default;
    constexpr Decimal(int64_t whole) // NOLINT: an integer amount converts implicitly, as in "balance - 25".
        : _coefficient(whole)
    {
    }

    // Decimal text: an optional sign, digits with an optional point, an optional exponent ("12.5",
    // "-0.01", "1e2"). Throws std::invalid_argument for anything else.
    static Decimal Parse(std::string_view text);
    static bool TryParse(std::string_view text, Decimal& value);

    // From a JSON value: an integer, a number read by ExactJson, or a text holding a decimal. A JSON
    // number held as a double (read by another reader) is refused: its digits are already lost.
    static Decimal FromJson(const Json& value);
    Json ToJson() const;

    // The shortest exact text: no trailing zeros after the point, "-" for negative amounts ("170",
    // "12.345", "-0.5").
    std::string ToString() const;

    // The whole part, dropping the fraction toward zero. Throws std::overflow_error beyond 64 bits.
    int64_t Truncate() const;
    bool IsZero() const { return _coefficient == 0; }
    bool IsNegative() const { return _coefficient < 0; }
    Decimal Abs() const;

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& left, const Decimal& right);
    friend Decimal operator-(const Decimal& left, const Decimal& right);
    friend Decimal operator*(const Decimal& left, const Decimal& right);
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }

    // value x percent / 100, exactly.
    static Decimal Percent(const Decimal& value, int32_t percent);

    friend bool operator==(const Decimal& left, const Decimal& right);
    friend std::strong_ordering operator<=>(const Decimal& left, const Decimal& right);

private:
    __int128 _coefficient { 0 };
    int32_t _scale { 0 }; // value = _coefficient x 10^-_scale

    static Decimal Make(__int128 coefficient, int32_t scale);
};

} // namespace podium
