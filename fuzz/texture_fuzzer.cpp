// The PNG and JPEG texture decoders on arbitrary bytes, with caps small enough that a hostile header
// cannot make one input take seconds. The first byte picks the channels and a size limit.

#include "native-texture-loader/ImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    ntl::DecodeOptions options;
    options.caps.maxSide = 2048;
    options.caps.maxPixels = 1 << 20;
    options.channels = (data[0] & 1) ? 3 : 4;
    options.maxSize = (data[0] & 2) ? 0 : 1 + data[0] / 4;
    const auto result = ntl::DecodeImage(data + 1, size - 1, options);
    if (!result.ok)
        return 0;
    const auto& image = result.image;
    const size_t expected = static_cast<size_t>(image.width) * static_cast<size_t>(image.height)
        * static_cast<size_t>(image.channels);
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected) {
        std::fprintf(stderr, "invariant broken: decoded pixels do not match the image's size\n");
        std::abort();
    }
    return 0;
}
