#pragma once

#include "content/model/ContentDataBase.h"
#include "content/model/LocalizedString.h"
#include "engine/math/Vector.h"

#include <optional>
#include <string>
#include <vector>

namespace podium {

// An annotation pin of a 3D model. Declared keys.
struct ModelPinData {
    engine::Vec3 position;
    engine::Vec3 rotation;
    LocalizedString name;

    Json ToJson(const IgnorePropertiesResolver* resolver) const;
};

// A 3D model with its placement and pins; `meta` is the per-file key text of its enciphered file.
// Declared keys; a null meta is left out.
class ContentDataModel : public ContentDataBase {
public:
    engine::Vec3 position;
    float rotationX { 0.0f };
    float rotationY { 0.0f };
    float scale { 1.0f };
    LocalizedString info;
    std::optional<std::string> meta;
    ContentFile file;
    ContentFile thumbnail;
    std::vector<ModelPinData> pins;

    // The file, then the thumbnail, even when one of them is empty.
    std::vector<ContentFile> Files() const override { return { file, thumbnail }; }
    Json ToJson(const IgnorePropertiesResolver* resolver) const override;
};

} // namespace podium
