#pragma once

// Encoders for the images tests feed to the decoders, made in memory with libpng and libjpeg.

#include <cstdint>
#include <vector>

namespace ntl::testing {

// Pixels are given rows top first, as image files store them; channels is 1 (grey), 2 (grey and alpha),
// 3 (RGB) or 4 (RGBA).
std::vector<uint8_t> EncodePng(
    int32_t width, int32_t height, int32_t channels, const std::vector<uint8_t>& pixels);
// RGB pixels, rows top first.
std::vector<uint8_t> EncodeJpeg(
    int32_t width, int32_t height, const std::vector<uint8_t>& pixels, int32_t quality = 95);

// A PNG whose header (with a valid CRC) declares the given size, followed by a tiny data chunk.
std::vector<uint8_t> PngDeclaring(uint32_t width, uint32_t height);
// A small valid JPEG with the frame header patched to declare the given size.
std::vector<uint8_t> JpegDeclaring(uint16_t width, uint16_t height);

// width × height RGB(A) pixels of one colour per horizontal band, top band first.
std::vector<uint8_t> Bands(
    int32_t width, int32_t height, int32_t channels, const std::vector<std::vector<uint8_t>>& colours);

} // namespace ntl::testing
