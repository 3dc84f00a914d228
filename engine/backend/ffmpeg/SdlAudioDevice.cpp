#include "engine/backend/ffmpeg/SdlAudioDevice.h"

#include "engine/backend/ffmpeg/AudioStream.h"
#include "engine/core/ExceptionText.h"
#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/media/SoundClip.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

namespace engine::ffmpeg {

namespace {

// Linear resampling to the device format; one-shots are short, so doing it once on play is cheap.
std::vector<float> ToDeviceFormat(const SoundClip& clip)
{
    const int64_t sourceFrames = clip.frames();
    if (sourceFrames <= 0)
        return {};
    const double step = static_cast<double>(clip.sampleRate()) / AudioStream::SampleRate;
    const auto frames = static_cast<size_t>(static_cast<double>(sourceFrames) / step);
    const auto& samples = clip.samples();
    const int channels = clip.channels();
    auto sample = [&](int64_t frame, int channel) {
        frame = std::min(frame, sourceFrames - 1);
        return samples[static_cast<size_t>(frame * channels + std::min(channel, channels - 1))];
    };
    std::vector<float> out(frames * AudioStream::Channels);
    for (size_t frame = 0; frame < frames; ++frame) {
        const double position = static_cast<double>(frame) * step;
        const auto base = static_cast<int64_t>(position);
        const auto weight = static_cast<float>(position - static_cast<double>(base));
        for (int channel = 0; channel < AudioStream::Channels; ++channel) {
            out[frame * AudioStream::Channels + static_cast<size_t>(channel)]
                = sample(base, channel) * (1.0f - weight) + sample(base + 1, channel) * weight;
        }
    }
    return out;
}

std::weak_ptr<SdlAudioDevice>& SharedSlot()
{
    static std::weak_ptr<SdlAudioDevice> slot;
    return slot;
}

} // namespace

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::Shared()
{
    if (!CheckMainThread("SdlAudioDevice::Shared"))
        return nullptr;
    if (auto existing = SharedSlot().lock())
        return existing;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogSink::Warning(std::string("[Media] no audio output [") + SDL_GetError() + "]");
        return nullptr;
    }
    std::shared_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec wanted {};
    wanted.freq = AudioStream::SampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = AudioStream::Channels;
    wanted.samples = 1024;
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = device.get();
    SDL_AudioSpec obtained {};
    device->_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device->_device == 0) {
        LogSink::Warning(std::string("[Media] cannot open the audio device [") + SDL_GetError() + "]");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device->_device, 0);
    SharedSlot() = device;
    return device;
}

SdlAudioDevice::~SdlAudioDevice()
{
    if (_device == 0)
        return;
    // Closing waits for a running callback, after which nothing reads this object.
    SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::AddStream(std::shared_ptr<AudioStream> stream)
{
    const std::lock_guard guard(_lock);
    _streams.push_back(std::move(stream));
}

void SdlAudioDevice::RemoveStream(const std::shared_ptr<AudioStream>& stream)
{
    const std::lock_guard guard(_lock);
    std::erase(_streams, stream);
}

void SdlAudioDevice::PlayOneShot(std::shared_ptr<const SoundClip> clip, float volume)
{
    if (!clip)
        return;
    Voice voice { ToDeviceFormat(*clip), 0, std::clamp(volume, 0.0f, 1.0f) };
    if (voice.samples.empty())
        return;
    const std::lock_guard guard(_lock);
    _voices.push_back(std::move(voice));
}

size_t SdlAudioDevice::activeOneShots() const
{
    const std::lock_guard guard(_lock);
    return _voices.size();
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int length)
{
    std::memset(stream, 0, static_cast<size_t>(length));
    const size_t frames = static_cast<size_t>(length) / (sizeof(float) * AudioStream::Channels);
    // SDL's audio thread calls this through C: a throw must end here, and the device plays silence.
    try {
        static_cast<SdlAudioDevice*>(self)->Mix(reinterpret_cast<float*>(stream), frames);
    } catch (...) {
        std::memset(stream, 0, static_cast<size_t>(length));
        LogSink::Write(LogKind::Exception, "[Audio] Mixing failed [" + ExceptionText() + "]");
    }
}

void SdlAudioDevice::Mix(float* out, size_t frames)
{
    std::vector<std::shared_ptr<AudioStream>> streams;
    {
        const std::lock_guard guard(_lock);
        streams = _streams;
        for (auto& voice : _voices) {
            const size_t count
                = std::min(frames * AudioStream::Channels, voice.samples.size() - voice.position);
            for (size_t index = 0; index < count; ++index)
                out[index] += voice.samples[voice.position + index] * voice.volume;
            voice.position += count;
        }
        std::erase_if(_voices, [](const Voice& voice) { return voice.position >= voice.samples.size(); });
    }
    for (const auto& stream : streams)
        stream->MixInto(out, frames);
    for (size_t index = 0; index < frames * AudioStream::Channels; ++index)
        out[index] = std::clamp(out[index], -1.0f, 1.0f);
}

} // namespace engine::ffmpeg
