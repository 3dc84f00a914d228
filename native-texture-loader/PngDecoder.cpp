/*
 * Decodes a PNG held in memory into 8-bit pixels, or stops once its header is known. Both entry
 * points fill a PngJob and hand it to RunPng, which gives libpng the job as its error and read
 * context. A libpng error jumps back into RunPng, which frees libpng's structures and returns
 * false; the entry point then copies the text out of the job.
 */
#include "native-texture-loader/DecoderParts.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

namespace ntl::detail {

namespace {

// Everything libpng may touch between setjmp and longjmp lives here, outside the frame that calls
// setjmp, so its values stay defined after a jump.
struct PngJob {
    const uint8_t* data { nullptr };
    size_t size { 0 };
    size_t offset { 0 };
    const ImageCaps* caps { nullptr };
    int32_t channels { 4 };
    bool headerOnly { false };
    ImageHeader header;
    // May stay null when headerOnly is set, since RunPng returns before it touches the image.
    DecodedImage* image { nullptr };
    std::vector<png_bytep> rows;
    char error[160] {};
};

void SetError(PngJob& job, const char* message)
{
    // Copies at most 159 bytes into the zeroed buffer, so a longer message is cut and the last
    // byte stays NUL.
    std::strncpy(job.error, message, sizeof(job.error) - 1);
}

void OnPngError(png_structp png, png_const_charp message)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    // The first message wins, so text stored just before png_error is kept.
    if (job->error[0] == '\0')
        SetError(*job, message ? message : "PNG error");
    // libpng does not allow its error handler to return; this lands at the setjmp in RunPng.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
    // Warnings (bad ancillary chunks, gamma oddities) leave the pixels usable.
}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    // offset grows by lengths that passed this test, so it stays within size and the subtraction
    // cannot wrap. With size 100 and offset 90, a request for 10 bytes passes and one for 11
    // fails.
    if (length > job->size - job->offset) {
        SetError(*job, "truncated PNG data");
        png_error(png, "truncated PNG data");
    }
    std::memcpy(out, job->data + job->offset, length);
    job->offset += length;
}

bool RunPng(PngJob& job)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
    if (!png) {
        SetError(job, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SetError(job, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    png_set_read_fn(png, &job, ReadFromMemory);
    // The caps are checked below, after the header; compressed text or profile chunks cannot balloon.
    png_set_user_limits(png, 0x7FFFFFFFu, 0x7FFFFFFFu);
    png_set_chunk_malloc_max(png, 8u * 1024 * 1024);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // Must come before the buffers below are sized from these dimensions.
    if (!FitsCaps(static_cast<int64_t>(width), static_cast<int64_t>(height), *job.caps)) {
        SetError(job, "image too large");
        png_error(png, "image too large");
    }
    job.header = { ImageFormat::Png, static_cast<int32_t>(width), static_cast<int32_t>(height) };
    if (job.headerOnly) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }

    png_set_expand(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // A palette image has no alpha bit in its colour type; its transparency sits in tRNS, which
    // png_set_expand turns into an alpha channel.
    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    if (job.channels == 4 && !hasAlpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (job.channels == 3 && hasAlpha)
        png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    // Applies the transforms to info, so png_get_rowbytes below describes the converted rows.
    png_read_update_info(png, info);

    size_t stride = static_cast<size_t>(width) * static_cast<size_t>(job.channels);
    // Rows of another length would not fit the buffer: width 10 with 4 channels needs exactly 40
    // bytes.
    if (png_get_rowbytes(png, info) != stride) {
        SetError(job, "unsupported PNG layout");
        png_error(png, "unsupported PNG layout");
    }
    job.image->width = static_cast<int32_t>(width);
    job.image->height = static_cast<int32_t>(height);
    job.image->channels = job.channels;
    job.image->pixels.resize(stride * height);
    // The pointers lead into pixels, which must not be resized after this. With height 3 and
    // stride 40, file row 0 goes to offset 80 and row 2 to offset 0.
    job.rows.resize(height);
    // The file lists rows top first; the engine keeps them bottom first.
    for (png_uint_32 y = 0; y < height; ++y)
        job.rows[y] = job.image->pixels.data() + (height - 1 - y) * stride;
    png_read_image(png, job.rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

bool ReadPngHeader(
    const uint8_t* data, size_t size, const ImageCaps& caps, ImageHeader& header, std::string& error)
{
    PngJob job;
    job.data = data;
    job.size = size;
    job.caps = &caps;
    job.headerOnly = true;
    if (!RunPng(job)) {
        error = job.error;
        return false;
    }
    header = job.header;
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, const ImageCaps& caps, int32_t channels, DecodedImage& image,
    std::string& error)
{
    PngJob job;
    job.data = data;
    job.size = size;
    job.caps = &caps;
    job.channels = channels;
    job.image = &image;
    if (!RunPng(job)) {
        error = job.error;
        // An error in mid-image leaves sizes and some rows behind; the caller gets an empty image
        // instead.
        image = {};
        return false;
    }
    return true;
}

} // namespace ntl::detail
