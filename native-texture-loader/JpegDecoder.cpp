/*
 * Reads JPEG headers and pixels through libjpeg, turning its errors into a false return with a
 * message. ReadJpegHeader and DecodeJpeg each fill a JpegJob and pass it to RunJpeg, which does
 * the whole libjpeg sequence and stops early for a header. libjpeg reports trouble through the two
 * callbacks, and a fatal error jumps back to the setjmp in RunJpeg, which cleans up. Nothing with
 * a destructor may therefore live in RunJpeg's own frame.
 */
#include "native-texture-loader/DecoderParts.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace ntl::detail {

namespace {

// The error manager must start with jpeg_error_mgr: libjpeg hands it back as that. Everything libjpeg
// touches between setjmp and longjmp lives in this job, outside the frame that calls setjmp.
struct JpegJob {
    jpeg_error_mgr errorManager {};
    jmp_buf jump {};
    // Empty until something fails; callers copy it into their error string.
    char error[JMSG_LENGTH_MAX] {};
    jpeg_decompress_struct info {};
    // Tells the error path whether there is a decompressor to destroy.
    bool created { false };
    const ImageCaps* caps { nullptr };
    int32_t channels { 4 };
    int32_t scaleDenominator { 1 };
    bool headerOnly { false };
    ImageHeader header;
    DecodedImage* image { nullptr };
    // Scratch for one CMYK row. It belongs to the job, so the caller's frame frees it even after a
    // longjmp.
    std::vector<uint8_t> cmykRow;
};

void OnJpegError(j_common_ptr common)
{
    // The cast works because errorManager is the first member of the job.
    auto* job = reinterpret_cast<JpegJob*>(common->err);
    if (job->error[0] == '\0')
        (*common->err->format_message)(common, job->error);
    // libjpeg requires error_exit not to return; its default handler would end the process.
    longjmp(job->jump, 1);
}

void OnJpegMessage(j_common_ptr common, int level)
{
    // Warnings come with level -1, trace messages with 0 or more.
    if (level >= 0)
        return; // trace messages
    // libjpeg pads a file that ends early with grey and calls it a warning; a truncated file is a failure.
    if (common->err->msg_code == JWRN_JPEG_EOF)
        OnJpegError(common);
    ++common->err->num_warnings;
}

// Adobe CMYK JPEGs store inverted channels; the product with K gives the RGB value directly.
void CmykToRgb(const uint8_t* cmyk, uint8_t* out, int32_t width, int32_t channels)
{
    for (int32_t x = 0; x < width; ++x) {
        // Adding 127 rounds the division to nearest: 200 with k 128 gives (25600 + 127) / 255 =
        // 100.
        uint32_t k = cmyk[3];
        out[0] = static_cast<uint8_t>((cmyk[0] * k + 127) / 255);
        out[1] = static_cast<uint8_t>((cmyk[1] * k + 127) / 255);
        out[2] = static_cast<uint8_t>((cmyk[2] * k + 127) / 255);
        if (channels == 4)
            out[3] = 0xFF;
        cmyk += 4;
        out += channels;
    }
}

bool RunJpeg(JpegJob& job, const uint8_t* data, size_t size)
{
    // This fills in the default handlers, so the two overrides must come after it.
    job.info.err = jpeg_std_error(&job.errorManager);
    job.errorManager.error_exit = OnJpegError;
    job.errorManager.emit_message = OnJpegMessage;
    // Must be set before the first libjpeg call that can fail. After a jump only job is used,
    // since other locals may hold stale values.
    if (setjmp(job.jump)) {
        if (job.created)
            jpeg_destroy_decompress(&job.info);
        return false;
    }
    jpeg_create_decompress(&job.info);
    job.created = true;
    jpeg_mem_src(&job.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&job.info, TRUE);
    // Checked before jpeg_start_decompress and the resize, which allocate according to these
    // dimensions.
    if (!FitsCaps(job.info.image_width, job.info.image_height, *job.caps)) {
        std::snprintf(job.error, sizeof(job.error), "image too large");
        jpeg_destroy_decompress(&job.info);
        return false;
    }
    job.header = { ImageFormat::Jpeg, static_cast<int32_t>(job.info.image_width),
        static_cast<int32_t>(job.info.image_height) };
    if (job.headerOnly) {
        jpeg_destroy_decompress(&job.info);
        return true;
    }

    // libjpeg converts YCCK to CMYK but neither of them to RGB, so that last step is done by
    // CmykToRgb.
    bool cmyk = job.info.jpeg_color_space == JCS_CMYK || job.info.jpeg_color_space == JCS_YCCK;
    if (cmyk)
        job.info.out_color_space = JCS_CMYK;
    else
        job.info.out_color_space = job.channels == 4 ? JCS_EXT_RGBA : JCS_EXT_RGB;
    job.info.scale_num = 1;
    job.info.scale_denom = static_cast<unsigned int>(job.scaleDenominator);
    jpeg_start_decompress(&job.info);

    // The output size is known only after jpeg_start_decompress and includes the scaling, rounded
    // up: a width of 1001 at 1/4 becomes 251.
    const auto width = static_cast<int32_t>(job.info.output_width);
    const auto height = static_cast<int32_t>(job.info.output_height);
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(job.channels);
    job.image->width = width;
    job.image->height = height;
    job.image->channels = job.channels;
    job.image->pixels.resize(stride * static_cast<size_t>(height));
    if (cmyk)
        job.cmykRow.resize(static_cast<size_t>(width) * 4);
    // jpeg_read_scanlines advances output_scanline, so the target row is worked out before the
    // call. With 100 rows, scanline 0 lands in row 99.
    while (job.info.output_scanline < job.info.output_height) {
        // The file lists rows top first; the engine keeps them bottom first.
        uint8_t* target = job.image->pixels.data()
            + (height - 1 - static_cast<int32_t>(job.info.output_scanline)) * stride;
        // RGB rows are decoded straight into the image; CMYK rows need four bytes per pixel and go
        // through the scratch row.
        JSAMPROW row = cmyk ? job.cmykRow.data() : target;
        if (jpeg_read_scanlines(&job.info, &row, 1) != 1) {
            std::snprintf(job.error, sizeof(job.error), "JPEG data ends early");
            jpeg_destroy_decompress(&job.info);
            return false;
        }
        if (cmyk)
            CmykToRgb(job.cmykRow.data(), target, width, job.channels);
    }
    jpeg_finish_decompress(&job.info);
    jpeg_destroy_decompress(&job.info);
    return true;
}

} // namespace

bool ReadJpegHeader(
    const uint8_t* data, size_t size, const ImageCaps& caps, ImageHeader& header, std::string& error)
{
    JpegJob job;
    job.caps = &caps;
    job.headerOnly = true;
    if (!RunJpeg(job, data, size)) {
        error = job.error;
        return false;
    }
    header = job.header;
    return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, const ImageCaps& caps, int32_t channels,
    int32_t scaleDenominator, DecodedImage& image, std::string& error)
{
    JpegJob job;
    job.caps = &caps;
    job.channels = channels;
    job.scaleDenominator = scaleDenominator;
    job.image = &image;
    if (!RunJpeg(job, data, size)) {
        error = job.error;
        // Drops rows written before the failure, so the caller gets an empty image.
        image = {};
        return false;
    }
    return true;
}

} // namespace ntl::detail
