/*
 * Reads and writes JSON without passing fractional numbers through a double. Parse feeds the
 * library's SAX events to a builder that stores such a number as a binary node, marked with
 * NumberSubtype, holding its source text. Dump walks the tree and puts that text back unquoted. A
 * document containing these nodes must be written with Dump, since the library's own dump would
 * write them as binary data.
 */
#include "content/model/ExactJson.h"

#include <stdexcept>
#include <vector>

namespace podium {

namespace {

// Builds the document from the reader's events, keeping the text of every number with a fraction.
class ExactBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Json root;

    bool null() { return Insert(Json(nullptr)); }
    bool boolean(bool value) { return Insert(Json(value)); }
    bool number_integer(number_integer_t value) { return Insert(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return Insert(Json(value)); }
    // The converted double is ignored in favour of the source text. The library also reports
    // integers too large for 64 bits through this event, so their digits are kept as well.
    bool number_float(number_float_t, const string_t& text) { return Insert(ExactJson::Number(text)); }
    bool string(string_t& value) { return Insert(Json(std::move(value))); }
    bool binary(binary_t& value) { return Insert(Json::binary(std::move(value))); }
    bool start_object(std::size_t)
    {
        _open.push_back(Insert(Json::object()) ? _last : nullptr);
        return true;
    }
    bool key(string_t& name)
    {
        // One remembered key is enough for nested objects: a container is inserted under its key
        // before the keys inside it arrive.
        _key = std::move(name);
        return true;
    }
    bool end_object()
    {
        _open.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        _open.push_back(Insert(Json::array()) ? _last : nullptr);
        return true;
    }
    bool end_array()
    {
        _open.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error)
    {
        // Syntax errors leave the parser as an exception, which is why Parse does not look at the
        // result of sax_parse.
        throw std::invalid_argument(error.what());
    }

private:
    bool Insert(Json value)
    {
        if (_open.empty()) {
            root = std::move(value);
            _last = &root;
            return true;
        }
        Json& container = *_open.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            _last = &container.back();
            return true;
        }
        // A repeated key overwrites the earlier value, so the last one wins.
        container[_key] = std::move(value);
        _last = &container[_key];
        return true;
    }

    // The containers being filled, innermost last. Only the innermost one changes, so the pointers to
    // its ancestors stay valid.
    std::vector<Json*> _open;
    // Where the latest value was stored. The start events push it onto `_open`, so it must point
    // into the tree and not at the value passed in.
    Json* _last { nullptr };
    std::string _key;
};

// Containers are walked by hand because a number node may sit at any depth. Recursion goes as deep
// as the document is nested.
void DumpTo(const Json& value, std::string& out)
{
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [name, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            // Dumping the name as a JSON string supplies its quotes and escapes.
            out += Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ':';
            DumpTo(member, out);
        }
        out += '}';
        return;
    }
    if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ',';
            first = false;
            DumpTo(element, out);
        }
        out += ']';
        return;
    }
    const std::string digits = ExactJson::NumberText(value);
    if (!digits.empty()) {
        out += digits;
        return;
    }
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

Json ExactJson::Parse(std::string_view text)
{
    ExactBuilder builder;
    Json::sax_parse(text.begin(), text.end(), &builder);
    return std::move(builder.root);
}

std::string ExactJson::Dump(const Json& value)
{
    std::string out;
    DumpTo(value, out);
    return out;
}

// The digits are not checked here and Dump writes them as they are, so the caller must pass the
// text of a valid JSON number.
Json ExactJson::Number(const std::string& digits)
{
    return Json::binary(std::vector<uint8_t>(digits.begin(), digits.end()), NumberSubtype);
}

// An empty result means the value is not an exact number node. The subtype test keeps ordinary
// binary values from being taken for digits.
std::string ExactJson::NumberText(const Json& value)
{
    if (!value.is_binary() || !value.get_binary().has_subtype()
        || value.get_binary().subtype() != NumberSubtype)
        return {};
    const auto& bytes = value.get_binary();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace podium
