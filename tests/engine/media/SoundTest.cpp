/*
 * Checks how sound clips are read from WAVE data and how one-shot sounds are recorded or passed to
 * a mixer. Small writers build WAVE files in memory byte by byte, so a case can state its header,
 * samples and even a false data length in one line. The parser gets these bytes directly, and the
 * loader gets them through a file in the app's data folder. The one-shot test goes through Audio's
 * static functions, whose state outlives a single call, and therefore resets it at both ends.
 */
#include "engine/media/Audio.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/SoundClip.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using engine::SoundClip;
using engine::testing::HeadlessApp;

namespace {

// WAVE fields are little-endian, so the low byte goes first; the cast drops whatever lies above
// the 16 bits.
void PutU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// The low half goes first: 0x00010002 becomes 02 00 01 00.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    PutU16(out, value & 0xffff);
    PutU16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int index = 0; index < 4; ++index)
        out.push_back(static_cast<uint8_t>(tag[index]));
}

// A WAVE file; dataSizeField lets a case lie about the data length.
std::vector<uint8_t> Wav(uint16_t encoding, uint16_t channels, uint32_t rate, uint16_t bits,
    const std::vector<uint8_t>& data, std::optional<uint32_t> dataSizeField = std::nullopt,
    bool junkChunk = false)
{
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    PutU32(out, 0); // nobody trusts this field
    PutTag(out, "WAVE");
    // Standing ahead of the format chunk, this one makes a parser that expects "fmt " at a fixed
    // offset fail.
    if (junkChunk) {
        PutTag(out, "LIST");
        PutU32(out, 3); // odd: padded to 4
        out.insert(out.end(), { 'a', 'b', 'c', 0 });
    }
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, encoding);
    PutU16(out, channels);
    PutU32(out, rate);
    // Bytes per second: 48000 Hz with 2 channels of 32 bits gives 384000. The next field is the
    // size of one frame, here 8 bytes.
    PutU32(out, rate * channels * bits / 8);
    PutU16(out, static_cast<uint16_t>(channels * bits / 8));
    PutU16(out, bits);
    PutTag(out, "data");
    PutU32(out, dataSizeField.value_or(static_cast<uint32_t>(data.size())));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Copies the floats in the host's byte order, which matches the file format on a little-endian
// machine.
std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
{
    std::vector<uint8_t> out(values.size() * 4);
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

} // namespace

TEST(SoundClipParseWav, ReadsTheCommonEncodingsAndRefusesBrokenFiles)
{
    HeadlessApp app;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        int32_t channels;
        int32_t rate;
        std::vector<float> samples;
    };
    // Expected samples are scaled to -1..1. In 16 bits 0x4000 is 16384 / 32768 = 0.5; 8-bit data
    // is unsigned around 128, so 192 gives 64 / 128 = 0.5; in 24 bits 0x400000 / 0x800000 is 0.5
    // again. The float -2 is clamped to -1. The truncated case has 5 bytes and 4-byte frames, so
    // one frame of two samples remains and the odd byte is dropped.
    const Case cases[] = {
        { "pcm16 mono", Wav(1, 1, 22050, 16, { 0x00, 0x40, 0x00, 0xc0 }), true, 1, 22050, { 0.5f, -0.5f } },
        { "pcm8", Wav(1, 1, 8000, 8, { 128, 0, 192 }), true, 1, 8000, { 0.0f, -1.0f, 0.5f } },
        { "pcm24", Wav(1, 1, 48000, 24, { 0x00, 0x00, 0x40 }), true, 1, 48000, { 0.5f } },
        { "float stereo", Wav(3, 2, 48000, 32, FloatBytes({ 0.25f, -2.0f })), true, 2, 48000,
            { 0.25f, -1.0f } },
        { "chunk before fmt", Wav(1, 1, 44100, 16, { 0x00, 0x40 }, std::nullopt, true), true, 1, 44100,
            { 0.5f } },
        // A data size past the end keeps the whole frames that are there.
        { "truncated data", Wav(1, 2, 44100, 16, { 0x00, 0x40, 0x00, 0x40, 0x00 }, 4000), true, 2, 44100,
            { 0.5f, 0.5f } },
        { "not riff", { 'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E' }, false, 0, 0, {} },
        { "empty", {}, false, 0, 0, {} },
        { "adpcm", Wav(2, 1, 8000, 4, { 1, 2 }), false, 0, 0, {} },
        { "no channels", Wav(1, 0, 8000, 16, { 1, 2 }), false, 0, 0, {} },
        { "too many channels", Wav(1, 200, 8000, 16, { 1, 2 }), false, 0, 0, {} },
        { "zero rate", Wav(1, 1, 0, 16, { 1, 2 }), false, 0, 0, {} },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto clip = SoundClip::ParseWav(test.bytes, test.name);
        ASSERT_EQ(clip != nullptr, test.ok);
        if (!clip)
            continue;
        EXPECT_EQ(clip->channels(), test.channels);
        EXPECT_EQ(clip->sampleRate(), test.rate);
        ASSERT_EQ(clip->samples().size(), test.samples.size());
        for (size_t index = 0; index < test.samples.size(); ++index)
            EXPECT_NEAR(clip->samples()[index], test.samples[index], 1e-6);
    }
    // One warning for each of the six cases with ok set to false.
    EXPECT_EQ(app.log().Count(engine::LogKind::Warning, "cannot read sound"), 6);
}

TEST(SoundClipLoadWav, ReadsAFileAndRefusesAMissingOne)
{
    HeadlessApp app;
    const auto path = app.dataDir() / "click.wav";
    // 4800 mono frames of 2 bytes at 48000 Hz last 0.1 s, the length expected below.
    const auto bytes = Wav(1, 1, 48000, 16, std::vector<uint8_t>(4800 * 2, 0));
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before LoadWav opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto clip = SoundClip::LoadWav(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_DOUBLE_EQ(clip->length(), 0.1);
    EXPECT_EQ(clip->name(), "click.wav");
    EXPECT_EQ(SoundClip::LoadWav(app.dataDir() / "absent.wav"), nullptr);
}

TEST(AudioOneShot, RecordsWithoutAMixerAndPlaysThroughOneForItsEngineOnly)
{
    struct CountingMixer : engine::AudioMixer {
        void PlayOneShot(std::shared_ptr<const SoundClip> clip, float volume) override
        {
            played.emplace_back(clip->name(), volume);
        }
        std::vector<std::pair<std::string, float>> played;
    };
    auto clip = std::make_shared<SoundClip>("tick", 48000, 1, std::vector<float>(10, 0.0f));
    auto mixer = std::make_shared<CountingMixer>();
    {
        HeadlessApp app;
        // Entries left by an earlier test would upset the count of one below.
        engine::Audio::ResetForTesting();
        engine::Audio::PlayOneShotAt(clip, { 1.0f, 2.0f, 3.0f }, 1.5f);
        // A null clip leaves no record, so the count stays at one.
        engine::Audio::PlayOneShotAt(nullptr, {}, 1.0f);
        ASSERT_EQ(engine::Audio::recordedOneShots().size(), 1u);
        EXPECT_EQ(engine::Audio::recordedOneShots()[0].clip, clip);
        EXPECT_FLOAT_EQ(engine::Audio::recordedOneShots()[0].point.z, 3.0f);
        EXPECT_FLOAT_EQ(engine::Audio::recordedOneShots()[0].volume, 1.0f); // clamped
        engine::Audio::SetMixer(mixer);
        // With a mixer set the sound goes there instead of into the record, which still holds one
        // entry afterwards.
        engine::Audio::PlayOneShotAt(clip, {}, 0.25f);
        ASSERT_EQ(mixer->played.size(), 1u);
        EXPECT_FLOAT_EQ(mixer->played[0].second, 0.25f);
        EXPECT_EQ(engine::Audio::recordedOneShots().size(), 1u);
    }
    // The first app has ended with its scope, and the mixer set under it must be gone too. The
    // test's own shared pointer keeps the mixer alive, so its list can still be read to show that
    // nothing was added.
    HeadlessApp next;
    EXPECT_EQ(engine::Audio::mixer(), nullptr);
    engine::Audio::PlayOneShotAt(clip, {}, 1.0f);
    EXPECT_EQ(mixer->played.size(), 1u);
    engine::Audio::ResetForTesting();
}
