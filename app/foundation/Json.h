#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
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

// A JSON number as a whole number of type T. Throws std::out_of_range for a value outside T's range
// (4294967301 for a 32-bit member) and std::invalid_argument for a fraction (12.9); a whole number
// written with a fraction or an exponent (12.0, 1e3) is accepted. A value of another type throws
// nlohmann::json::type_error.
template <typename T> T ReadWholeNumber(const Json& value, std::string_view key)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (!std::in_range<T>(number))
            throw std::out_of_range(
                "\"" + std::string(key) + "\" is out of range: " + std::to_string(number));
        return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<int64_t>();
        if (!std::in_range<T>(number))
            throw std::out_of_range(
                "\"" + std::string(key) + "\" is out of range: " + std::to_string(number));
        return static_cast<T>(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::trunc(number) != number)
            throw std::invalid_argument(
                "\"" + std::string(key) + "\" is not a whole number: " + value.dump());
        // Both bounds are exact in a double: the lower is a power of two, the upper one past the maximum.
        constexpr double lower = static_cast<double>(std::numeric_limits<T>::min());
        constexpr double upper = 2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
        if (!(number >= lower && number < upper))
            throw std::out_of_range("\"" + std::string(key) + "\" is out of range: " + value.dump());
        return static_cast<T>(number);
    }
    return value.get<T>();
}

// Reads a declared-keys record's member: when `object` has `key` with a value other than null, the
// member takes it (a value of the wrong type throws nlohmann::json::type_error; an integer member, and
// an enumeration read by its number, refuse fractions and values outside their range, see
// ReadWholeNumber); a missing key or a null leaves the member at the value it already has. True when
// the member was set.
template <typename T> bool ReadMember(const Json& object, std::string_view key, T& member)
{
    if (!object.is_object())
        return false;
    const auto found = object.find(std::string(key));
    if (found == object.end() || found->is_null())
        return false;
    using Value = typename std::conditional_t<IsOptional<T>::value, T, std::optional<T>>::value_type;
    if constexpr (std::is_integral_v<Value> && !std::is_same_v<Value, bool>)
        member = ReadWholeNumber<Value>(*found, key);
    else if constexpr (std::is_enum_v<Value>)
        member = static_cast<Value>(ReadWholeNumber<std::underlying_type_t<Value>>(*found, key));
    else
        member = found->template get<Value>();
    return true;
}

// A member of a plain record and the key it is written and read under. A record lists its fields once,
// in a tuple of these, and WriteFields and ReadFields serve both directions.
template <typename Record, typename Member> struct JsonField {
    const char* key;
    Member Record::*member;
};
// Spelled out for compilers without class template argument deduction for aggregates (clang before 17).
template <typename Record, typename Member>
JsonField(const char*, Member Record::*) -> JsonField<Record, Member>;

// Sets `key: ToJson(member)` for each field, in the order listed.
template <typename Record, typename Fields>
void WriteFields(Json& object, const Record& record, const Fields& fields)
{
    std::apply(
        [&](const auto&... field) { ((object[field.key] = ToJson(record.*field.member)), ...); }, fields);
}

// Reads each field with ReadMember.
template <typename Record, typename Fields>
void ReadFields(const Json& object, Record& record, const Fields& fields)
{
    std::apply(
        [&](const auto&... field) { (ReadMember(object, field.key, record.*field.member), ...); }, fields);
}

} // namespace podium
