#pragma once

#include "foundation/ContentEnums.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace podium {

class IMediaPlayer;

enum class MediaPlayerEventType : int32_t {
    MetadataReady = 0,
    FirstFrameReady = 1,
    Started = 2,
    Paused = 3,
    Unpaused = 4,
    Finished = 5,
    Error = 6,
};

const char* Name(MediaPlayerEventType type);

// One report of a media player, filled by the adapter that raised it.
class MediaPlayerEventData {
public:
    IMediaPlayer* Player { nullptr };
    MediaPlayerEventType Type { MediaPlayerEventType::MetadataReady };
    std::optional<std::string> Error;
};

// The listeners of one player. Adding and removing replace the whole list under a short lock, so a
// listener added from another thread is never lost; raising calls a snapshot of the list, taken under
// the lock and called outside it, in the order the listeners were added.
class MediaPlayerEventListeners {
public:
    using Listener = std::function<void(const MediaPlayerEventData&)>;
    using ListenerId = int64_t;

    ListenerId Add(Listener listener);
    void Remove(ListenerId id);
    bool empty() const;
    void Raise(const MediaPlayerEventData& data) const;

private:
    using List = std::vector<std::pair<ListenerId, Listener>>;
    std::shared_ptr<const List> Snapshot() const;

    mutable std::mutex _lock;
    std::shared_ptr<const List> _list { std::make_shared<const List>() }; // guarded by _lock
    std::atomic<ListenerId> _nextId { 1 };
};

// One interface over the app's media players: open, control and watch a medium. Main thread only,
// except adding and removing listeners.
class IMediaPlayer {
public:
    using Listener = MediaPlayerEventListeners::Listener;
    using ListenerId = MediaPlayerEventListeners::ListenerId;

    virtual ~IMediaPlayer() = default;

    virtual ListenerId AddEventReceived(Listener listener) = 0;
    virtual void RemoveEventReceived(ListenerId id) = 0;
    // Media is open and ready.
    virtual bool MediaOpened() const = 0;
    virtual float AudioVolume() const = 0;
    virtual void SetAudioVolume(float volume) = 0;
    // A local path or URL; plays once ready when autoPlay. False when the player refuses the source at
    // once; failures found later come as an Error event.
    virtual bool Open(const std::string& path, bool autoPlay) = 0;
    virtual void Close() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Seconds.
    virtual void Seek(double time) = 0;
    virtual bool IsPlaying() const = 0;
    // Media ready to play.
    virtual bool CanPlay() const = 0;
    virtual double GetCurrentTime() const = 0;
    virtual double GetDuration() const = 0;
    virtual int32_t GetVideoWidth() const = 0;
    virtual int32_t GetVideoHeight() const = 0;
    virtual void SetStereoMode(StereoMode stereoMode) = 0;
    // The media key text of an item ("meta"); throws std::runtime_error for a key that cannot be read.
    virtual void SetMeta(const std::optional<std::string>& meta) = 0;
    // Releases the player's resources.
    virtual void Dispose() = 0;
};

// The listener half of IMediaPlayer, shared by the adapters: they raise their events through Raise.
class MediaPlayerBase : public IMediaPlayer {
public:
    ListenerId AddEventReceived(Listener listener) override
    {
        return _eventReceived.Add(std::move(listener));
    }
    void RemoveEventReceived(ListenerId id) override { _eventReceived.Remove(id); }

protected:
    // Builds the event for this player only when someone listens.
    void Raise(MediaPlayerEventType type, std::optional<std::string> error = std::nullopt);

private:
    MediaPlayerEventListeners _eventReceived;
};

} // namespace podium
