#pragma once

#include "content/model/ContentDataBase.h"
#include "content/model/LocalizedString.h"
#include "foundation/ContentEnums.h"

#include <optional>
#include <string>

namespace podium {

// A picture, flat or for the 360-degree sphere. `meta` is the per-file key text of its enciphered
// file. Declared keys; a null meta is left out.
class ContentDataImage : public ContentDataBase {
public:
    LocalizedString info;
    std::optional<std::string> meta;
    ContentFile file;
    ContentFile thumbnail;
    VisualMode visualMode { VisualMode::Flat };
    StereoMode stereoMode { StereoMode::Mono };
    ImageUsage usage { ImageUsage::Content };

    // The file, then the thumbnail, even when one of them is empty.
    std::vector<ContentFile> Files() const override { return { file, thumbnail }; }
    Json ToJson(const IgnorePropertiesResolver* resolver) const override;
};

} // namespace podium
