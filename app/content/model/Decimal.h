#pragma once

#include "foundation/Json.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace podium {

// An exact decimal amount of money: a 128-bit coefficient and a count of decimal places, so 0.1 is
// held as 1 x 10^-1 and never rounded through a binary fraction. An amount keeps the places it was
// written with: "25.00" stays 25.00 in texts and JSON, while comparing equal to 25. A sum keeps the
// larger count of places, a product their total. Sums, differences and products are exact; a result
// that needs more than MaxDigits significant digits throws std::overflow_error instead of silently
// losing kopecks, and only places beyond MaxScale (far below a kopeck) are rounded, half to even.
// A plain value; any thread.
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

    // The exact text with the amount's own places, "-" for negative amounts ("170", "25.00",
    // "-0.5").
    std::string ToString() const;
    // The count of decimal places the amount carries.
    int32_t scale() const { return _scale; }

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

    // value x (percent / 100), exactly; the fraction percent / 100 carries only the places it needs
    // (15 gives 0.15, 10 gives 0.1), so 200.00 and 15 give 30.0000.
    static Decimal Percent(const Decimal& value, int32_t percent);

    // By value: 2.50 equals 2.5, though their texts differ.
    friend bool operator==(const Decimal& left, const Decimal& right);
    friend std::weak_ordering operator<=>(const Decimal& left, const Decimal& right);

private:
    __int128 _coefficient { 0 };
    int32_t _scale { 0 }; // value = _coefficient x 10^-_scale

    static Decimal Make(__int128 coefficient, int32_t scale);
};

} // namespace podium
