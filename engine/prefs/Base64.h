#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks). Decoding is strict: any character
// outside the alphabet, a wrong length, misplaced padding or non-zero padding bits give nullopt, so a
// damaged text is never half-read. Stateless; any thread.
namespace Base64 {

std::string Encode(std::span<const uint8_t> bytes);
std::string Encode(std::string_view bytes);
std::optional<std::vector<uint8_t>> Decode(std::string_view text);

} // namespace Base64

} // namespace engine
