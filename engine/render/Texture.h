#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

enum class TextureFormat : int32_t {
    RGB8,
    RGBA8,
};

// Bytes per pixel of a format.
constexpr int32_t BytesPerPixel(TextureFormat format)
{
    return format == TextureFormat::RGB8 ? 3 : 4;
}

enum class FilterMode : int32_t {
    Point,
    Bilinear,
    Trilinear,
};

enum class WrapMode : int32_t {
    Clamp,
    Repeat,
    Mirror,
};

enum class Mipmaps : int32_t {
    No,
    Yes,
};

// Pixels in the engine's own layout: rows bottom first, so UV (0, 0) is the image's bottom-left, tightly
// packed in the texture's format. A texture made here owns its GPU name (given by the render back end on
// its first upload) and frees it on Release or destruction; a wrapped external name is never freed here.
// Main thread only, like every asset; the back end reads pixels() and revision() when it draws.
class Texture {
public:
    // Largest side and pixel count Decode accepts; bigger headers are refused before any allocation.
    static constexpr int32_t MaxSide = 16384;
    static constexpr int64_t MaxPixels = 64LL * 1024 * 1024;

    // A texture of the given size with zeroed pixels. Sizes below 1 or over the caps give an empty
    // (0 × 0) texture.
    static std::shared_ptr<Texture> Create(int32_t width, int32_t height,
        TextureFormat format = TextureFormat::RGBA8, Mipmaps mips = Mipmaps::No);
    // A texture that shows a GPU name someone else owns (a video frame, a natively loaded image).
    static std::shared_ptr<Texture> WrapExternal(
        uint32_t glName, int32_t width, int32_t height, TextureFormat format, Mipmaps mips, bool linear);

    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture();

    int32_t width() const { return _width; }
    int32_t height() const { return _height; }
    TextureFormat format() const { return _format; }
    bool mipmaps() const { return _mips == Mipmaps::Yes; }
    // Recorded only: the back ends sample the bytes as stored.
    bool linear() const { return _linear; }
    void setLinear(bool linear) { _linear = linear; }
    FilterMode filter() const { return _filter; }
    void setFilter(FilterMode filter) { _filter = filter; }
    WrapMode wrap() const { return _wrap; }
    void setWrap(WrapMode wrap) { _wrap = wrap; }

    // Decodes a PNG or JPEG into this texture, which takes the image's size and keeps its own format
    // (alpha is dropped for RGB8 and made opaque for RGBA8). Bad or oversized data returns false and
    // leaves the texture as it was.
    bool Decode(std::span<const uint8_t> bytes);
    // Replaces the pixels (rows bottom first, this format, width × height × BytesPerPixel bytes);
    // false when the size does not match.
    bool SetPixels(std::span<const uint8_t> pixels);
    // Takes `pixels` as the new content and hands the previous storage back through it, without a copy
    // (for producers that fill whole pictures elsewhere, video); false, and nothing changed, when the size
    // does not match.
    bool ExchangePixels(std::vector<uint8_t>& pixels);
    // Resizes (and zeroes) the pixels; used by producers that fill the texture in place (video).
    void Resize(int32_t width, int32_t height);

    // The CPU-side copy the back end uploads from; empty for external, render and released textures.
    std::span<const uint8_t> pixels() const { return _pixels; }
    std::span<uint8_t> mutablePixels();
    // Grows on every change of the pixels; the back end uploads when it differs from what it has.
    uint64_t revision() const { return _revision; }
    // Call after writing through mutablePixels().
    void MarkChanged() { ++_revision; }

    // Frees the GPU storage and the pixels now: the size reads 0 and the texture draws as none.
    void Release();

    bool isExternal() const { return _external; }
    bool isRenderTexture() const { return _renderTarget; }
    // The GPU name: the wrapped one, or the one the back end gave (0 before the first upload).
    uint32_t glName() const { return _glName; }
    // For the back ends: the name they created for this texture and the revision it holds.
    void setGlName(uint32_t name, uint64_t uploadedRevision);
    uint64_t uploadedRevision() const { return _uploadedRevision; }

protected:
    // Frees an owned GPU name through the back end that gave it.
    void ReleaseGpuName();

    int32_t _width { 0 };
    int32_t _height { 0 };
    TextureFormat _format { TextureFormat::RGBA8 };
    Mipmaps _mips { Mipmaps::No };
    bool _linear { false };
    FilterMode _filter { FilterMode::Bilinear };
    WrapMode _wrap { WrapMode::Clamp };
    bool _external { false };
    bool _renderTarget { false };
    uint32_t _glName { 0 };
    uint64_t _revision { 0 };
    uint64_t _uploadedRevision { 0 };
    // Render::backendGeneration() when the back end gave _glName: names of a gone back end are not freed.
    uint64_t _nameGeneration { 0 };
    std::vector<uint8_t> _pixels;
};

} // namespace engine
