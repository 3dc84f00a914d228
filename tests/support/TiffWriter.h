#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// A little-endian, uncompressed, RGBA TIFF of width × height whose pixels are given top row first.
class TiffWriter {
public:
    static std::vector<uint8_t> Make(
        uint32_t width, uint32_t height, const std::vector<uint8_t>& rgbaTopFirst)
    {
        TiffWriter out;
        out.Bytes({ 'I', 'I', 42, 0 });
        out.Long(8); // the directory follows the header
        const uint16_t entries = 11;
        const uint32_t bitsOffset = 8 + 2 + entries * 12 + 4;
        const uint32_t pixelsOffset = bitsOffset + 8;
        out.Short(entries);
        out.Entry(256, 4, 1, width);
        out.Entry(257, 4, 1, height);
        out.Entry(258, 3, 4, bitsOffset);
        out.Entry(259, 3, 1, 1); // no compression
        out.Entry(262, 3, 1, 2); // RGB
        out.Entry(273, 4, 1, pixelsOffset);
        out.Entry(277, 3, 1, 4); // samples per pixel
        out.Entry(278, 4, 1, height); // rows per strip
        out.Entry(279, 4, 1, static_cast<uint32_t>(rgbaTopFirst.size()));
        out.Entry(284, 3, 1, 1); // chunky
        out.Entry(338, 3, 1, 2); // unassociated alpha
        out.Long(0); // no next directory
        for (int index = 0; index < 4; ++index)
            out.Short(8);
        out.Bytes(rgbaTopFirst);
        return out._bytes;
    }

private:
    void Bytes(const std::vector<uint8_t>& bytes) { _bytes.insert(_bytes.end(), bytes.begin(), bytes.end()); }
    void Short(uint16_t value) { Bytes({ static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8) }); }
    void Long(uint32_t value)
    {
        Short(static_cast<uint16_t>(value));
        Short(static_cast<uint16_t>(value >> 16));
    }
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        Short(tag);
        Short(type);
        Long(count);
        if (type == 3 && count == 1) {
            Short(static_cast<uint16_t>(value));
            Short(0);
        } else {
            Long(value);
        }
    }
    std::vector<uint8_t> _bytes;
};

} // namespace testsupport
