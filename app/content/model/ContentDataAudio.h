#pragma once

#include "content/model/ContentDataBase.h"

#include <optional>
#include <string>
#include <vector>

namespace podium {

// A piece of audio; `meta` is the media key text for the streaming player. Declared keys.
class ContentDataAudio : public ContentDataBase {
public:
    std::vector<ContentFile> files;
    std::optional<std::string> meta;

    // The first file, or an empty reference.
    ContentFile playFile() const { return files.empty() ? ContentFile {} : files.front(); }

    std::vector<ContentFile> Files() const override { return files; }
    Json ToJson(const IgnorePropertiesResolver* resolver) const override;
};

} // namespace podium
