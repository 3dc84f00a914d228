#pragma once

// PNG and JPEG decoding for the native texture library and the engine's Texture::Decode. Plain C++ with
// no engine types, so both can link it. Every entry point is reentrant and may run on any thread.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace ntl {

namespace detail {
void* AllocatePixels(size_t bytes);
void FreePixels(void* pixels) noexcept;
} // namespace detail

// Image buffers are large and always written in full, so they skip zero-filling, and big ones sit on
// transparent huge pages: a 64 MB image then costs a few dozen page faults instead of sixteen thousand.
template <typename T> struct PixelAllocator {
    using value_type = T;

    PixelAllocator() = default;
    template <typename U> PixelAllocator(const PixelAllocator<U>&) noexcept { }

    T* allocate(size_t count) { return static_cast<T*>(detail::AllocatePixels(count * sizeof(T))); }
    void deallocate(T* pixels, size_t) noexcept { detail::FreePixels(pixels); }
    // Default-initialise (leave bytes as they are) instead of value-initialising on resize.
    template <typename U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <typename U, typename... Args> void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

using PixelVector = std::vector<uint8_t, PixelAllocator<uint8_t>>;

// Untrusted files must not be able to ask for unbounded memory: the header is checked against these
// before a single pixel is allocated.
struct ImageCaps {
    int32_t maxSide { 16384 };
    int64_t maxPixels { 64LL * 1024 * 1024 };
};

enum class ImageFormat : int32_t {
    Unknown,
    Png,
    Jpeg,
};

// Tightly packed 8-bit pixels with `channels` (3 RGB or 4 RGBA) per pixel, rows bottom first.
struct DecodedImage {
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t channels { 4 };
    PixelVector pixels;
};

struct DecodeResult {
    bool ok { false };
    // Why it failed, for a log line; empty on success.
    std::string error;
    DecodedImage image;
};

struct ImageHeader {
    ImageFormat format { ImageFormat::Unknown };
    int32_t width { 0 };
    int32_t height { 0 };
};

// Recognises the format by its signature.
ImageFormat DetectFormat(const uint8_t* data, size_t size);

// Reads only the header. False (with error) for an unknown format, a broken header or a size over the caps.
bool ReadImageHeader(
    const uint8_t* data, size_t size, const ImageCaps& caps, ImageHeader& header, std::string& error);

struct DecodeOptions {
    ImageCaps caps {};
    // 3 or 4.
    int32_t channels { 4 };
    // When above 0, the result is scaled down (area filter, aspect kept) so that its larger side is at most
    // this. JPEGs take a first exact power-of-two step inside the decoder when that is cheaper.
    int32_t maxSize { 0 };
};

// Decodes a whole PNG or JPEG. A truncated or corrupt file fails; nothing partial is returned.
DecodeResult DecodeImage(const uint8_t* data, size_t size, const DecodeOptions& options);

// The size that fits within maxSize on its larger side while keeping the aspect (each side at least 1);
// the size itself when it already fits or maxSize <= 0.
void FitWithin(int32_t width, int32_t height, int32_t maxSize, int32_t& fitWidth, int32_t& fitHeight);

// Area-filter (box average over the exact source footprint) resample of `source` to targetWidth ×
// targetHeight, which must not exceed the source size. Row order is kept.
DecodedImage DownscaleArea(const DecodedImage& source, int32_t targetWidth, int32_t targetHeight);

} // namespace ntl
