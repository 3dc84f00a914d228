/*
 * Parses the palette asset into id and colour lists and looks colours up by id. Load reads the
 * whole file and passes its text to FromJson, which checks the structure as it goes and throws at
 * the first mismatch, so a caller gets a complete palette or none. Get scans the list in asset
 * order.
 */
#include "toolkit/GlobalColorData.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace podium {

namespace {

float Channel(const nlohmann::json& color, const char* name, float fallback)
{
    // A missing channel takes the fallback, but one that is present with another type, null
    // included, is an error. Values are not clamped here.
    const auto found = color.find(name);
    if (found == color.end())
        return fallback;
    if (!found->is_number())
        throw std::runtime_error(std::string("GlobalColorData: channel \"") + name + "\" is not a number");
    return found->get<float>();
}

} // namespace

engine::Color GlobalColorData::Get(std::string_view id) const
{
    // With duplicate ids, the earliest entry wins.
    for (const GlobalColor& entry : colors) {
        if (entry.id == id)
            return entry.color;
    }
    return engine::Color::Magenta();
}

std::shared_ptr<GlobalColorData> GlobalColorData::FromJson(std::string_view json)
{
    // With exceptions off, the parser returns a discarded value for bad text, which becomes the
    // same runtime_error type as the other failures.
    nlohmann::json document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
        throw std::runtime_error("GlobalColorData: the asset is not valid JSON");
    if (!document.is_object())
        throw std::runtime_error("GlobalColorData: the asset is not a JSON object");
    auto data = std::make_shared<GlobalColorData>();
    // A missing or null "ids" leaves the list empty; "colors" is treated the same way.
    if (const auto ids = document.find("ids"); ids != document.end() && !ids->is_null()) {
        if (!ids->is_array())
            throw std::runtime_error("GlobalColorData: \"ids\" is not an array");
        for (const auto& entry : *ids) {
            if (!entry.is_string())
                throw std::runtime_error("GlobalColorData: an entry of \"ids\" is not a string");
            data->ids.push_back(entry.get<std::string>());
        }
    }
    if (const auto colors = document.find("colors"); colors != document.end() && !colors->is_null()) {
        if (!colors->is_array())
            throw std::runtime_error("GlobalColorData: \"colors\" is not an array");
        for (const auto& entry : *colors) {
            // A non-object entry gets the end iterator for both lookups. The check below tests for
            // an object first, so neither iterator is dereferenced in that case.
            const auto id = entry.is_object() ? entry.find("id") : entry.end();
            const auto color = entry.is_object() ? entry.find("color") : entry.end();
            if (!entry.is_object() || id == entry.end() || !id->is_string() || color == entry.end()
                || !color->is_object())
                throw std::runtime_error(
                    "GlobalColorData: a colour entry needs a text \"id\" and a \"color\" object");
            // Absent colour channels become 0 and an absent alpha becomes 1: {"r": 1} alone gives
            // opaque red.
            data->colors.push_back({ id->get<std::string>(),
                engine::Color(Channel(*color, "r", 0.0f), Channel(*color, "g", 0.0f),
                    Channel(*color, "b", 0.0f), Channel(*color, "a", 1.0f)) });
        }
    }
    return data;
}

std::shared_ptr<GlobalColorData> GlobalColorData::Load(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("GlobalColorData: cannot read " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return FromJson(text.str());
}

} // namespace podium
