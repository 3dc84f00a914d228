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
    return "Unknown";
}

MediaPlayerEventListeners::ListenerId MediaPlayerEventListeners::Add(Listener listener)
{
    const ListenerId id = _nextId.fetch_add(1);
    std::shared_ptr<const List> current = _list.load();
    for (;;) {
        auto next = std::make_shared<List>(*current);
        next->emplace_back(id, listener);
        if (_list.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
            return id;
    }
}

void MediaPlayerEventListeners::Remove(ListenerId id)
{
    std::shared_ptr<const List> current = _list.load();
    for (;;) {
        auto next = std::make_shared<List>();
        for (const auto& entry : *current)
            if (entry.first != id)
                next->push_back(entry);
        if (next->size() == current->size())
            return;
        if (_list.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
            return;
    }
}

bool MediaPlayerEventListeners::empty() const
{
    return _list.load()->empty();
}

void MediaPlayerEventListeners::Raise(const MediaPlayerEventData& data) const
{
    const std::shared_ptr<const List> snapshot = _list.load();
    for (const auto& entry : *snapshot)
        entry.second(data);
}

} // namespace podium
