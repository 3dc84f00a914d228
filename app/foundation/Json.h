#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace podium {

// Everything the app writes keeps its declared key order.
using Json = nlohmann::ordered_json;

// A single-precision number as JSON, written through its shortest text: 1.1f is written 1.1 (not
// 1.100000023841858) and 1.0f is written 1.0. Not-a-number and the infinities are written null.
Json JsonFloat(float value);

// The JSON form of a record member's value, with the app's rules on top of nlohmann's: floats through
// JsonFloat (also inside lists), an empty optional as null, a Json value as it is.
template <typename T> Json ToJson(const T& value);
template <typename T> Json ToJson(const std::optional<T>& value);
template <typename T> Json ToJson(const std::vector<T>& values);

template <typename T> Json ToJson(const T& value)
{
    if constexpr (std::is_same_v<T, float>)
        return JsonFloat(value);
    else if constexpr (std::is_same_v<T, Json>)
        return value;
    else
        return Json(value);
}

template <typename T> Json ToJson(const std::optional<T>& value)
{
    if (!value)
        return Json(nullptr);
    return ToJson(*value);
}

template <typename T> Json ToJson(const std::vector<T>& values)
{
    Json array = Json::array();
    for (const auto& value : values)
        array.push_back(ToJson(value));
    return array;
}

template <typename T> struct IsOptional : std::false_type {
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
};

// Reads a declared-keys record's member: when `object` has `key` with a value other than null, the
// member takes it (a value of the wrong type throws nlohmann::json::type_error); a missing key or a
// null leaves the member at the value it already has. True when the member was set.
template <typename T> bool ReadMember(const Json& object, std::string_view key, T& member)
{
    if (!object.is_object())
        return false;
    const auto found = object.find(std::string(key));
    if (found == object.end() || found->is_null())
        return false;
    if constexpr (IsOptional<T>::value)
        member = found->template get<typename T::value_type>();
    else
        member = found->template get<T>();
    return true;
}

} // namespace podium
