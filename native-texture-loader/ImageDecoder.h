#pragma once

// PNG and JPEG decoding for the native texture library and the engine's Texture::Decode. Plain C++ with
// no engine types, so both can link it. Every entry point is reentrant and may run on any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ntl {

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
    std::vector<uint8_t> pixels;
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
