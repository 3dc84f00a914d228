#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <variant>

namespace podium {

// The user value a control publishes with its presses: none, a text (`buttonValue`), a number (a
// sibling or instance id) or a weak handle to a component, which a list row uses to name itself.
// The handle reads as null once the row is gone, so a listener never reaches a destroyed row.
using UserValue = std::variant<std::monostate, std::string, int32_t, engine::Ref<engine::Component>>;

inline bool HasValue(const UserValue& value)
{
    return !std::holds_alternative<std::monostate>(value);
}

// The text of a text value, or null.
inline const std::string* TextValue(const UserValue& value)
{
    return std::get_if<std::string>(&value);
}

// The number of a number value, or null.
inline const int32_t* IntValue(const UserValue& value)
{
    return std::get_if<int32_t>(&value);
}

// The component of a handle value while it lives, as a T; else null.
template <typename T> T* ComponentValue(const UserValue& value)
{
    const auto* handle = std::get_if<engine::Ref<engine::Component>>(&value);
    return handle ? dynamic_cast<T*>(handle->get()) : nullptr;
}

} // namespace podium
