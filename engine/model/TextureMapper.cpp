#include "engine/model/TextureMapper.h"

#include <algorithm>
#include <system_error>

namespace engine {

bool TextureLoadingContext::ResolveFileName()
{
    resolvedFileName.clear();
    if (baseDirectory.empty() || textureFileName.empty())
        return false;
    // Only the base name counts: a texture path in a model file must not reach outside its folder.
    std::string name = textureFileName;
    std::replace(name.begin(), name.end(), '\\', '/');
    const auto baseName = std::filesystem::path(name).filename();
    if (baseName.empty() || baseName == "." || baseName == "..")
        return false;
    std::error_code error;
    const auto candidate = baseDirectory / baseName;
    if (!std::filesystem::is_regular_file(candidate, error))
        return false;
    resolvedFileName = candidate;
    return true;
}

} // namespace engine
