#pragma once

#include "foundation/IgnorePropertiesResolver.h"

#include <cstdint>
#include <optional>
#include <string>

namespace podium {

// A downloadable file of the catalogue: its path relative to the content directory (segments
// separated by "/", the first naming the directory of the item that owns it) and its length. A plain
// value record: copies are independent, and a null uri is written as null.
struct ContentFile {
    std::optional<std::string> uri;
    int64_t size { 0 };

    // The checked path of the file under the content directory; "" for an empty or refused uri.
    std::string cachePath() const;
    // True only when the file is on disk at exactly `size` bytes.
    bool existsInCache() const;

    Json ToJson(const IgnorePropertiesResolver* resolver = nullptr) const;

    bool operator==(const ContentFile&) const = default;
};

} // namespace podium
