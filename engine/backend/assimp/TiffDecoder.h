#pragma once

#include "engine/model/TextureMapper.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace engine {

struct RgbaImage {
    int32_t width { 0 };
    int32_t height { 0 };
    std::vector<uint8_t> pixels; // RGBA8, rows bottom first
};

// libtiff over a byte buffer. Headers declaring a side over Texture::MaxSide or more than
// Texture::MaxPixels pixels are refused before any pixel buffer is made. Safe on any thread.
class TiffDecoder {
public:
    static bool LooksLikeTiff(std::span<const uint8_t> bytes);
    // The image, or null when the bytes are not a readable TIFF. The bytes are copied.
    static std::unique_ptr<TiffImage> Open(std::span<const uint8_t> bytes);
    static std::optional<RgbaImage> Decode(std::span<const uint8_t> bytes);
};

} // namespace engine
