#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <stop_token>

namespace engine::ffmpeg {

// One player's sound on its way to the device: 48 kHz interleaved stereo float. The player's audio
// thread pushes (blocking while the buffer is full), the device thread pulls. The position of the
// sample at the head is the audio clock, which leads playback when there is sound.
class AudioStream {
public:
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;
    // Half a second: enough to ride out decoder hiccups without delaying a seek much.
    static constexpr size_t CapacityFrames = SampleRate / 2;

    // Audio thread. pts is the first frame's position in seconds. False when stopped or interrupted
    // (a seek asked the producer to drop what it has).
    // serial names the stretch of media the samples belong to; a Push of an older one than the last
    // Clear's is refused.
    bool Push(const float* samples, size_t frames, double pts, int serial, std::stop_token stop);
    // Drops everything and restarts the clock at pts (a seek); a blocked Push of an older serial returns.
    void Clear(double pts, int serial);
    // No more samples will come until the next Clear.
    void MarkEnd();
    // Everything pushed before MarkEnd has been played.
    bool drained() const;
    // Nothing waiting to be played (the sound ran dry, or ended).
    bool empty() const;

    // Device thread: adds this stream's next frames (times the volume) to out while playing.
    void MixInto(float* out, size_t frames);
    // Seconds of the next sample to play.
    double clock() const { return _clock.load(); }
    // Whether any sample has been pushed since the last Clear (the clock means something then).
    bool hasData() const { return _hasData.load(); }

    std::atomic<bool> playing { false };
    std::atomic<float> volume { 1.0f };

private:
    mutable std::mutex _lock;
    std::condition_variable_any _space;
    std::deque<float> _samples;
    double _headPts { 0.0 };
    bool _ended { false };
    int _serial { 0 };
    std::atomic<double> _clock { 0.0 };
    std::atomic<bool> _hasData { false };
};

} // namespace engine::ffmpeg
