#include "foundation/HashExt.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace podium::HashExt {

namespace {

// Replaces every character outside ASCII by one "?", as an ASCII encoder with a replacement
// fallback does: a whole multi-byte sequence is one character, a stray byte is one too.
std::string ToAscii(std::string_view text)
{
    std::string ascii;
    ascii.reserve(text.size());
    size_t index = 0;
    while (index < text.size()) {
        const auto lead = static_cast<unsigned char>(text[index]);
        if (lead < 0x80) {
            ascii.push_back(static_cast<char>(lead));
            ++index;
            continue;
        }
        size_t length = 1;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        size_t consumed = 1;
        while (consumed < length && index + consumed < text.size()
            && (static_cast<unsigned char>(text[index + consumed]) & 0xC0) == 0x80)
            ++consumed;
        if (consumed != length)
            consumed = 1; // A broken sequence: its lead byte is one character, the rest are read again.
        ascii.push_back('?');
        index += consumed;
    }
    return ascii;
}

std::string Digest(const EVP_MD* algorithm, std::string_view bytes, bool upperCase)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, algorithm, nullptr) != 1)
        throw std::runtime_error("[HashExt] digest failed");
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0x0F]);
    }
    return hex;
}

} // namespace

std::string hash_SHA256(std::string_view str)
{
    return Digest(EVP_sha256(), ToAscii(str), true);
}

std::string hash_SHA512(std::string_view str)
{
    return Digest(EVP_sha512(), ToAscii(str), true);
}

std::string hash_MD5(std::string_view str)
{
    return Digest(EVP_md5(), str, false);
}

} // namespace podium::HashExt
