// Decode (and scale down) a 4096 × 4096 JPEG through the native texture library, the way the app loads
// full-size content images, beside libjpeg itself decoding the same bytes in this process to the same
// pixels (RGBA, rows bottom first). run.sh also times djpeg on the same file.

#include "TestImages.h"
#include "native-texture-loader/ImageDecoder.h"
#include "native-texture-loader/native_texture_loader.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace {

constexpr int32_t Side = 4096;

// Smooth gradients with fine texture on top, so the file compresses like a photograph rather than a flat
// colour.
std::vector<uint8_t> PhotoLikePixels()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(Side) * Side * 3);
    uint32_t noise = 12345;
    for (int32_t y = 0; y < Side; ++y) {
        for (int32_t x = 0; x < Side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>((noise >> 24) & 31) - 16;
            const float fx = static_cast<float>(x) / Side;
            const float fy = static_cast<float>(y) / Side;
            const int r = static_cast<int>(128 + 100 * std::sin(fx * 9.0f + fy * 3.0f)) + grain;
            const int g = static_cast<int>(128 + 90 * std::cos(fy * 7.0f - fx * 2.0f)) + grain;
            const int b = static_cast<int>(110 + 80 * std::sin((fx + fy) * 13.0f)) + grain;
            uint8_t* pixel = pixels.data() + (static_cast<size_t>(y) * Side + x) * 3;
            pixel[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
            pixel[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            pixel[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        }
    }
    return pixels;
}

// The JPEG is made once; with PODIUM_BENCH_JPEG set it is also written there for djpeg.
const std::vector<uint8_t>& TheJpeg()
{
    static const std::vector<uint8_t> jpeg = [] {
        auto bytes = ntl::testing::EncodeJpeg(Side, Side, PhotoLikePixels(), 90);
        if (const char* path = std::getenv("PODIUM_BENCH_JPEG")) {
            std::ofstream file(path, std::ios::binary);
            file.write(
                reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!file)
                throw std::runtime_error("cannot write the benchmark JPEG");
        }
        return bytes;
    }();
    return jpeg;
}

// Enqueue, then issue the render event until the request is done: the whole road of one native load
// (copy, worker decode, RGBA bottom-first conversion, scaling, headless upload).
void NativeLoad(benchmark::State& state)
{
    const auto& jpeg = TheJpeg();
    const auto maxSize = static_cast<int32_t>(state.range(0));
    int32_t width = 0;
    for (auto _ : state) {
        const int32_t id = EnqueueBytes(jpeg.data(), static_cast<int32_t>(jpeg.size()), maxSize, 1);
        // The app polls once a frame; a short sleep keeps this thread from competing with the worker.
        while (!IsRequestDone(id)) {
            GetRenderEventFunc()(id);
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        width = GetRequestWidth(id);
        FreeRequest(id);
    }
    if (width == 0)
        state.SkipWithError("the native load failed");
    state.counters["width"] = width;
}
BENCHMARK(NativeLoad)
    ->Arg(4096)
    ->Arg(2048)
    ->Arg(1500)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

// The decoder alone, on the calling thread.
void DecodeOnly(benchmark::State& state)
{
    const auto& jpeg = TheJpeg();
    ntl::DecodeOptions options;
    options.maxSize = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        auto result = ntl::DecodeImage(jpeg.data(), jpeg.size(), options);
        benchmark::DoNotOptimize(result.image.pixels.data());
    }
}
BENCHMARK(DecodeOnly)->Arg(4096)->Arg(1500)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The anchor: plain libjpeg from memory to RGBA, each row written bottom first, as DecodeOnly delivers.
void LibjpegRgba(benchmark::State& state)
{
    const auto& jpeg = TheJpeg();
    for (auto _ : state) {
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&info);
        const size_t stride = static_cast<size_t>(info.output_width) * 4;
        // A new buffer for every image, left uninitialised, as the decoder's own.
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[stride * info.output_height]);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.get() + (info.output_height - 1 - info.output_scanline) * stride;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.get());
    }
}
BENCHMARK(LibjpegRgba)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
