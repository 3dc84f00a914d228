#pragma once

#include "engine/media/MediaPlayer.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

// The container an audio clip request expects. Unknown leaves the format to the decoder's own probing.
enum class AudioType : int32_t {
    Unknown,
    Mpeg,
    OggVorbis,
    Wav,
    Aiff,
};

const char* Name(AudioType type);

// A sound ready to play: the media behind one request, opened and probed (its length is known), played
// by an AudioSource. It streams through the same player the back end gives every medium, so an hour of
// sound costs no more memory than a second. An asset held by shared_ptr; main thread only.
class AudioClip {
public:
    AudioClip(std::string url, AudioType type, std::unique_ptr<MediaPlayer> player);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& url() const { return _url; }
    AudioType type() const { return _type; }
    // Seconds.
    double length() const { return _player->duration(); }
    MediaPlayer& player() const { return *_player; }

private:
    std::string _url;
    AudioType _type;
    std::unique_ptr<MediaPlayer> _player;
};

// Asks for the clip at a URL (file://, http or https) and finishes across frames: done once the media's
// metadata is read (a clip) or it failed (an error text). Dropping the request cancels it. Main thread
// only; its state changes at phase 0, as the player's events arrive.
class AudioClipRequest {
public:
    static std::shared_ptr<AudioClipRequest> Get(const std::string& url, AudioType type);
    ~AudioClipRequest();
    AudioClipRequest(const AudioClipRequest&) = delete;
    AudioClipRequest& operator=(const AudioClipRequest&) = delete;

    bool isDone() const { return _done; }
    // The clip once done without an error; the request hands it over only once.
    std::shared_ptr<AudioClip> TakeClip();
    // Set when the request failed.
    const std::optional<std::string>& error() const { return _error; }

private:
    AudioClipRequest(std::string url, AudioType type);
    void Start();

    std::string _url;
    AudioType _type;
    std::unique_ptr<MediaPlayer> _player;
    std::shared_ptr<AudioClip> _clip;
    std::optional<std::string> _error;
    SubscriptionId _subscription {};
    bool _done { false };
};

} // namespace engine
