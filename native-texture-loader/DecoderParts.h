#pragma once

// Internal to the decoder: one function pair per file format.

#include "native-texture-loader/ImageDecoder.h"

namespace ntl::detail {

inline bool FitsCaps(int64_t width, int64_t height, const ImageCaps& caps)
{
    return width > 0 && height > 0 && width <= caps.maxSide && height <= caps.maxSide
        && width * height <= caps.maxPixels;
}

bool ReadPngHeader(
    const uint8_t* data, size_t size, const ImageCaps& caps, ImageHeader& header, std::string& error);
bool DecodePng(const uint8_t* data, size_t size, const ImageCaps& caps, int32_t channels, DecodedImage& image,
    std::string& error);

bool ReadJpegHeader(
    const uint8_t* data, size_t size, const ImageCaps& caps, ImageHeader& header, std::string& error);
// scaleDenominator (1, 2, 4 or 8) shrinks the image inside the decoder's inverse DCT.
bool DecodeJpeg(const uint8_t* data, size_t size, const ImageCaps& caps, int32_t channels,
    int32_t scaleDenominator, DecodedImage& image, std::string& error);

} // namespace ntl::detail
