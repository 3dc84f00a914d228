#pragma once

#include "foundation/ContentEnums.h"
#include "foundation/IgnorePropertiesResolver.h"
#include "foundation/Json.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace podium {

// Helpers of the model's JSON writers.

// An enumeration written by name: its declared name, or its number when the value lies outside the
// declared set, so a value the app does not know survives a read and a write.
template <typename E> Json EnumToJson(E value)
{
    if (auto name = EnumName(value))
        return Json(std::string(*name));
    return Json(static_cast<int32_t>(value));
}

// Makes room for a record's members at once: a catalogue write builds tens of thousands of objects.
inline void ReserveMembers(JsonRecordWriter& record, size_t members)
{
    record.json().get_ref<Json::object_t&>().reserve(members);
}

// Adds a nested record or list by moving it in: a catalogue write builds thousands of nested objects,
// and copying each subtree at every level would dominate the write.
inline void AddMoved(JsonRecordWriter& record, std::string_view key, Json&& value)
{
    // Each record writes a key once, so the value goes straight to the end without a key search.
    if (record.Wants(key))
        record.json().get_ref<Json::object_t&>().emplace_back(std::string(key), std::move(value));
}

// Adds a list of records, each written by its own ToJson, when the resolver keeps `key`.
template <typename Records>
void AddRecordList(JsonRecordWriter& record, std::string_view key, const Records& records,
    const IgnorePropertiesResolver* resolver)
{
    if (!record.Wants(key))
        return;
    Json list = Json::array();
    for (const auto& element : records)
        list.push_back(element.ToJson(resolver));
    AddMoved(record, key, std::move(list));
}

} // namespace podium
