#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Row order of a raster read from a TIFF.
enum class RasterOrigin : int32_t {
    BottomLeft,
    TopLeft,
};

// A decoded TIFF as texture code sees it: its tags and its pixels as 32-bit RGBA values (R in the low
// byte). The desktop implementation is libtiff's; allocations are bounded by the texture caps.
class TiffImage {
public:
    static constexpr uint32_t TagImageWidth = 256;
    static constexpr uint32_t TagImageLength = 257;

    virtual ~TiffImage() = default;
    virtual std::optional<uint32_t> GetField(uint32_t tag) const = 0;
    // Fills raster (width × height values) with the image scaled to that size; false on failure.
    virtual bool ReadRgbaImage(int32_t width, int32_t height, std::span<uint32_t> raster, RasterOrigin origin)
        = 0;
};

// One texture the importer could not decode itself, handed to a TextureMapper. The mapper may fill
// rawData with width × height pixels of `components` channels of `bitsPerChannel` bits, rows bottom
// first; only 8-bit RGBA (4 components) and RGB (3) are taken.
struct TextureLoadingContext {
    // --- What the model says.
    std::string textureFileName;
    std::string formatHint;
    std::vector<uint8_t> byteData; // the embedded file, empty for an external one
    std::filesystem::path baseDirectory; // the model file's directory, empty for a model in memory
    // Set by ResolveFileName: the texture's file next to the model, or empty.
    std::filesystem::path resolvedFileName;

    // --- What the mapper gives back.
    std::vector<uint8_t> rawData;
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t bitsPerChannel { 0 };
    int32_t components { 0 };

    // Looks for the texture by its base name in baseDirectory (never outside it); true when found.
    bool ResolveFileName();
};

// A hook for textures in formats the importer leaves alone. Runs on the main thread.
class TextureMapper {
public:
    virtual ~TextureMapper() = default;
    virtual void Map(TextureLoadingContext& context) = 0;
};

} // namespace engine
