#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace podium {

// Finds where the compressed picture data of an image begins: just after the JPEG start-of-scan
// marker, or at the data of the first PNG IDAT chunk. Images are enciphered only from there on, so
// that their headers stay readable. Any other extension gives 0 (the whole file is enciphered).
//
// The search never trusts the file: lengths are read unsigned and compared in 64 bits, a length that
// does not fit a signed 32-bit value counts as damage, every step moves forward, and any read past
// the end ends the search with -1 ("not found"). Stateless; any thread.
class ImageCryptoOffset {
public:
    // -1 for an empty path, a file that does not exist or cannot be read, and when nothing is found.
    static int64_t FindOffset(const std::string& path);
    // The same search over bytes already in memory; `extension` as the file's, with or without the
    // leading point, in any case.
    static int64_t FindOffset(std::span<const uint8_t> bytes, std::string_view extension);

    static int64_t FindJpegOffset(std::span<const uint8_t> bytes);
    static int64_t FindPngOffset(std::span<const uint8_t> bytes);

    enum class Kind { Jpeg, Png, Other };
    // The rule that applies to a file name or extension (compared without the point, in lower case).
    static Kind KindOfExtension(std::string_view extension);
    static Kind KindOfPath(const std::string& path);
};

} // namespace podium
