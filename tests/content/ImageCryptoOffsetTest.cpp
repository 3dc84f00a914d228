/*
 * Builds small JPEG and PNG byte sequences, whole and damaged, and checks the offset that
 * ImageCryptoOffset finds in them. Each table case runs twice, once on the bytes with an explicit
 * extension and once on a file whose name carries that extension, so both overloads must agree. A
 * last test covers paths that lead to no readable file.
 */
#include "content/crypto/ImageCryptoOffset.h"

#include "ContentTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace podium {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes `left` by value, so a chain of pieces grows its own copy and shared constants such as Soi
// can start many cases.
Bytes operator+(Bytes left, const Bytes& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// A JPEG segment: marker, big-endian length counting itself, then `payload` filler bytes.
Bytes Segment(uint8_t marker, size_t payload)
{
    // The stored length counts its own two bytes but not the marker, so a segment takes payload +
    // 4 bytes in all: a payload of 14 stores 16 and occupies 18.
    const size_t length = payload + 2;
    Bytes bytes { 0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF) };
    bytes.resize(bytes.size() + payload, 0x11);
    return bytes;
}

const Bytes Soi { 0xFF, 0xD8 };
// The length 8 covers itself and six header bytes; AB CD stand for the scan data behind it.
const Bytes Sos { 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0xAB, 0xCD };

// `length` is what the chunk claims and `dataSize` what it really holds, so a case can make them
// disagree. The checksum stays filler, so the IDAT case can succeed only if the search does not
// verify checksums.
Bytes Chunk(uint32_t length, const char* type, size_t dataSize)
{
    Bytes bytes(8 + dataSize + 4, 0x22); // Length, type, data and checksum.
    for (size_t index = 0; index < 4; ++index) {
        bytes[index] = static_cast<uint8_t>(length >> (24 - 8 * index));
        bytes[4 + index] = static_cast<uint8_t>(type[index]);
    }
    return bytes;
}

const Bytes PngSignature { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };

TEST(ImageCryptoOffsetSearch, FindsTheFirstScanOrImageData)
{
    struct Case {
        const char* name;
        const char* extension;
        Bytes bytes;
        // Counts from the start of the file: just past the FF DA marker for JPEG, the first IDAT
        // data byte for PNG, 0 for other extensions and -1 when nothing is found.
        int64_t offset;
    };
    // The first PNG case adds up to 8 + 25 + 18 + 8 = 59. In the crafted length case, 0xFFFFFFF4
    // plus the 12 bytes around the data wraps to 0 in 32 bits, so a search stepping in that width
    // would stay on the same chunk forever. The overrun case shows that meeting IDAT is not
    // enough: it claims 9 bytes and has 1, which gives -1.
    const Case cases[] = {
        { "JPEG after APP0 and DQT", "jpg", Soi + Segment(0xE0, 14) + Segment(0xDB, 65) + Sos,
            2 + 18 + 69 + 2 },
        { "JPEG with fill bytes and standalone markers", "jpeg",
            Soi + Bytes { 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xD0, 0x00, 0x7A, 0xFF, 0xD9 } + Segment(0xE1, 3)
                + Sos,
            2 + 10 + 7 + 2 },
        { "JPEG without a scan", "jpg", Soi + Segment(0xE0, 14), -1 },
        { "JPEG ending on FF", "jpg", Soi + Bytes { 0xFF }, -1 },
        { "JPEG ending in fill bytes", "jpg", Soi + Bytes { 0xFF, 0xFF, 0xFF }, -1 },
        { "JPEG segment longer than the file", "jpg", Soi + Bytes { 0xFF, 0xDB, 0x00, 0x43, 0x00 }, -1 },
        { "JPEG segment length below 2", "jpg", Soi + Bytes { 0xFF, 0xDB, 0x00, 0x01 } + Sos, -1 },
        { "JPEG length cut short", "jpg", Soi + Bytes { 0xFF, 0xDB, 0x00 }, -1 },
        { "JPEG without its start marker", "jpg", Segment(0xE0, 14) + Sos, -1 },
        { "JPEG of one byte", "jpg", Bytes { 0xFF }, -1 },
        { "PNG after IHDR and PLTE", "png",
            PngSignature + Chunk(13, "IHDR", 13) + Chunk(6, "PLTE", 6) + Chunk(4, "IDAT", 4),
            8 + 25 + 18 + 8 },
        { "PNG with a crafted huge length", "png",
            PngSignature + Chunk(0xFFFFFFF4u, "tEXt", 4) + Chunk(4, "IDAT", 4), -1 },
        { "PNG with a length past 2^31-1", "png", PngSignature + Chunk(0x80000000u, "tEXt", 0), -1 },
        { "PNG with trailing bytes after IEND", "png",
            PngSignature + Chunk(13, "IHDR", 13) + Chunk(0, "IEND", 0) + Bytes { 1, 2 }, -1 },
        { "PNG whose chunk overruns the file", "png",
            PngSignature + Bytes { 0, 0, 0, 9, 'I', 'D', 'A', 'T', 1 }, -1 },
        { "PNG with a wrong signature", "png",
            Bytes { 0x89, 'P', 'N', 'X', 0x0D, 0x0A, 0x1A, 0x0A } + Chunk(4, "IDAT", 4), -1 },
        { "PNG of signature only", "png", PngSignature, -1 },
        { "upper-case extension", "JPG", Soi + Sos, 4 },
        { "other extension", "bmp", Bytes { 1, 2, 3 }, 0 },
        { "no extension", "", Bytes { 1, 2, 3 }, 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ImageCryptoOffset::FindOffset(test.bytes, test.extension), test.offset);
        testing::TempCacheDir dir;
        const std::string name = std::string("image") + (*test.extension ? "." : "") + test.extension;
        const auto path = dir.root() / name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before FindOffset opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(test.bytes.data()),
                static_cast<std::streamsize>(test.bytes.size()));
        EXPECT_EQ(ImageCryptoOffset::FindOffset(path.string()), test.offset);
    }
}

TEST(ImageCryptoOffsetSearch, MissingFilesAreNotFound)
{
    testing::TempCacheDir dir;
    EXPECT_EQ(ImageCryptoOffset::FindOffset(""), -1);
    EXPECT_EQ(ImageCryptoOffset::FindOffset((dir.root() / "absent.jpg").string()), -1);
    // An extension that is neither JPEG nor PNG gives 0 for an existing file, so a missing one
    // must be told apart before that rule applies.
    EXPECT_EQ(ImageCryptoOffset::FindOffset((dir.root() / "absent.bin").string()), -1);
    EXPECT_EQ(ImageCryptoOffset::FindOffset(dir.root().string()), -1) << "a directory is no image";
}

} // namespace
} // namespace podium
