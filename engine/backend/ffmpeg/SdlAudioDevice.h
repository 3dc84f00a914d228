#pragma once

#include "engine/media/AudioMixer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine::ffmpeg {

class AudioStream;

// The process's one audio output: an SDL device at 48 kHz, stereo, float, mixing every player's stream
// and the one-shots. Made and dropped on the main thread; SDL calls the mix on its own device thread,
// which touches only the lists below (under the lock) and the streams' own locked state.
class SdlAudioDevice : public AudioMixer {
public:
    // The open device, opened on first use; null when SDL has no audio output here (players then keep
    // time by the clock and stay silent).
    static std::shared_ptr<SdlAudioDevice> Shared();

    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void AddStream(std::shared_ptr<AudioStream> stream);
    void RemoveStream(const std::shared_ptr<AudioStream>& stream);
    void PlayOneShot(std::shared_ptr<const SoundClip> clip, float volume) override;

    // The one-shots still sounding (tests).
    size_t activeOneShots() const;

private:
    struct Voice {
        std::vector<float> samples; // 48 kHz stereo
        size_t position { 0 };
        float volume { 1.0f };
    };

    SdlAudioDevice() = default;
    static void Callback(void* self, uint8_t* stream, int length);
    void Mix(float* out, size_t frames);

    uint32_t _device { 0 };
    mutable std::mutex _lock;
    std::vector<std::shared_ptr<AudioStream>> _streams;
    std::vector<Voice> _voices;
};

} // namespace engine::ffmpeg
