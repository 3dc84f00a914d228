#pragma once

#include "engine/math/Color.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// The app's palette: named UI colours, read from a JSON asset and read-only afterwards. Controls
// store an id and take its colour from here. The asset reads
//   {"ids": ["accent", ...], "colors": [{"id": "accent", "color": {"r": 1, "g": 0.5, "b": 0, "a": 1}}]}
// where "ids" is the vocabulary offered to authors and may be left out.
class GlobalColorData {
public:
    struct GlobalColor {
        std::string id;
        engine::Color color;
    };

    std::vector<std::string> ids;
    std::vector<GlobalColor> colors;

    // The colour of the first entry whose id matches exactly; magenta when none does, so a missing
    // id shows up on screen.
    engine::Color Get(std::string_view id) const;

    // Throws std::runtime_error naming what is wrong with the text.
    static std::shared_ptr<GlobalColorData> FromJson(std::string_view json);
    static std::shared_ptr<GlobalColorData> Load(const std::filesystem::path& path);
};

using GlobalColorDataPtr = std::shared_ptr<const GlobalColorData>;

} // namespace podium
