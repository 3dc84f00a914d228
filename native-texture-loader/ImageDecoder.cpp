/*
 * Turns PNG or JPEG bytes into packed 8-bit pixels no larger than a requested size. DecodeImage
 * drives the work: it checks the header against the caps, settles the target size with FitWithin,
 * runs the decoder for the detected format, and passes the result to DownscaleArea when its size
 * still differs. The downscale works out weights per axis once, then filters rows across and sums
 * them down. Pixel buffers come from AllocatePixels and go back through FreePixels. No state is
 * kept between calls, so calls on different threads don't meet.
 */
#include "native-texture-loader/ImageDecoder.h"

#include "native-texture-loader/DecoderParts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sys/mman.h>

namespace ntl {

namespace detail {

namespace {
constexpr size_t HugePage = 2u * 1024 * 1024;
constexpr size_t HugePageThreshold = 8u * 1024 * 1024;
} // namespace

void* AllocatePixels(size_t bytes)
{
    void* pixels = nullptr;
    if (bytes >= HugePageThreshold) {
        // aligned_alloc wants a size that is a multiple of the alignment, so 9 MB becomes 10 MB
        // here.
        const size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        pixels = std::aligned_alloc(HugePage, rounded);
        if (pixels)
            madvise(pixels, rounded, MADV_HUGEPAGE);
    } else {
        // malloc(0) may return null, which the check below would take for running out of memory.
        pixels = std::malloc(bytes > 0 ? bytes : 1);
    }
    // std::vector expects its allocator to throw and doesn't check for null.
    if (!pixels)
        throw std::bad_alloc();
    return pixels;
}

void FreePixels(void* pixels) noexcept
{
    // free accepts memory from both malloc and aligned_alloc, so the buffer's size isn't needed
    // here.
    std::free(pixels);
}

} // namespace detail

namespace {

// One target pixel's footprint along an axis: the source pixels it covers and how much of each.
struct Footprint {
    int32_t first { 0 };
    int32_t count { 0 };
    // Index in AxisWeights::weights of this footprint's first weight; the next count entries
    // belong to it.
    size_t weightOffset { 0 };
};

// The weights of one axis, kept in one flat array that the footprints slice, which avoids a vector
// per target pixel.
struct AxisWeights {
    std::vector<Footprint> footprints;
    std::vector<float> weights;
};

// Target pixel i covers [i * ratio, (i + 1) * ratio) of the source; each source pixel counts by the
// length of its overlap, normalised so the weights of one target pixel add up to 1.
AxisWeights ComputeAxisWeights(int32_t sourceSize, int32_t targetSize)
{
    AxisWeights axis;
    axis.footprints.resize(static_cast<size_t>(targetSize));
    // For 5 source pixels and 2 target pixels the ratio is 2.5: target 0 takes pixels 0, 1, 2 with
    // weights 0.4, 0.4, 0.2, and target 1 takes pixels 2, 3, 4 with 0.2, 0.4, 0.4.
    const double ratio = static_cast<double>(sourceSize) / targetSize;
    for (int32_t i = 0; i < targetSize; ++i) {
        const double start = i * ratio;
        // Rounding in the product could carry the last end past the source edge.
        const double end = std::min(static_cast<double>(sourceSize), (i + 1) * ratio);
        Footprint& footprint = axis.footprints[static_cast<size_t>(i)];
        footprint.first = static_cast<int32_t>(std::floor(start));
        footprint.weightOffset = axis.weights.size();
        for (int32_t j = footprint.first; j < sourceSize && j < end; ++j) {
            double overlap = std::min<double>(j + 1, end) - std::max<double>(j, start);
            if (overlap <= 0.0)
                continue;
            // Readers pair weights with consecutive pixels from first on, so a push and the count
            // must go together.
            axis.weights.push_back(static_cast<float>(overlap / ratio));
            ++footprint.count;
        }
    }
    return axis;
}

// One source row filtered across into the target width (floats, Channels per pixel).
template <size_t Channels> void FilterRow(const uint8_t* row, const AxisWeights& columns, float* out)
{
    const size_t targetWidth = columns.footprints.size();
    for (size_t x = 0; x < targetWidth; ++x) {
        const Footprint& footprint = columns.footprints[x];
        const float* weights = columns.weights.data() + footprint.weightOffset;
        const uint8_t* pixel = row + static_cast<size_t>(footprint.first) * Channels;
        // Sums stay in floats, so rounding to bytes happens once, after the vertical pass.
        float sum[Channels] = {};
        for (int32_t c = 0; c < footprint.count; ++c, pixel += Channels) {
            for (size_t k = 0; k < Channels; ++k)
                sum[k] += weights[c] * static_cast<float>(pixel[k]);
        }
        for (size_t k = 0; k < Channels; ++k)
            out[x * Channels + k] = sum[k];
    }
}

} // namespace

ImageFormat DetectFormat(const uint8_t* data, size_t size)
{
    static constexpr uint8_t PngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // The length test comes before the comparison, so a short or null buffer is not read.
    if (data && size >= 8 && std::equal(PngSignature, PngSignature + 8, data))
        return ImageFormat::Png;
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

bool ReadImageHeader(
    const uint8_t* data, size_t size, const ImageCaps& caps, ImageHeader& header, std::string& error)
{
    switch (DetectFormat(data, size)) {
    case ImageFormat::Png:
        return detail::ReadPngHeader(data, size, caps, header, error);
    case ImageFormat::Jpeg:
        return detail::ReadJpegHeader(data, size, caps, header, error);
    case ImageFormat::Unknown:
        break;
    }
    error = "not a PNG or JPEG image";
    return false;
}

DecodeResult DecodeImage(const uint8_t* data, size_t size, const DecodeOptions& options)
{
    DecodeResult result;
    if (options.channels != 3 && options.channels != 4) {
        result.error = "unsupported channel count";
        return result;
    }
    ImageHeader header;
    // The caps are enforced here, before the decoder allocates pixels; the error text is already
    // in result.error.
    if (!ReadImageHeader(data, size, options.caps, header, result.error))
        return result;

    int32_t targetWidth = header.width;
    int32_t targetHeight = header.height;
    FitWithin(header.width, header.height, options.maxSize, targetWidth, targetHeight);

    if (header.format == ImageFormat::Png) {
        result.ok = detail::DecodePng(data, size, options.caps, options.channels, result.image, result.error);
    } else {
        // The inverse DCT can halve the image up to three times for free; take the largest such step
        // that still leaves at least the target size, and let the area filter do the rest.
        int32_t denominator = 1;
        // Division rounds up, as libjpeg does for scaled sizes. For 4000x3000 and a target of
        // 900x675, 2 gives 2000x1500 and 4 gives 1000x750, but 8 would give 500x375, so the
        // denominator stays at 4 and the area filter goes from 1000x750 to 900x675.
        while (denominator < 8 && (header.width + denominator * 2 - 1) / (denominator * 2) >= targetWidth
            && (header.height + denominator * 2 - 1) / (denominator * 2) >= targetHeight)
            denominator *= 2;
        result.ok = detail::DecodeJpeg(
            data, size, options.caps, options.channels, denominator, result.image, result.error);
    }
    if (!result.ok)
        return result;
    // DownscaleArea cannot enlarge; the loop above keeps a JPEG at or over the target on both
    // sides.
    if (result.image.width != targetWidth || result.image.height != targetHeight)
        result.image = DownscaleArea(result.image, targetWidth, targetHeight);
    return result;
}

void FitWithin(int32_t width, int32_t height, int32_t maxSize, int32_t& fitWidth, int32_t& fitHeight)
{
    // Set first, so the early return below leaves the original size as the answer.
    fitWidth = width;
    fitHeight = height;
    if (maxSize <= 0 || (width <= maxSize && height <= maxSize) || width <= 0 || height <= 0)
        return;
    // The short side is rounded to nearest: 3000x2000 with maxSize 1024 gives (2000 * 1024 + 1500)
    // / 3000 = 683. The product is 64-bit because it can overflow 32 bits.
    if (width >= height) {
        fitWidth = maxSize;
        fitHeight = static_cast<int32_t>((static_cast<int64_t>(height) * maxSize + width / 2) / width);
    } else {
        fitHeight = maxSize;
        fitWidth = static_cast<int32_t>((static_cast<int64_t>(width) * maxSize + height / 2) / height);
    }
    // A very thin image can round to zero: 5000x2 with maxSize 100 gives a height of 0, raised to
    // 1.
    fitWidth = std::max(fitWidth, 1);
    fitHeight = std::max(fitHeight, 1);
}

DecodedImage DownscaleArea(const DecodedImage& source, int32_t targetWidth, int32_t targetHeight)
{
    DecodedImage target;
    target.channels = source.channels;
    // A target that is empty or larger than the source yields an image of size 0x0 without pixels.
    if (targetWidth <= 0 || targetHeight <= 0 || targetWidth > source.width || targetHeight > source.height)
        return target;
    target.width = targetWidth;
    target.height = targetHeight;
    const auto channels = static_cast<size_t>(source.channels);
    const size_t sourceStride = static_cast<size_t>(source.width) * channels;
    const size_t targetStride = static_cast<size_t>(targetWidth) * channels;
    target.pixels.resize(targetStride * static_cast<size_t>(targetHeight));

    const AxisWeights columns = ComputeAxisWeights(source.width, targetWidth);
    const AxisWeights rows = ComputeAxisWeights(source.height, targetHeight);
    // Separable: each source row is filtered across once (consecutive target rows share at most their
    // boundary row, which stays cached), then rows are summed down into the accumulator.
    std::vector<float> filtered(targetStride);
    std::vector<float> accumulator(targetStride);
    // No source row is numbered -1, so the first row is filtered.
    int32_t filteredRow = -1;
    for (int32_t y = 0; y < targetHeight; ++y) {
        std::fill(accumulator.begin(), accumulator.end(), 0.0f);
        const Footprint& rowFootprint = rows.footprints[static_cast<size_t>(y)];
        for (int32_t r = 0; r < rowFootprint.count; ++r) {
            const int32_t sourceRow = rowFootprint.first + r;
            // With 5 rows going to 2, source row 2 ends the first target row and starts the
            // second; it is filtered once and weighted twice.
            if (sourceRow != filteredRow) {
                const uint8_t* row = source.pixels.data() + static_cast<size_t>(sourceRow) * sourceStride;
                if (channels == 4)
                    FilterRow<4>(row, columns, filtered.data());
                else
                    FilterRow<3>(row, columns, filtered.data());
                filteredRow = sourceRow;
            }
            const float rowWeight = rows.weights[rowFootprint.weightOffset + static_cast<size_t>(r)];
            for (size_t i = 0; i < targetStride; ++i)
                accumulator[i] += rowWeight * filtered[i];
        }
        uint8_t* targetRow = target.pixels.data() + static_cast<size_t>(y) * targetStride;
        // The cast truncates, so adding 0.5 rounds to nearest; the clamp absorbs small float
        // errors above 255.
        for (size_t i = 0; i < targetStride; ++i)
            targetRow[i] = static_cast<uint8_t>(std::clamp(accumulator[i] + 0.5f, 0.0f, 255.0f));
    }
    return target;
}

} // namespace ntl
