/*
 * Turns a path into a url, requests the audio clip over several frames and hands the finished clip
 * to the audio source. Opening first stops a load still running and closes the old clip, so that
 * one load at a time writes the state. The load routine reports MetadataReady or Error, and the
 * frame update watches the playing time to report Finished. Play, Seek and the duration depend on
 * the clip being held, which ends with Close.
 */
#include "playback/EngineAudioPlayerAdapter.h"

#include "engine/core/Routine.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/text/Ascii.h"

#include <algorithm>
#include <filesystem>

namespace podium {

namespace {

constexpr const char* FilePrefix = "file://";

} // namespace

engine::AudioType EngineAudioPlayerAdapter::AudioTypeOf(const std::string& path)
{
    const std::string extension = engine::ToLowerAscii(std::filesystem::path(path).extension().string());
    if (extension == ".mp3")
        return engine::AudioType::Mpeg;
    if (extension == ".ogg")
        return engine::AudioType::OggVorbis;
    if (extension == ".wav")
        return engine::AudioType::Wav;
    if (extension == ".aiff")
        return engine::AudioType::Aiff;
    // The extension is lowered before the tests, so "Song.MP3" gives Mpeg, while ".flac" or a path
    // without an extension ends here.
    return engine::AudioType::Unknown;
}

std::string EngineAudioPlayerAdapter::ClipUrl(const std::string& path)
{
    return path.starts_with(FilePrefix) ? path : FilePrefix + path;
}

bool EngineAudioPlayerAdapter::Open(const std::string& path, bool autoPlay)
{
    // A load left running would later put its clip over the one requested now.
    StopAllRoutines();
    Close();
    // True means only that the routine was started; a failed request is reported later as an Error
    // event.
    return StartRoutine(LoadRoutine(path, autoPlay)).valid();
}

// The path is taken by value because the routine outlives the call to Open, and a reference could
// dangle after the first wait.
engine::Routine EngineAudioPlayerAdapter::LoadRoutine(std::string path, bool autoPlay)
{
    const std::string url = ClipUrl(path);
    // The request is dropped with this frame when the routine is stopped, which cancels it.
    auto request = engine::AudioClipRequest::Get(url, AudioTypeOf(path));
    // The frame owns the request; the condition only looks at it (a capture that owned a copy would be
    // released twice by GCC 12's handling of temporaries in a co_await).
    const engine::AudioClipRequest* pending = request.get();
    co_await engine::WaitFor([pending] { return pending->isDone(); });
    if (request->error()) {
        Raise(MediaPlayerEventType::Error, *request->error());
        co_return;
    }
    std::shared_ptr<engine::AudioClip> clip = request->TakeClip();
    if (!clip) {
        Raise(MediaPlayerEventType::Error, "AudioClip is null");
        co_return;
    }
    _clip = std::move(clip);
    if (engine::AudioSource* source = audioSource.get())
        source->setClip(_clip);
    setPaused(false);
    // The state is complete before MetadataReady goes out, so a listener may call Play or Close
    // from it. After such a Close, the autoPlay below finds no clip and does nothing.
    _opened = true;
    _finished = false;
    Raise(MediaPlayerEventType::MetadataReady);
    if (autoPlay)
        Play();
}

void EngineAudioPlayerAdapter::Close()
{
    if (engine::AudioSource* source = audioSource.get()) {
        source->Stop();
        source->setClip(nullptr);
    }
    _clip.reset();
    _opened = false;
    _finished = false;
    setPaused(false);
}

void EngineAudioPlayerAdapter::Play()
{
    engine::AudioSource* source = audioSource.get();
    if (!_clip || !source)
        return;
    // Must be read before the flag is cleared below, as it decides between Unpaused and Started.
    const bool wasPaused = paused();
    source->Play();
    _finished = false;
    setPaused(false);
    Raise(wasPaused ? MediaPlayerEventType::Unpaused : MediaPlayerEventType::Started);
}

void EngineAudioPlayerAdapter::Seek(double time)
{
    engine::AudioSource* source = audioSource.get();
    if (!_clip || !source)
        return;
    const float length = static_cast<float>(_clip->length());
    // For a 60 second clip, -5 becomes 0 and 75 becomes 60. The inner max keeps the upper bound
    // from dropping below the lower one, which std::clamp requires.
    source->setTime(std::clamp(static_cast<float>(time), 0.0f, std::max(length, 0.0f)));
}

double EngineAudioPlayerAdapter::GetDuration() const
{
    return _clip ? _clip->length() : 0.0;
}

void EngineAudioPlayerAdapter::OnUpdate()
{
    const engine::AudioSource* source = audioSource.get();
    if (_finished || !_clip || !source || !source->isPlaying())
        return;
    // A 30 second clip counts as finished from 29.9 on. The flag then silences the following
    // frames until Play or a new clip clears it.
    if (source->time() >= _clip->length() - 0.1) {
        _finished = true;
        Raise(MediaPlayerEventType::Finished);
    }
}

void EngineAudioPlayerAdapter::OnDestroy()
{
    Close();
}

} // namespace podium
