/*
 * Builds PNG and JPEG byte streams in memory, plus banded pixels to fill them. Two encoders push
 * real pixels through libpng and libjpeg. The other two return streams whose headers declare
 * whatever size the caller asks for: the PNG is assembled chunk by chunk with its own CRC, while
 * the JPEG starts as an encoded 16 x 16 image and has its frame header overwritten. Calls share no
 * state, and each returns its finished bytes by value.
 */
#include "TestImages.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <stdexcept>

namespace ntl::testing {

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passing null instead would make libpng fall back to its stdio flush, which treats the io pointer
// as a FILE, but here it is a vector.
void FlushNothing(png_structp) { }

uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// The length counts the body alone, while the CRC covers type and body. An empty IEND therefore
// takes 12 bytes: a zero length, the type and the CRC. The type must have at least four
// characters.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body)
{
    PutBigEndian(out, static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

} // namespace

std::vector<uint8_t> EncodePng(
    int32_t width, int32_t height, int32_t channels, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng errors jump back here, so the structs are released before the exception leaves.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, AppendToVector, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
        channels == 4       ? PNG_COLOR_TYPE_RGBA
            : channels == 3 ? PNG_COLOR_TYPE_RGB
            : channels == 2 ? PNG_COLOR_TYPE_GRAY_ALPHA
                            : PNG_COLOR_TYPE_GRAY,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding, so pixels must hold width * height * channels bytes.
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * width * channels));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> EncodeJpeg(
    int32_t width, int32_t height, const std::vector<uint8_t>& pixels, int32_t quality)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    // The error manager must be in place before jpeg_create_compress, which can already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer, libjpeg allocates the output itself and leaves the caller to free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space and reset the quality, so this call sits
    // between the two.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row
            = const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last bytes and sets the final buffer and size, so the copy must come
    // after it.
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> PngDeclaring(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> out = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    std::vector<uint8_t> header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header.insert(header.end(), { 8, 6, 0, 0, 0 }); // 8-bit RGBA, deflate, no filter, no interlace
    PutChunk(out, "IHDR", header);
    // A zlib stream of a few zero bytes: far too little for the declared size.
    PutChunk(out, "IDAT", { 0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01 });
    PutChunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> JpegDeclaring(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> jpeg = EncodeJpeg(16, 16, Bands(16, 16, 3, { { 200, 10, 10 } }));
    // Starts past the two-byte start marker; the bound keeps the write at i + 8 inside the vector.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
        // SOF0..SOF2: FF C0..C2, length (2), precision (1), height (2), width (2).
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) {
            // Height precedes width, high byte first: 300 is stored as 0x01, 0x2C.
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            return jpeg;
        }
    }
    throw std::runtime_error("no frame header in the encoded JPEG");
}

std::vector<uint8_t> Bands(
    int32_t width, int32_t height, int32_t channels, const std::vector<std::vector<uint8_t>>& colours)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * height * channels);
    const auto bands = static_cast<int32_t>(colours.size());
    for (int32_t y = 0; y < height; ++y) {
        // Integer division spreads the rows over the bands: with 5 rows and 2 colours, rows 0 to 2
        // take the first and rows 3 and 4 the second. With more colours than rows, some never
        // appear.
        const auto& colour = colours[static_cast<size_t>(y * bands / height)];
        // Channels the colour lacks become 255, so an RGB colour is opaque in RGBA output; surplus
        // components are ignored.
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < channels; ++c)
                pixels.push_back(
                    c < static_cast<int32_t>(colour.size()) ? colour[static_cast<size_t>(c)] : 255);
    }
    return pixels;
}

} // namespace ntl::testing
