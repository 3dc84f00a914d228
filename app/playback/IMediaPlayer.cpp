/*
 * Names the player events and delivers them to listeners. A published list is never changed:
 * adding and removing copy it, edit the copy and swap the pointer under the lock, so a raise can
 * walk its own snapshot without holding the lock. The player base adds itself as the sender and
 * skips the work when nobody listens.
 */
#include "playback/IMediaPlayer.h"

namespace podium {

const char* Name(MediaPlayerEventType type)
{
    switch (type) {
    case MediaPlayerEventType::MetadataReady:
        return "MetadataReady";
    case MediaPlayerEventType::FirstFrameReady:
        return "FirstFrameReady";
    case MediaPlayerEventType::Started:
        return "Started";
    case MediaPlayerEventType::Paused:
        return "Paused";
    case MediaPlayerEventType::Unpaused:
        return "Unpaused";
    case MediaPlayerEventType::Finished:
        return "Finished";
    case MediaPlayerEventType::Error:
        return "Error";
    }
    // Reached only by a number outside the enum that was cast to it.
    return "Unknown";
}

MediaPlayerEventListeners::ListenerId MediaPlayerEventListeners::Add(Listener listener)
{
    // Ids count up from 1 and are not reused after a removal, so a stale id cannot remove a newer
    // listener.
    const ListenerId id = _nextId.fetch_add(1);
    std::lock_guard lock(_lock);
    auto next = std::make_shared<List>(*_list);
    next->emplace_back(id, std::move(listener));
    _list = std::move(next);
    return id;
}

void MediaPlayerEventListeners::Remove(ListenerId id)
{
    std::lock_guard lock(_lock);
    // An id that is not in the list simply yields an equal copy.
    auto next = std::make_shared<List>();
    for (const auto& entry : *_list)
        if (entry.first != id)
            next->push_back(entry);
    _list = std::move(next);
}

std::shared_ptr<const MediaPlayerEventListeners::List> MediaPlayerEventListeners::Snapshot() const
{
    std::lock_guard lock(_lock);
    return _list;
}

bool MediaPlayerEventListeners::empty() const
{
    return Snapshot()->empty();
}

void MediaPlayerEventListeners::Raise(const MediaPlayerEventData& data) const
{
    // A listener may add or remove listeners: it changes the next raise, not this one.
    const std::shared_ptr<const List> snapshot = Snapshot();
    // An exception from one listener ends the loop, and the listeners after it miss this event.
    for (const auto& entry : *snapshot)
        entry.second(data);
}

void MediaPlayerBase::Raise(MediaPlayerEventType type, std::optional<std::string> error)
{
    if (_eventReceived.empty())
        return;
    MediaPlayerEventData data;
    data.Player = this;
    data.Type = type;
    data.Error = std::move(error);
    _eventReceived.Raise(data);
}

} // namespace podium
