#pragma once

#include "foundation/ContentEnums.h"
#include "foundation/Json.h"

#include <cstdint>
#include <string>

namespace podium {

// An enumeration written by name: its declared name, or its number when the value lies outside the
// declared set, so a value the app does not know survives a read and a write.
template <typename E> Json EnumToJson(E value)
{
    if (auto name = EnumName(value))
        return Json(std::string(*name));
    return Json(static_cast<int32_t>(value));
}

} // namespace podium
