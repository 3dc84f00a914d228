#pragma once

#include "engine/model/ModelData.h"
#include "engine/model/ModelImporter.h"

#include <atomic>
#include <functional>
#include <span>
#include <string>

namespace engine {

// Parses model bytes with assimp into ModelData, on the calling (worker) thread. Throws
// std::runtime_error with a readable message when the file is refused or broken. progress gets values
// in [0, 1] and returns false to abandon the parse.
ModelData ParseModel(std::span<const uint8_t> bytes, const std::string& extension,
    const ImportOptions& options, const std::function<bool(float)>& progress);

} // namespace engine
