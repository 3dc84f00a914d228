/*
 * Saves a picture as a PNG in two layers. WritePng checks the sizes, opens an AtomicFile and lends
 * its descriptor to a stdio stream; WriteRows encodes the pixels into that stream through libpng.
 * Commit comes last, after a successful flush, and every earlier failure returns without reaching
 * it.
 */
#include "engine/backend/sdl/PngWriter.h"

#include "engine/core/Files.h"

#include <cstdio>
#include <memory>
#include <png.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace engine::sdl {

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

bool WriteRows(FILE* file, std::span<const uint8_t> rgba, int32_t width, int32_t height, std::string& error)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so a
    // failure in the png calls below lands in this cleanup branch. Keep objects with destructors
    // out of the code below: the jump would skip them.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        error = "libpng failed while writing";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
        PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding: a width of 100 gives 400 bytes, so row 2 starts at byte
    // 800.
    const size_t stride = static_cast<size_t>(width) * 4;
    // PNG stores the top row first.
    for (int32_t row = height - 1; row >= 0; --row)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(row) * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WritePng(const std::filesystem::path& path, std::span<const uint8_t> rgba, int32_t width, int32_t height,
    std::string& error)
{
    // WriteRows indexes the span unchecked, so the size must match exactly: 2 x 3 pixels need 24
    // bytes. The sign tests come first because a negative size would turn huge in the cast.
    if (width <= 0 || height <= 0
        || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no picture to write";
        return false;
    }
    AtomicFile file(path);
    if (!file.Open(error))
        return false;
    {
        // A stream of its own over the temporary file; the atomic file keeps its descriptor for the sync.
        std::unique_ptr<FILE, FileCloser> stream(::fdopen(::dup(file.descriptor()), "wb"));
        if (!stream) {
            error = "cannot write " + file.temporaryPath().string();
            return false;
        }
        // The flush brings out write errors, such as a full disk, that stdio's buffer would
        // otherwise hide until the close.
        if (!WriteRows(stream.get(), rgba, width, height, error) || std::fflush(stream.get()) != 0) {
            // WriteRows gives its own reason when it fails, so an empty error here means the flush
            // failed.
            if (error.empty())
                error = "cannot write " + file.temporaryPath().string();
            return false;
        }
    }
    // The block above has closed the stream, so no buffered bytes are left to write when the file
    // goes into place.
    if (!file.Commit(error)) {
        error = "cannot put " + path.string() + " in place: " + error;
        return false;
    }
    return true;
}

} // namespace engine::sdl
