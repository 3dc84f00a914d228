/*
 * Reads a WAV file into floating-point samples from -1 to 1, with the channels interleaved.
 * LoadWav checks the size and reads the whole file into memory, ParseWav walks the chunks until a
 * data chunk follows a format chunk, and DecodeSample converts one sample at a time. A refusal
 * logs a warning and returns null. The helpers do no bounds checks of their own and rely on those
 * in ParseWav.
 */
#include "engine/media/SoundClip.h"

#include "engine/core/LogSink.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

namespace engine {

namespace {

// Puts the little-endian bytes together one by one, so neither alignment nor the host's byte order
// matters: 44 AC 00 00 in hex gives 68 + 172 * 256 = 44100.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8)
        | (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

bool TagIs(std::span<const uint8_t> bytes, size_t at, const char* tag)
{
    // Compares exactly four bytes, so the space in "fmt " is part of the tag.
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

struct WavFormat {
    uint16_t encoding { 0 }; // 1 PCM, 3 float
    int32_t channels { 0 };
    int32_t sampleRate { 0 };
    int32_t bitsPerSample { 0 };
};

float DecodeSample(const uint8_t* sample, const WavFormat& format)
{
    if (format.encoding == 3) {
        float value;
        // Copied because a sample may start at an address that is not aligned for a float.
        std::memcpy(&value, sample, 4);
        if (!(value == value))
            return 0.0f; // NaN
        return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
    }
    switch (format.bitsPerSample) {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1 and 255 gives 127 / 128,
        // about 0.992.
        return (static_cast<float>(sample[0]) - 128.0f) / 128.0f;
    case 16:
        return static_cast<float>(static_cast<int16_t>(sample[0] | (sample[1] << 8))) / 32768.0f;
    case 24: {
        int32_t value = sample[0] | (sample[1] << 8) | (sample[2] << 16);
        // Extends the sign of a 24-bit value: 0xFFFFFF is 16777215, and taking away 16777216
        // leaves -1.
        if (value & 0x800000)
            value -= 0x1000000;
        return static_cast<float>(value) / 8388608.0f;
    }
    // Only 32-bit PCM gets here, as ParseWav admits no other width and floats have returned above.
    default: {
        const uint32_t raw = static_cast<uint32_t>(sample[0]) | (static_cast<uint32_t>(sample[1]) << 8)
            | (static_cast<uint32_t>(sample[2]) << 16) | (static_cast<uint32_t>(sample[3]) << 24);
        return static_cast<float>(static_cast<int32_t>(raw)) / 2147483648.0f;
    }
    }
}

std::shared_ptr<SoundClip> Fail(const std::string& name, const char* reason)
{
    LogSink::Warning("[Audio] cannot read sound [" + name + "]: " + reason);
    return nullptr;
}

} // namespace

SoundClip::SoundClip(std::string name, int32_t sampleRate, int32_t channels, std::vector<float> samples)
    : _name(std::move(name))
    , _sampleRate(sampleRate > 0 ? sampleRate : 48000)
    , _channels(channels > 0 ? channels : 1)
    , _samples(std::move(samples))
{
    // Drops an incomplete last frame: 7 samples in 2 channels become 6. It uses _channels, which
    // is at least 1, and not the parameter, which may be 0.
    _samples.resize(_samples.size() - _samples.size() % static_cast<size_t>(_channels));
}

std::shared_ptr<SoundClip> SoundClip::LoadWav(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return Fail(name, "no such file");
    // Tested before the buffer is allocated, so the limit also bounds the memory used.
    if (size > MaxFileBytes)
        return Fail(name, "file too large");
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A file that shrank after its size was taken reads short and fails here.
    if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return Fail(name, "unreadable file");
    return ParseWav(bytes, name);
}

std::shared_ptr<SoundClip> SoundClip::ParseWav(std::span<const uint8_t> bytes, std::string name)
{
    // The header is 12 bytes: a tag, a size and the form type. The size is not looked at; the real
    // byte count decides.
    if (bytes.size() < 12 || !TagIs(bytes, 0, "RIFF") || !TagIs(bytes, 8, "WAVE"))
        return Fail(name, "not a RIFF WAVE file");
    std::optional<WavFormat> format;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        // Kept in 64 bits so that adding a size near the 32-bit limit to the position below cannot
        // wrap around.
        const uint64_t chunkSize = ReadU32(bytes, at + 4);
        const size_t body = at + 8;
        const uint64_t available = bytes.size() - body;
        if (TagIs(bytes, at, "fmt ")) {
            // The fields read below end at byte 16, the last one being two bytes at offset 14.
            if (chunkSize < 16 || chunkSize > available)
                return Fail(name, "broken format chunk");
            WavFormat parsed;
            parsed.encoding = ReadU16(bytes, body);
            parsed.channels = ReadU16(bytes, body + 2);
            // Capped before the cast so that a huge rate cannot turn negative; the cap is still
            // far above 384000, so such a rate is refused later.
            parsed.sampleRate = static_cast<int32_t>(std::min<uint32_t>(ReadU32(bytes, body + 4), 1u << 30));
            parsed.bitsPerSample = ReadU16(bytes, body + 14);
            if (parsed.encoding == 0xFFFE && chunkSize >= 26)
                parsed.encoding = ReadU16(bytes, body + 24); // the extensible form's sub-format
            format = parsed;
        } else if (TagIs(bytes, at, "data")) {
            if (!format)
                return Fail(name, "data before format");
            const WavFormat& wav = *format;
            const bool pcm = wav.encoding == 1
                && (wav.bitsPerSample == 8 || wav.bitsPerSample == 16 || wav.bitsPerSample == 24
                    || wav.bitsPerSample == 32);
            const bool isFloat = wav.encoding == 3 && wav.bitsPerSample == 32;
            if (!pcm && !isFloat)
                return Fail(name, "unsupported sample encoding");
            if (wav.channels < 1 || wav.channels > 8 || wav.sampleRate < 1 || wav.sampleRate > 384000)
                return Fail(name, "unsupported channel count or rate");
            // A truncated data chunk keeps what is there.
            const uint64_t dataBytes = std::min(chunkSize, available);
            const size_t sampleBytes = static_cast<size_t>(wav.bitsPerSample / 8);
            // Not zero, since the checks above leave at least 8 bits and one channel. For 16-bit
            // stereo it is 2 * 2 = 4, so 10 data bytes make 2 frames and the last 2 bytes are left
            // out.
            const size_t frameBytes = sampleBytes * static_cast<size_t>(wav.channels);
            const size_t frames = static_cast<size_t>(dataBytes) / frameBytes;
            std::vector<float> samples;
            samples.reserve(frames * static_cast<size_t>(wav.channels));
            for (size_t index = 0; index < frames * static_cast<size_t>(wav.channels); ++index)
                samples.push_back(DecodeSample(bytes.data() + body + index * sampleBytes, wav));
            // The first data chunk ends the walk. One without a whole frame still gives a clip,
            // with no samples.
            return std::make_shared<SoundClip>(
                std::move(name), wav.sampleRate, wav.channels, std::move(samples));
        }
        // Chunks are padded to an even size.
        const uint64_t next = static_cast<uint64_t>(body) + chunkSize + (chunkSize & 1);
        // An unrelated chunk of 5 bytes with its body at 20 leads to 26. A size that points past
        // the end stops the walk, and the sound is refused for having no data.
        if (next > bytes.size())
            break;
        at = static_cast<size_t>(next);
    }
    return Fail(name, "no sample data");
}

} // namespace engine
