/*
 * Produces sample pictures, a tone, a cube and a video. Both picture writers take their RGB rows
 * from DrawPixels, so a PNG and a JPEG with the same size and pattern start from identical pixels.
 * WAV and OBJ are written byte by byte and as text, while video is left to an ffmpeg child
 * process. The writers expect the target folder to exist; most failures are thrown, but video
 * failure is a false result so that the caller can go on without it.
 */
#include "SampleMedia.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <jpeglib.h>
#include <memory>
#include <png.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace podium::contentserver {

namespace {

// Returns three bytes per pixel, row after row from the top, with no padding between rows; the
// writers compute their row addresses from that layout.
std::vector<uint8_t> DrawPixels(int width, int height, int pattern)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Coordinates run from 0 up to but not including 1, so a thumbnail shows the same
            // scene as its full picture.
            const double u = double(x) / width;
            const double v = double(y) / height;
            double red = 0, green = 0, blue = 0;
            switch (pattern % 4) {
            case 0: // a sunset: warm sky over a dark sea, with a sun
                red = 0.9 - 0.3 * v;
                // The comparison counts as 1 or 0, which drops the gradient below the horizon and
                // leaves green at 0.4.
                green = 0.4 + 0.3 * (1 - v) * (v < 0.6);
                blue = v < 0.6 ? 0.3 + 0.2 * v : 0.35;
                // Scaling the vertical distance by height / width measures both axes in picture
                // widths and keeps the sun round: at 1280 by 640 its radius is about 102 pixels.
                if (std::hypot(u - 0.5, (v - 0.55) * height / width) < 0.08)
                    red = 1, green = 0.85, blue = 0.4;
                break;
            case 1: // a panorama: sky, horizon and ground around a full turn
                red = v < 0.5 ? 0.4 + 0.4 * v : 0.3 + 0.2 * std::sin(u * 40);
                green = v < 0.5 ? 0.6 + 0.3 * v : 0.5;
                blue = v < 0.5 ? 0.95 : 0.2;
                break;
            case 2: // checks
                // Squares are 32 pixels whatever the size, so a 1024-wide picture has 32 across
                // and its 256-wide thumbnail only 8.
                red = green = blue = ((x / 32 + y / 32) % 2) ? 0.9 : 0.2;
                red *= u;
                break;
            default: // rings
                red = 0.5 + 0.5 * std::sin(std::hypot(u - 0.5, v - 0.5) * 60);
                green = 0.5 + 0.5 * std::cos(u * 12);
                blue = 0.6;
            }
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            // Clamping comes first because converting an out-of-range double to a byte is
            // undefined.
            pixel[0] = static_cast<uint8_t>(std::clamp(red, 0.0, 1.0) * 255);
            pixel[1] = static_cast<uint8_t>(std::clamp(green, 0.0, 1.0) * 255);
            pixel[2] = static_cast<uint8_t>(std::clamp(blue, 0.0, 1.0) * 255);
        }
    }
    return pixels;
}

// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

} // namespace

void WritePng(const std::filesystem::path& path, int width, int height, int pattern)
{
    const auto pixels = DrawPixels(width, height, pattern);
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a nonzero result. Objects with destructors
    // must be created above this point, because the jump would skip those made after it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write " + path.string());
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<size_t>(y) * width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

void WriteJpeg(const std::filesystem::path& path, int width, int height, int pattern)
{
    const auto pixels = DrawPixels(width, height, pattern);
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    jpeg_compress_struct compressor {};
    jpeg_error_mgr errors {};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    jpeg_stdio_dest(&compressor, file.get());
    compressor.image_width = static_cast<JDIMENSION>(width);
    compressor.image_height = static_cast<JDIMENSION>(height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // Needs in_color_space already set, and would overwrite a quality chosen earlier.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 85, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    // libjpeg advances next_scanline itself with every row written.
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row
            = const_cast<JSAMPROW>(&pixels[static_cast<size_t>(compressor.next_scanline) * width * 3]);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    // Writes out the remaining compressed data, so it must run while the file is still open.
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
}

void WriteWav(const std::filesystem::path& path, double seconds, double frequency)
{
    constexpr uint32_t sampleRate = 44100;
    const auto samples = static_cast<uint32_t>(seconds * sampleRate);
    std::ofstream file(path, std::ios::binary);
    // Writes the host's byte order, which matches the little-endian WAV layout only on a
    // little-endian machine.
    auto put32 = [&](uint32_t value) { file.write(reinterpret_cast<const char*>(&value), 4); };
    auto put16 = [&](uint16_t value) { file.write(reinterpret_cast<const char*>(&value), 2); };
    file << "RIFF";
    // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
    // header, then two per sample. Six seconds are 264600 samples, or 529200 data bytes.
    put32(36 + samples * 2);
    file << "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(sampleRate);
    put32(sampleRate * 2);
    put16(2);
    put16(16);
    file << "data";
    put32(samples * 2);
    for (uint32_t index = 0; index < samples; ++index) {
        // Fades in and out over 2000 samples, about 45 ms, because an abrupt start or end would
        // click.
        const double envelope = std::min(1.0, std::min(index, samples - index) / 2000.0);
        // Going through int16_t keeps the bit pattern of negative samples.
        put16(static_cast<uint16_t>(
            static_cast<int16_t>(12000 * envelope * std::sin(2 * M_PI * frequency * index / sampleRate))));
    }
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

// Twelve triangles over eight shared corners. Each "1//1" is a vertex and a normal index, counted
// from 1, with the texture index left empty.
void WriteCubeObj(const std::filesystem::path& path)
{
    std::ofstream file(path);
    file << "# A unit cube\n"
            "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
            "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
            "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n"
            "f 1//1 3//1 2//1\nf 1//1 4//1 3//1\nf 5//2 6//2 7//2\nf 5//2 7//2 8//2\n"
            "f 1//3 2//3 6//3\nf 1//3 6//3 5//3\nf 4//4 8//4 7//4\nf 4//4 7//4 3//4\n"
            "f 1//5 5//5 8//5\nf 1//5 8//5 4//5\nf 2//6 3//6 7//6\nf 2//6 7//6 6//6\n";
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

bool WriteVideo(const std::filesystem::path& path, int width, int height, double seconds)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string duration = std::to_string(seconds);
    const std::string video = "testsrc2=size=" + size + ":rate=25:duration=" + duration;
    const std::string audio = "sine=frequency=440:duration=" + duration;
    // Run without a shell: the folder comes from the command line and must not be read as shell text.
    std::vector<std::string> arguments { "ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
        video, "-f", "lavfi", "-i", audio, "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-shortest", "-movflags", "+faststart", path.string() };
    // The argument list is made before the fork: the child of a process with other threads may only
    // call async-signal-safe functions, and an allocation there can wait forever on a lock another
    // thread held at the fork.
    std::vector<char*> argv;
    // These pointers lead into the strings of arguments, which must not be changed or resized
    // before the exec.
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    // execvp finds the end of the list by this null.
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::execvp("ffmpeg", argv.data());
        // Reached only if ffmpeg could not be started. _exit skips the exit handlers and stream
        // buffers copied from the parent.
        _exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A failed start (127), an ffmpeg error and death by a signal all fall through to the message.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    std::cerr << "content-server: ffmpeg could not make " << path << " (is ffmpeg installed?)\n";
    return false;
}

} // namespace podium::contentserver
