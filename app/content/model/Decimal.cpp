/*
 * Does decimal arithmetic on a 128-bit integer coefficient and a count of places. Parsing,
 * negation, sums, products and percentages pass their result through Make, which keeps the
 * coefficient below 10^MaxDigits in magnitude and the scale at most MaxScale. The other methods
 * rely on those bounds: powers of ten for any held scale fit, and comparison needs no overflow
 * checks. Intermediate results may be larger, so sums and products use checked helpers that throw
 * std::overflow_error, which TryParse turns into false.
 */
#include "content/model/Decimal.h"

#include "content/model/ExactJson.h"

#include <algorithm>
#include <stdexcept>

namespace podium {

namespace {

using Int128 = __int128;

// 10^38 is the largest power of ten a signed 128-bit integer holds.
constexpr int32_t MaxPow10 = 38;

// Scales and differences of scales reach at most MaxScale, well inside the limit; the check guards
// against any other exponent, for which the loop would overflow.
Int128 Pow10(int32_t exponent)
{
    if (exponent < 0 || exponent > MaxPow10)
        throw std::overflow_error("Decimal amount out of range");
    Int128 value = 1;
    for (int32_t index = 0; index < exponent; ++index)
        value *= 10;
    return value;
}

Int128 Magnitude(Int128 value)
{
    return value < 0 ? -value : value;
}

[[noreturn]] void Overflow()
{
    throw std::overflow_error("Decimal amount out of range");
}

// Signed overflow is undefined behaviour in C++, so it has to be detected by the builtin and
// cannot be tested for afterwards.
Int128 Multiply(Int128 left, Int128 right)
{
    Int128 result = 0;
    if (__builtin_mul_overflow(left, right, &result))
        Overflow();
    return result;
}

Int128 Add(Int128 left, Int128 right)
{
    Int128 result = 0;
    if (__builtin_add_overflow(left, right, &result))
        Overflow();
    return result;
}

// The standard library has no std::to_string for 128-bit integers. The digits come out lowest
// first and are reversed at the end.
std::string Digits(Int128 magnitude)
{
    if (magnitude == 0)
        return "0";
    std::string digits;
    while (magnitude > 0) {
        digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

} // namespace

Decimal Decimal::Make(__int128 coefficient, int32_t scale)
{
    // Places beyond MaxScale are dropped: trailing zeros first, then by rounding half to even.
    while (scale > MaxScale && coefficient % 10 == 0) {
        coefficient /= 10;
        --scale;
    }
    while (scale > MaxScale) {
        const Int128 remainder = coefficient % 10;
        coefficient /= 10;
        --scale;
        // Rounding moves away from zero, so the step needs the sign. When the division leaves 0
        // the sign survives only in the remainder: -7 gives coefficient 0 and remainder -7, and
        // must become -1.
        const Int128 away = coefficient < 0 || (coefficient == 0 && remainder < 0) ? -1 : 1;
        const Int128 half = Magnitude(remainder);
        if (half > 5 || (half == 5 && coefficient % 2 != 0))
            coefficient += away;
    }
    // A result too long for MaxDigits keeps its value by giving up trailing zeros of its places.
    while (scale > 0 && coefficient % 10 == 0 && Magnitude(coefficient) >= Pow10(MaxDigits)) {
        // Dropping a zero together with a place leaves the value as it was: 1.50 and 1.5 are the
        // same amount. Whole digits are never given up, as the loop stops at scale 0.
        coefficient /= 10;
        --scale;
    }
    if (Magnitude(coefficient) >= Pow10(MaxDigits))
        Overflow();
    Decimal value;
    value._coefficient = coefficient;
    value._scale = scale;
    return value;
}

// The whole text must be consumed; spaces or a second point make it fail. `value` is assigned only
// on success. A missing digit on one side of the point is accepted, so "5." and ".5" both parse,
// while "." does not.
bool Decimal::TryParse(std::string_view text, Decimal& value)
{
    size_t position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == '-' || text[position] == '+')) {
        negative = text[position] == '-';
        ++position;
    }
    Int128 coefficient = 0;
    int32_t fractionDigits = 0;
    int32_t digitCount = 0;
    bool inFraction = false;
    for (; position < text.size(); ++position) {
        const char character = text[position];
        if (character == '.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (character < '0' || character > '9')
            break;
        // Leading zeros count as digits, so that "0" is a number, but do not touch the
        // coefficient. Zeros after the point take the normal path, because "0.00" must keep its
        // two places.
        if (coefficient == 0 && character == '0' && !inFraction) {
            ++digitCount;
            continue;
        }
        // Checked before the multiplication, so the coefficient stays below 10^35 and cannot
        // overflow. A 35th digit may therefore get in; Make then drops it if it is a trailing zero
        // of the fraction, or throws.
        if (coefficient >= Pow10(MaxDigits))
            return false;
        coefficient = coefficient * 10 + (character - '0');
        ++digitCount;
        if (inFraction)
            ++fractionDigits;
    }
    if (digitCount == 0)
        return false;
    int64_t exponent = 0;
    if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
        ++position;
        bool negativeExponent = false;
        if (position < text.size() && (text[position] == '-' || text[position] == '+')) {
            negativeExponent = text[position] == '-';
            ++position;
        }
        const size_t exponentStart = position;
        for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
            exponent = exponent * 10 + (text[position] - '0');
            // Stopping here keeps a long run of exponent digits from overflowing the counter.
            if (exponent > 1000)
                return false;
        }
        if (position == exponentStart)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (position != text.size())
        return false;
    // The exponent shifts the point: "12.5e-1" has coefficient 125, one fraction digit and
    // exponent -1, so scale 2 and value 1.25. "1e2" gives scale -2, which is turned into
    // coefficient 100 with scale 0.
    int64_t scale = fractionDigits - exponent;
    try {
        if (scale < 0) {
            // More than MaxDigits zeros appended to a non-zero coefficient can never fit ("1e39").
            if (coefficient != 0 && -scale > MaxDigits)
                return false;
            if (coefficient != 0)
                coefficient = Multiply(coefficient, Pow10(static_cast<int32_t>(-scale)));
            scale = 0;
        }
        // Only zeros may be dropped here. A non-zero text that still has more than MaxScale places
        // is refused below, so parsing never reaches the rounding in Make.
        while (scale > MaxScale && coefficient % 10 == 0 && coefficient != 0) {
            coefficient /= 10;
            --scale;
        }
        if (coefficient == 0)
            scale = std::min<int64_t>(scale, MaxScale);
        if (scale > MaxScale)
            return false;
        value = Make(negative ? -coefficient : coefficient, static_cast<int32_t>(scale));
    } catch (const std::overflow_error&) {
        return false;
    }
    return true;
}

Decimal Decimal::Parse(std::string_view text)
{
    Decimal value;
    if (!TryParse(text, value))
        throw std::invalid_argument("Not a decimal amount: \"" + std::string(text.substr(0, 64)) + "\"");
    return value;
}

// is_number_integer is true for unsigned values too. Those go through text because a value above
// INT64_MAX does not fit the integer constructor.
Decimal Decimal::FromJson(const Json& value)
{
    if (value.is_number_integer())
        return value.is_number_unsigned() ? Parse(std::to_string(value.get<uint64_t>()))
                                          : Decimal(value.get<int64_t>());
    if (value.is_string())
        return Parse(value.get_ref<const std::string&>());
    const std::string digits = ExactJson::NumberText(value);
    if (!digits.empty())
        return Parse(digits);
    throw std::invalid_argument(
        std::string("A decimal amount cannot be read from a JSON ") + value.type_name());
}

Json Decimal::ToJson() const
{
    // Only an amount without places becomes an ordinary integer. 25.00 has scale 2 and takes the
    // exact path, which keeps its zeros; that node has to be written with ExactJson::Dump.
    if (_scale == 0 && Magnitude(_coefficient) <= Int128(INT64_MAX))
        return Json(static_cast<int64_t>(_coefficient));
    return ExactJson::Number(ToString());
}

std::string Decimal::ToString() const
{
    std::string digits = Digits(Magnitude(_coefficient));
    if (_scale > 0) {
        // Pads so that one digit remains before the point: coefficient 5 with scale 2 becomes
        // "005" and then "0.05".
        if (static_cast<int32_t>(digits.size()) <= _scale)
            digits.insert(0, static_cast<size_t>(_scale + 1) - digits.size(), '0');
        digits.insert(digits.size() - static_cast<size_t>(_scale), ".");
    }
    return _coefficient < 0 ? "-" + digits : digits;
}

int64_t Decimal::Truncate() const
{
    // Integer division drops the fraction toward zero, so -1.9 gives -19 / 10 = -1.
    const Int128 whole = _coefficient / Pow10(_scale);
    if (whole > Int128(INT64_MAX) || whole < Int128(INT64_MIN))
        Overflow();
    return static_cast<int64_t>(whole);
}

Decimal Decimal::Abs() const
{
    return _coefficient < 0 ? -*this : *this;
}

Decimal Decimal::operator-() const
{
    return Make(-_coefficient, _scale);
}

// Both coefficients are brought to the larger scale first: 1.5 + 0.25 becomes 150 + 25 = 175 with
// scale 2, which is 1.75.
Decimal operator+(const Decimal& left, const Decimal& right)
{
    const int32_t scale = std::max(left._scale, right._scale);
    const Int128 leftScaled = Multiply(left._coefficient, Pow10(scale - left._scale));
    const Int128 rightScaled = Multiply(right._coefficient, Pow10(scale - right._scale));
    return Decimal::Make(Add(leftScaled, rightScaled), scale);
}

Decimal operator-(const Decimal& left, const Decimal& right)
{
    return left + (-right);
}

Decimal operator*(const Decimal& left, const Decimal& right)
{
    return Decimal::Make(Multiply(left._coefficient, right._coefficient), left._scale + right._scale);
}

// Trailing zeros of the percentage are removed along with places: 50 becomes 5 with scale 1, and
// 100 becomes 1 with scale 0, so the value keeps its own places. 0 ends as 0 with scale 0.
Decimal Decimal::Percent(const Decimal& value, int32_t percent)
{
    Int128 coefficient = percent;
    int32_t scale = 2;
    while (scale > 0 && coefficient % 10 == 0) {
        coefficient /= 10;
        --scale;
    }
    return value * Make(coefficient, scale);
}

bool operator==(const Decimal& left, const Decimal& right)
{
    return (left <=> right) == 0;
}

// Whole parts are compared first because scaling full coefficients could overflow. The remainder
// keeps the sign of the amount, so negatives order correctly: -1.5 and -1.2 share the whole part
// -1, and -5 < -2 decides. The ordering is weak because 2.50 and 2.5 are equivalent but have
// different texts.
std::weak_ordering operator<=>(const Decimal& left, const Decimal& right)
{
    const Int128 leftWhole = left._coefficient / Pow10(left._scale);
    const Int128 rightWhole = right._coefficient / Pow10(right._scale);
    if (leftWhole != rightWhole)
        return leftWhole < rightWhole ? std::weak_ordering::less : std::weak_ordering::greater;
    // The fractions are below one whole, so scaling them to the larger scale cannot overflow.
    const int32_t scale = std::max(left._scale, right._scale);
    const Int128 leftFraction = (left._coefficient % Pow10(left._scale)) * Pow10(scale - left._scale);
    const Int128 rightFraction = (right._coefficient % Pow10(right._scale)) * Pow10(scale - right._scale);
    if (leftFraction == rightFraction)
        return std::weak_ordering::equivalent;
    return leftFraction < rightFraction ? std::weak_ordering::less : std::weak_ordering::greater;
}

} // namespace podium
