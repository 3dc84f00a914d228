#include "foundation/Json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace podium {

Json JsonFloat(float value)
{
    if (!std::isfinite(value))
        return Json(nullptr);
    // The shortest text that reads back as the same float, read as a double: the JSON writer then
    // finds that double's own shortest text, which is the same digits.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text) - 1, value);
    *result.ptr = '\0';
    return Json(std::strtod(text, nullptr));
}

} // namespace podium
