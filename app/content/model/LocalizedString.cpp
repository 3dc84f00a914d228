/*
 * Keeps the translations in a small vector that is searched from the start. Set is what keeps a
 * code from appearing twice, and Get relies on that by stopping at the first match. The current
 * language is read from Globals on each call, so nothing here needs refreshing when it changes.
 */
#include "content/model/LocalizedString.h"

#include "foundation/Globals.h"

#include <algorithm>

namespace podium {

std::string LocalizedString::Get(std::string_view lang) const
{
    for (const auto& [code, text] : _dict) {
        if (code == lang)
            return text.value_or("");
    }
    return "";
}

void LocalizedString::Set(std::string_view lang, std::optional<std::string> text)
{
    for (auto& [code, stored] : _dict) {
        if (code == lang) {
            // A null text is stored as a null entry; the code is not removed from the list.
            stored = std::move(text);
            return;
        }
    }
    if (_dict.empty())
        _dict.reserve(3); // The content languages: one allocation for a text in all of them.
    _dict.emplace_back(std::string(lang), std::move(text));
}

void LocalizedString::SetCurLang(std::optional<std::string> text)
{
    Set(Globals::language, std::move(text));
}

std::string LocalizedString::text() const
{
    return Get(Globals::language);
}

bool LocalizedString::IsEmpty() const
{
    return std::none_of(_dict.begin(), _dict.end(),
        [](const Entry& entry) { return entry.second && !entry.second->empty(); });
}

Json LocalizedString::ToJson() const
{
    Json dict = Json::object();
    // The value must already be an object here, because get_ref throws on a type mismatch.
    dict.get_ref<Json::object_t&>().reserve(_dict.size());
    for (const auto& [code, text] : _dict)
        dict[code] = text ? Json(*text) : Json(nullptr);
    Json object = Json::object();
    object["dict"] = std::move(dict);
    return object;
}

} // namespace podium
