#pragma once

#include "content/model/LocalizedString.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace podium {

// A localised name for a tag id that content items and playlists carry in "tags". The use counts are
// local and never written. Held by std::shared_ptr in TagDB's list. Main thread only.
class Tag {
public:
    int32_t id { 0 };
    // Null when the server sent null.
    std::optional<LocalizedString> name { LocalizedString {} };
    int32_t useCountContent { 0 };
    int32_t useCountPlaylists { 0 };

    // The name in the content language; "" for a null name.
    std::string text() const { return name ? name->text() : std::string(); }

    // Compact {"id","name"}, a null name written as null.
    std::string Serialize() const;
    // One tag from a JSON object; throws for anything else.
    static std::shared_ptr<Tag> FromJson(const Json& object);
};

} // namespace podium
