#pragma once

#include "content/model/ContentDataBase.h"

#include <optional>
#include <string>

namespace podium {

// An installed app that an entry stands for, by its package identifier. It has no files. Plain
// record: a null identifier is written as null.
class ContentDataApp : public ContentDataBase {
public:
    std::optional<std::string> bundleId;

    Json ToJson(const IgnorePropertiesResolver* resolver) const override;
};

} // namespace podium
