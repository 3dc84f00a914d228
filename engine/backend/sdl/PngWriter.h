#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace engine::sdl {

// Writes RGBA8 pixels (rows bottom first, as GL reads them) to a PNG file, through a temporary file renamed
// into place, so a failure never leaves half a picture. False with the reason in `error`.
bool WritePng(const std::filesystem::path& path, std::span<const uint8_t> rgba, int32_t width, int32_t height,
    std::string& error);

} // namespace engine::sdl
