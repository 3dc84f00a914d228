#pragma once

// The enciphering side of the app's content formats: per-file key texts (an RFC 3394-wrapped AES-256
// key and a CTR counter block, Base64) over the ranges the app deciphers, all under one master key.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace podium::contentserver {

using MasterKey = std::array<uint8_t, 32>;

std::vector<uint8_t> RandomBytes(size_t count);
std::string Base64(const std::vector<uint8_t>& bytes);
std::string Hex(const std::vector<uint8_t>& bytes);
std::optional<MasterKey> ParseHexKey(const std::string& text);

// Where an image's compressed data begins (after the JPEG start-of-scan marker, at the first PNG IDAT
// chunk's data); 0 for other files; nullopt when the file has no such point.
std::optional<size_t> ImageDataOffset(const std::vector<uint8_t>& bytes, const std::string& extension);

// Enciphers the file in place and returns its per-file key text: an image from its data offset (at most
// 1 MiB), a model whole up to 1 MiB or its first and last 512 KiB as one keystream.
std::string EncipherImage(const std::filesystem::path& path, const MasterKey& masterKey);
std::string EncipherModel(const std::filesystem::path& path, const MasterKey& masterKey);

} // namespace podium::contentserver
