#pragma once

#include "content/model/ContentDataBase.h"
#include "content/model/LocalizedString.h"
#include "foundation/ContentEnums.h"

#include <optional>
#include <string>
#include <vector>

namespace podium {

// One rendition of a video. The player plays the first file. Plain record.
struct VideoStream {
    VideoQuality quality { VideoQuality::Low };
    std::vector<ContentFile> files;

    Json ToJson(const IgnorePropertiesResolver* resolver) const;
};

// A video in one or more renditions, flat or for the sphere; `meta` is the media key text handed to
// the streaming player. Declared keys; a null meta is left out.
class ContentDataVideo : public ContentDataBase {
public:
    LocalizedString info;
    std::vector<VideoStream> streams;
    bool isHls { false };
    ContentFile thumbnail;
    VisualMode visualMode { VisualMode::Flat };
    StereoMode stereoMode { StereoMode::Mono };
    std::optional<std::string> meta;

    // The rendition to play: the highest quality not above Settings::videoQuality, the last of equals;
    // when every rendition is above the setting, the lowest present. Null without streams.
    const VideoStream* platformVideoStream() const;
    // The first file of platformVideoStream(); an empty reference without streams or files.
    ContentFile playFile() const;

    // The thumbnail, then the files of the chosen rendition (of every rendition for an operator).
    std::vector<ContentFile> Files() const override;
    // The thumbnail, then the files of every rendition in list order.
    std::vector<ContentFile> AllFiles() const override;
    Json ToJson(const IgnorePropertiesResolver* resolver) const override;
};

} // namespace podium
