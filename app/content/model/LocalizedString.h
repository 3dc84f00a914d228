#pragma once

#include "foundation/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace podium {

// A catalogue text in several languages: a map from a language code ("ru", "en", "cn") to the text.
// Codes compare exactly (case-sensitive) and there is no fallback to another language: a text missing
// in the content language reads as "". Entries keep the order in which they arrived, so a text read
// and written back keeps its form. Written as {"dict":{...}}, never as null. Main thread only.
class LocalizedString {
public:
    using Entry = std::pair<std::string, std::optional<std::string>>;

    // The text stored for `lang`; "" when there is none or it is null.
    std::string Get(std::string_view lang) const;
    // Stores `text` for `lang`, replacing an existing entry in place.
    void Set(std::string_view lang, std::optional<std::string> text);
    void SetCurLang(std::optional<std::string> text);
    // Get(Globals::language).
    std::string text() const;
    // True when no entry holds a non-empty text.
    bool IsEmpty() const;

    const std::vector<Entry>& dict() const { return _dict; }
    void Clear() { _dict.clear(); }

    Json ToJson() const;

    bool operator==(const LocalizedString&) const = default;

private:
    std::vector<Entry> _dict;
};

} // namespace podium
