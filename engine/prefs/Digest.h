#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Small hashing helpers over OpenSSL's EVP interfaces, shared by the stores and the platform services.
// Stateless; any thread. Failures of the library itself (which do not happen with sound input) throw
// std::runtime_error.
namespace Digest {

using Sha256Value = std::array<uint8_t, 32>;

Sha256Value Sha256(std::span<const uint8_t> data);
Sha256Value Sha256(std::string_view text);
Sha256Value HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data);
Sha256Value HmacSha256(std::string_view key, std::string_view data);

// Lower-case hexadecimal, two digits per byte.
std::string ToHex(std::span<const uint8_t> bytes);
std::string Sha256Hex(std::string_view text);

// Bytes from the operating system's random source.
std::vector<uint8_t> RandomBytes(size_t count);

inline std::span<const uint8_t> AsBytes(std::string_view text)
{
    return { reinterpret_cast<const uint8_t*>(text.data()), text.size() };
}

} // namespace Digest

} // namespace engine
