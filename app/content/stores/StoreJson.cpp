#include "content/stores/StoreJson.h"

#include "content/model/CatalogueReader.h"

#include <simdjson.h>
#include <string>

namespace podium {

namespace {

const char* TypeName(simdjson::ondemand::json_type type)
{
    switch (type) {
    case simdjson::ondemand::json_type::array:
        return "array";
    case simdjson::ondemand::json_type::object:
        return "object";
    case simdjson::ondemand::json_type::number:
        return "number";
    case simdjson::ondemand::json_type::string:
        return "string";
    case simdjson::ondemand::json_type::boolean:
        return "boolean";
    case simdjson::ondemand::json_type::null:
        return "null";
    }
    return "value";
}

} // namespace

void RequireObjectArray(std::string_view json)
{
    simdjson::ondemand::parser parser;
    const simdjson::padded_string padded(json);
    simdjson::ondemand::document document;
    if (auto error = parser.iterate(padded).get(document))
        throw CatalogueError(std::string("Not JSON: ") + simdjson::error_message(error));
    simdjson::ondemand::json_type type {};
    if (auto error = document.type().get(type))
        throw CatalogueError(std::string("Not JSON: ") + simdjson::error_message(error));
    if (type != simdjson::ondemand::json_type::array)
        throw CatalogueError(std::string("The list is a JSON ") + TypeName(type) + ", not an array");
    simdjson::ondemand::array array;
    if (auto error = document.get_array().get(array))
        throw CatalogueError(std::string("Not a JSON array: ") + simdjson::error_message(error));
    size_t index = 0;
    for (auto element : array) {
        simdjson::ondemand::value value;
        if (auto error = element.get(value))
            throw CatalogueError(std::string("Not JSON: ") + simdjson::error_message(error));
        simdjson::ondemand::json_type elementType {};
        if (auto error = value.type().get(elementType))
            throw CatalogueError(std::string("Not JSON: ") + simdjson::error_message(error));
        if (elementType != simdjson::ondemand::json_type::object)
            throw CatalogueError("Element [" + std::to_string(index) + "] is a JSON " + TypeName(elementType)
                + ", not an object");
        ++index;
    }
}

} // namespace podium
