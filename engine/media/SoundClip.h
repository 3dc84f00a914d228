#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A short sound held in memory as interleaved float samples in [-1, 1], for one-shots. An asset held by
// shared_ptr; immutable once loaded, so a mixer thread may read it.
class SoundClip {
public:
    // Largest file LoadWav reads; WAV files are untrusted input like any other.
    static constexpr uint64_t MaxFileBytes = 64ull * 1024 * 1024;

    // A RIFF WAVE file with PCM (8, 16, 24 or 32 bit) or 32-bit float samples, 1 to 8 channels. Null
    // (Warning logged) for a missing, oversized or malformed file.
    static std::shared_ptr<SoundClip> LoadWav(const std::filesystem::path& path);
    static std::shared_ptr<SoundClip> ParseWav(std::span<const uint8_t> bytes, std::string name);

    SoundClip(std::string name, int32_t sampleRate, int32_t channels, std::vector<float> samples);

    const std::string& name() const { return _name; }
    int32_t sampleRate() const { return _sampleRate; }
    int32_t channels() const { return _channels; }
    int64_t frames() const { return static_cast<int64_t>(_samples.size()) / _channels; }
    // Seconds.
    double length() const { return static_cast<double>(frames()) / _sampleRate; }
    const std::vector<float>& samples() const { return _samples; }

private:
    std::string _name;
    int32_t _sampleRate;
    int32_t _channels;
    std::vector<float> _samples;
};

} // namespace engine
