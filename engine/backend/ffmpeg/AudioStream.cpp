/*
 * A bounded queue of interleaved stereo floats between a blocking producer and a mixing consumer,
 * guarded by _lock. Push appends in pieces as room appears, MixInto removes whole frames from the
 * front and wakes the producer, and Clear changes the serial so that a Push holding the old one
 * returns false. _headPts follows the front sample and is copied to the atomic clock.
 */
#include "engine/backend/ffmpeg/AudioStream.h"

#include <algorithm>

namespace engine::ffmpeg {

bool AudioStream::Push(const float* samples, size_t frames, double pts, int serial, std::stop_token stop)
{
    std::unique_lock lock(_lock);
    size_t done = 0;
    while (done < frames) {
        _space.wait(
            lock, stop, [&] { return serial != _serial || _samples.size() < CapacityFrames * Channels; });
        if (stop.stop_requested() || serial != _serial)
            return false;
        // An empty buffer takes its head time from this piece: pts 2.0 with 12000 frames already
        // done gives 2.0 + 12000 / 48000 = 2.25.
        if (_samples.empty())
            _headPts = pts + static_cast<double>(done) / SampleRate;
        const size_t room = CapacityFrames - _samples.size() / Channels;
        const size_t count = std::min(room, frames - done);
        _samples.insert(_samples.end(), samples + done * Channels, samples + (done + count) * Channels);
        done += count;
        if (!_hasData.exchange(true))
            _clock.store(_headPts);
    }
    return true;
}

void AudioStream::Clear(double pts, int serial)
{
    {
        const std::lock_guard guard(_lock);
        _samples.clear();
        _headPts = pts;
        _ended = false;
        _serial = serial;
        _clock.store(pts);
        _hasData.store(false);
    }
    _space.notify_all();
}

void AudioStream::MarkEnd()
{
    const std::lock_guard guard(_lock);
    _ended = true;
}

bool AudioStream::drained() const
{
    const std::lock_guard guard(_lock);
    return _ended && _samples.empty();
}

bool AudioStream::empty() const
{
    const std::lock_guard guard(_lock);
    return _samples.empty();
}

void AudioStream::MixInto(float* out, size_t frames)
{
    if (!playing.load())
        return;
    const float gain = volume.load();
    {
        const std::lock_guard guard(_lock);
        const size_t count = std::min(frames, _samples.size() / Channels);
        // Adds to what out already holds, so streams can be mixed in turn; past count, out stays
        // untouched.
        for (size_t index = 0; index < count * Channels; ++index)
            out[index] += _samples[index] * gain;
        _samples.erase(_samples.begin(), _samples.begin() + static_cast<std::ptrdiff_t>(count * Channels));
        _headPts += static_cast<double>(count) / SampleRate;
        _clock.store(_headPts);
    }
    _space.notify_all();
}

} // namespace engine::ffmpeg
