#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Texture;
}

namespace podium {

// The shared, counted textures of cached pictures that list images show: every Load of a path takes
// one count of one texture, every Dispose gives one back, and the last takes the texture with it.
// Main thread only.
namespace ListImages {

// The texture of the file at path (a key text means an enciphered file); null with the reason on failure.
std::shared_ptr<engine::Texture> Load(
    const std::string& path, const std::optional<std::string>& keyMeta, std::string& error);
void Dispose(const std::string& path);
// The counts held for the path (0 when none).
int32_t CountOf(const std::string& path);

} // namespace ListImages

} // namespace podium
