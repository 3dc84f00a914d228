#pragma once

#include <string>
#include <string_view>

namespace podium {

// Hexadecimal digests of texts (OpenSSL EVP). Stateless; any thread. A failure of the library itself
// throws std::runtime_error.
namespace HashExt {

// SHA-256 of the text's ASCII form (each character outside ASCII, and each byte that is not valid
// UTF-8, becomes "?"), as 64 upper-case hexadecimal digits.
std::string hash_SHA256(std::string_view str);
// SHA-512 of the text's ASCII form, as 128 upper-case hexadecimal digits.
std::string hash_SHA512(std::string_view str);
// MD5 of the text's UTF-8 bytes, as 32 lower-case hexadecimal digits.
std::string hash_MD5(std::string_view str);

} // namespace HashExt

} // namespace podium
