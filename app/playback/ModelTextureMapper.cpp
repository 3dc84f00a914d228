/*
 * Logs what is known about a texture and probes its file, and separately converts a TIFF into raw
 * RGBA bytes. The two paths share no state beyond the context they are given. Probing only
 * reports: a missing or unreadable file ends as an error line in the log, and the context gets no
 * pixels from it.
 */
#include "playback/ModelTextureMapper.h"

#include "engine/core/LogSink.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace podium {

namespace {

// The texture caps of the engine's decoders: untrusted sizes are refused before allocating.
constexpr uint32_t MaxSide = 16384;
// 67,108,864 pixels, or 256 MiB at four bytes each. It is tighter than the side cap alone: 16384 x
// 4096 just passes, while 16384 x 16384 is refused.
constexpr uint64_t MaxPixels = 64ULL * 1024 * 1024;

std::string DescribeBytes(const std::vector<uint8_t>& bytes)
{
    return bytes.empty() ? std::string("null") : fmt::format("{0} bytes", bytes.size());
}

} // namespace

void ModelTextureMapper::Map(engine::TextureLoadingContext& context)
{
    context.ResolveFileName();
    engine::LogSink::Write(engine::LogKind::Info, fmt::format("{0}", DescribeBytes(context.rawData)));
    engine::LogSink::Write(engine::LogKind::Info, fmt::format("{0}", DescribeBytes(context.byteData)));
    // The importer hands over no stream of its own: the embedded bytes are the only data it has.
    engine::LogSink::Write(engine::LogKind::Info, fmt::format("{0}", "null"));
    engine::LogSink::Write(engine::LogKind::Info, fmt::format("{0}", DescribeBytes(context.byteData)));
    engine::LogSink::Write(engine::LogKind::Info,
        fmt::format("{0}, {1}, {2}", context.textureFileName, context.resolvedFileName.string(), context.formatHint));
    engine::LogSink::Write(engine::LogKind::Info, "--------------------------------");
    // Both failures are thrown to the catch below, so neither leaves this method. The stream
    // closes at the end of the block without being read.
    try {
        if (context.resolvedFileName.empty())
            throw std::runtime_error("Could not find file [" + context.textureFileName + "]");
        std::ifstream file(context.resolvedFileName, std::ios::binary);
        if (!file)
            throw std::runtime_error(
                "Could not open file [" + context.resolvedFileName.string() + "]: " + std::strerror(errno));
    } catch (const std::exception& error) {
        engine::LogSink::Write(engine::LogKind::Error, error.what());
    }
}

bool ModelTextureMapper::ProcessTiffData(engine::TextureLoadingContext& context, engine::TiffImage& image)
{
    const auto width = image.GetField(engine::TiffImage::TagImageWidth);
    const auto height = image.GetField(engine::TiffImage::TagImageLength);
    if (!width || !height || *width == 0 || *height == 0 || *width > MaxSide || *height > MaxSide
        || static_cast<uint64_t>(*width) * *height > MaxPixels)
        return false;
    std::vector<uint32_t> raster(static_cast<size_t>(*width) * *height);
    if (!image.ReadRgbaImage(static_cast<int32_t>(*width), static_cast<int32_t>(*height), raster,
            engine::RasterOrigin::BottomLeft))
        return false;
    std::vector<uint8_t> bytes(raster.size() * 4);
    // Shifting takes the lowest byte first whatever the machine's byte order: 0xFF332211 becomes
    // 11 22 33 FF, with alpha last.
    for (size_t index = 0; index < raster.size(); ++index) {
        const uint32_t value = raster[index];
        bytes[index * 4] = static_cast<uint8_t>(value & 0xFF);
        bytes[index * 4 + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
        bytes[index * 4 + 2] = static_cast<uint8_t>((value >> 16) & 0xFF);
        bytes[index * 4 + 3] = static_cast<uint8_t>((value >> 24) & 0xFF);
    }
    // The context is written only from here on, after the last step that can return false.
    context.rawData = std::move(bytes);
    context.width = static_cast<int32_t>(*width);
    context.height = static_cast<int32_t>(*height);
    context.bitsPerChannel = 8;
    context.components = 4;
    return true;
}

} // namespace podium
