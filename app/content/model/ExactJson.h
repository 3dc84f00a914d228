#pragma once

#include "foundation/Json.h"

#include <string>
#include <string_view>

namespace podium {

// JSON for records that carry money. nlohmann keeps a number with a fraction as a double, which would
// turn 0.1 into 0.1000000000000000055...: this reader keeps such a number's own digits instead, and the
// writer puts an amount's digits back as a plain JSON number. Inside a Json value an exact number is a
// binary value of subtype NumberSubtype, which no JSON text can produce, so it never collides with a
// string. Decimal::FromJson and Decimal::ToJson read and make those values. Stateless; any thread.
class ExactJson {
public:
    static constexpr uint8_t NumberSubtype = 0xDE;

    // Parses JSON text; numbers with a fraction, an exponent or beyond 64 bits keep their digits.
    // Throws std::invalid_argument, with the reader's reason, for text that is not JSON.
    static Json Parse(std::string_view text);
    // Compact text, keys in their stored order; exact numbers written with their digits. Invalid UTF-8
    // in a text is written as U+FFFD rather than failing the whole record.
    static std::string Dump(const Json& value);

    // An exact number holding `digits` (already checked to be a JSON number).
    static Json Number(const std::string& digits);
    // The digits of an exact number, or empty when `value` is not one.
    static std::string NumberText(const Json& value);
};

} // namespace podium
