#pragma once

// Sample media made on the spot: pictures drawn in code and written with libpng and libjpeg, a sine
// tone as WAV, a cube as OBJ text, and a video in the requested size made by the ffmpeg program.

#include <cstdint>
#include <filesystem>
#include <string>

namespace podium::contentserver {

// A picture of the given size; pattern picks one of a few procedural looks.
void WritePng(const std::filesystem::path& path, int width, int height, int pattern);
void WriteJpeg(const std::filesystem::path& path, int width, int height, int pattern);
void WriteWav(const std::filesystem::path& path, double seconds, double frequency);
void WriteCubeObj(const std::filesystem::path& path);
// False (with a message on stderr) when ffmpeg is not available or fails.
bool WriteVideo(const std::filesystem::path& path, int width, int height, double seconds);

} // namespace podium::contentserver
