/*
 * Decodes TIFF images held in memory into RGBA pixels, bottom row first and with straight alpha.
 * Decode opens the image, checks its size against the texture limits, lets libtiff fill a raster
 * of packed pixels and unpacks that into bytes. libtiff reaches the data through the callbacks
 * below, which work on a copy owned by the image. Data that cannot be opened or decoded gives a
 * null pointer or an empty optional.
 */
#include "engine/backend/assimp/TiffDecoder.h"

#include "engine/render/Texture.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <tiffio.h>

namespace engine {

namespace {

// libtiff reads through these callbacks from a buffer the image owns.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    // Stays between 0 and the buffer's size: ReadProc stops at the end and SeekProc refuses to go
    // past it.
    toff_t offset { 0 };
};

tsize_t ReadProc(thandle_t handle, tdata_t data, tsize_t size)
{
    auto& file = *static_cast<MemoryFile*>(handle);
    if (size <= 0 || file.offset >= file.bytes.size())
        return 0;
    // A read across the end is cut short: with 10 bytes and the offset at 8, a request for 4
    // returns 2.
    const auto count = std::min<toff_t>(static_cast<toff_t>(size), file.bytes.size() - file.offset);
    std::memcpy(data, file.bytes.data() + file.offset, count);
    file.offset += count;
    return static_cast<tsize_t>(count);
}

tsize_t WriteProc(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto& file = *static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file.offset;
    else if (whence == SEEK_END)
        base = file.bytes.size();
    // toff_t is unsigned, so a backward seek arrives as a huge number and the sum wraps to the
    // right place. A target before the start wraps to a value past the end and is refused below;
    // the end itself is allowed.
    const toff_t target = base + offset;
    if (target > file.bytes.size())
        return static_cast<toff_t>(-1);
    file.offset = target;
    return target;
}

int CloseProc(thandle_t)
{
    // There is nothing to close, as the buffer belongs to LibTiffImage.
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return static_cast<MemoryFile*>(handle)->bytes.size();
}

int MapProc(thandle_t, tdata_t*, toff_t*)
{
    // Zero tells libtiff that the data cannot be mapped, so it reads through ReadProc.
    return 0;
}

void UnmapProc(thandle_t, tdata_t, toff_t) { }

void SilenceLibTiff()
{
    // libtiff prints to stderr by default; a bad texture is reported by the importer instead.
    static std::once_flag once;
    // The handlers are global to libtiff and several workers may decode at once, so they are set a
    // single time under call_once.
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

// Refuses zero sides as well, which is how a missing size tag shows up after value_or(0). The
// product is taken in 64 bits so that it cannot wrap.
bool WithinCaps(uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && width <= static_cast<uint32_t>(Texture::MaxSide)
        && height <= static_cast<uint32_t>(Texture::MaxSide)
        && static_cast<int64_t>(width) * height <= Texture::MaxPixels;
}

// Owns the buffer and the libtiff handle that points into it. The buffer sits behind a unique_ptr
// to keep its address fixed, and the destructor closes the handle before the buffer is freed.
class LibTiffImage : public TiffImage {
public:
    explicit LibTiffImage(std::vector<uint8_t> bytes)
        : _file(std::make_unique<MemoryFile>(MemoryFile { std::move(bytes), 0 }))
    {
        _tiff = TIFFClientOpen("texture", "rm", _file.get(), ReadProc, WriteProc, SeekProc, CloseProc,
            SizeProc, MapProc, UnmapProc);
    }
    ~LibTiffImage() override
    {
        if (_tiff)
            TIFFClose(_tiff);
    }
    LibTiffImage(const LibTiffImage&) = delete;
    LibTiffImage& operator=(const LibTiffImage&) = delete;

    bool isOpen() const { return _tiff != nullptr; }

    std::optional<uint32_t> GetField(uint32_t tag) const override
    {
        uint32_t value = 0;
        // libtiff writes through the pointer in the tag's own width, so the variable must match:
        // 32 bits for the two sizes, 16 for the rest. Asking for a tag with a wider value would
        // overrun shortValue.
        if (tag == TagImageWidth || tag == TagImageLength) {
            if (TIFFGetField(_tiff, tag, &value) == 1)
                return value;
            return std::nullopt;
        }
        uint16_t shortValue = 0;
        if (TIFFGetField(_tiff, tag, &shortValue) == 1)
            return shortValue;
        return std::nullopt;
    }

    bool ReadRgbaImage(
        int32_t width, int32_t height, std::span<uint32_t> raster, RasterOrigin origin) override
    {
        const auto imageWidth = GetField(TagImageWidth).value_or(0);
        const auto imageHeight = GetField(TagImageLength).value_or(0);
        // libtiff cannot see how large the raster is, so the caller's size must equal the file's
        // and the raster must hold all of it.
        if (!WithinCaps(imageWidth, imageHeight) || width <= 0 || height <= 0
            || static_cast<uint32_t>(width) != imageWidth || static_cast<uint32_t>(height) != imageHeight
            || raster.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
            return false;
        const int orientation
            = origin == RasterOrigin::BottomLeft ? ORIENTATION_BOTLEFT : ORIENTATION_TOPLEFT;
        // The final 0 lets libtiff carry on after a read error where it can, so a partly damaged
        // image may still count as read.
        return TIFFReadRGBAImageOriented(_tiff, imageWidth, imageHeight, raster.data(), orientation, 0) == 1;
    }

private:
    std::unique_ptr<MemoryFile> _file;
    TIFF* _tiff { nullptr };
};

} // namespace

// Matches the byte order mark, II or MM, followed by 42 in that same byte order.
bool TiffDecoder::LooksLikeTiff(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 4)
        return false;
    return (bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0)
        || (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42);
}

std::unique_ptr<TiffImage> TiffDecoder::Open(std::span<const uint8_t> bytes)
{
    if (!LooksLikeTiff(bytes))
        return nullptr;
    SilenceLibTiff();
    // The bytes are copied, so the image may outlive the caller's span.
    auto image = std::make_unique<LibTiffImage>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (!image->isOpen())
        return nullptr;
    return image;
}

std::optional<RgbaImage> TiffDecoder::Decode(std::span<const uint8_t> bytes)
{
    auto image = Open(bytes);
    if (!image)
        return std::nullopt;
    const auto width = image->GetField(TiffImage::TagImageWidth).value_or(0);
    const auto height = image->GetField(TiffImage::TagImageLength).value_or(0);
    // Checked before the raster is allocated, because a tiny file can claim an enormous size.
    if (!WithinCaps(width, height))
        return std::nullopt;
    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    if (!image->ReadRgbaImage(
            static_cast<int32_t>(width), static_cast<int32_t>(height), raster, RasterOrigin::BottomLeft))
        return std::nullopt;
    RgbaImage result { static_cast<int32_t>(width), static_cast<int32_t>(height), {} };
    result.pixels.resize(raster.size() * 4);
    for (size_t index = 0; index < raster.size(); ++index) {
        const uint32_t value = raster[index];
        result.pixels[index * 4 + 0] = static_cast<uint8_t>(TIFFGetR(value));
        result.pixels[index * 4 + 1] = static_cast<uint8_t>(TIFFGetG(value));
        result.pixels[index * 4 + 2] = static_cast<uint8_t>(TIFFGetB(value));
        result.pixels[index * 4 + 3] = static_cast<uint8_t>(TIFFGetA(value));
        // libtiff hands out premultiplied colour; textures keep straight alpha.
        const uint32_t alpha = TIFFGetA(value);
        // Alpha 0 would divide by zero and 255 changes nothing, so both are skipped. Half the
        // alpha is added to round: component 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
        // component above its alpha, such as 200 at 100, would give 510 and is capped at 255.
        if (alpha > 0 && alpha < 255) {
            for (size_t channel = 0; channel < 3; ++channel) {
                uint8_t& component = result.pixels[index * 4 + channel];
                component
                    = static_cast<uint8_t>(std::min<uint32_t>(255, (component * 255u + alpha / 2) / alpha));
            }
        }
    }
    return result;
}

} // namespace engine
