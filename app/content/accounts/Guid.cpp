/*
 * Makes random version 4 GUIDs as lowercase text, throwing when OpenSSL's random source fails.
 */
#include "content/accounts/Guid.h"

#include <array>
#include <cstdint>
#include <openssl/rand.h>
#include <stdexcept>

namespace podium {

std::string Guid::NewGuid()
{
    std::array<uint8_t, 16> bytes {};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("The secure random source failed");
    // Sets the version to 4 and the variant bits to 10, so the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t index = 0; index < bytes.size(); ++index) {
        // Gives groups of 8-4-4-4-12 digits: 32 digits and 4 dashes fill the 36 reserved.
        if (index == 4 || index == 6 || index == 8 || index == 10)
            text += '-';
        text += Hex[bytes[index] >> 4];
        text += Hex[bytes[index] & 0x0F];
    }
    return text;
}

} // namespace podium
