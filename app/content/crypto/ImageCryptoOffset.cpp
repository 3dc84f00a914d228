#include "content/crypto/ImageCryptoOffset.h"

#include "engine/text/Ascii.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

namespace podium {

namespace {

constexpr uint8_t PngSignature[8] = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };
constexpr int64_t LargestChunkLength = std::numeric_limits<int32_t>::max();

std::string LowerExtension(std::string_view extension)
{
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    return engine::ToLowerAscii(extension);
}

} // namespace

ImageCryptoOffset::Kind ImageCryptoOffset::KindOfExtension(std::string_view extension)
{
    const std::string lower = LowerExtension(extension);
    if (lower == "jpg" || lower == "jpeg")
        return Kind::Jpeg;
    if (lower == "png")
        return Kind::Png;
    return Kind::Other;
}

ImageCryptoOffset::Kind ImageCryptoOffset::KindOfPath(const std::string& path)
{
    return KindOfExtension(std::filesystem::path(path).extension().string());
}

int64_t ImageCryptoOffset::FindOffset(const std::string& path)
{
    if (path.empty())
        return -1;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return -1;
    const Kind kind = KindOfPath(path);
    if (kind == Kind::Other)
        return 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return -1;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return -1;
    return kind == Kind::Jpeg ? FindJpegOffset(bytes) : FindPngOffset(bytes);
}

int64_t ImageCryptoOffset::FindOffset(std::span<const uint8_t> bytes, std::string_view extension)
{
    switch (KindOfExtension(extension)) {
    case Kind::Jpeg:
        return FindJpegOffset(bytes);
    case Kind::Png:
        return FindPngOffset(bytes);
    case Kind::Other:
        break;
    }
    return 0;
}

int64_t ImageCryptoOffset::FindJpegOffset(std::span<const uint8_t> bytes)
{
    const int64_t length = static_cast<int64_t>(bytes.size());
    if (length < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return -1;
    int64_t position = 2;
    while (position < length) {
        // Everything up to the next FF is either entropy-coded data or padding.
        for (;;) {
            if (position >= length)
                return -1;
            if (bytes[position++] == 0xFF)
                break;
        }
        if (position >= length)
            return -1;
        uint8_t marker = bytes[position++];
        while (marker == 0xFF) { // Fill bytes before the marker.
            if (position >= length)
                return -1;
            marker = bytes[position++];
        }
        if (marker == 0xDA)
            return position;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
            continue;
        if (length - position < 2)
            return -1;
        const int64_t segmentLength = (int64_t { bytes[position] } << 8) | bytes[position + 1];
        position += 2;
        if (segmentLength < 2 || length - position < segmentLength - 2)
            return -1;
        position += segmentLength - 2;
    }
    return -1;
}

int64_t ImageCryptoOffset::FindPngOffset(std::span<const uint8_t> bytes)
{
    const int64_t length = static_cast<int64_t>(bytes.size());
    if (length < 8 || !std::equal(std::begin(PngSignature), std::end(PngSignature), bytes.begin()))
        return -1;
    int64_t position = 8;
    while (position < length) {
        if (length - position < 4)
            return -1;
        const int64_t chunkLength = (int64_t { bytes[position] } << 24)
            | (int64_t { bytes[position + 1] } << 16) | (int64_t { bytes[position + 2] } << 8)
            | int64_t { bytes[position + 3] };
        position += 4;
        // A length beyond the format's limit is damage, not a chunk to skip.
        if (chunkLength > LargestChunkLength || length - position - 4 < chunkLength)
            return -1;
        const bool isData = bytes[position] == 'I' && bytes[position + 1] == 'D' && bytes[position + 2] == 'A'
            && bytes[position + 3] == 'T';
        position += 4;
        if (isData)
            return position;
        position += chunkLength + 4; // Data and checksum; always at least 4 bytes forward.
    }
    return -1;
}

} // namespace podium
