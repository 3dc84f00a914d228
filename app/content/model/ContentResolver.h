#pragma once

#include "content/model/Fwd.h"

#include <cstdint>
#include <memory>

namespace podium {

// How the model finds the records it refers to by id: the stores implement it and install themselves
// at start. Lookups and the counters run on the main thread. Without a resolver every lookup finds
// nothing.
class ContentResolver {
public:
    virtual ~ContentResolver() = default;

    // The catalogue item with `id`; null for 0 or an id the store does not hold (the store logs that).
    virtual std::shared_ptr<ContentItem> FindItem(int32_t id) = 0;
    // Whether the catalogue holds an item with `id`, without a log line.
    virtual bool HasItem(int32_t id) = 0;
    // The playlist with `id` in the full list (never the preview list), or null.
    virtual std::shared_ptr<Playlist> FindPlaylist(int32_t id) = 0;
    // Whether any catalogue item or playlist of the full list belongs to the account `ownerId`.
    virtual bool HasOwnedBy(int32_t ownerId) = 0;
    // Whether every file the playlist needs is in the cache (a preview row: see
    // PlaylistDB::IsContentDownloaded). A resolver without a cache answers false.
    virtual bool IsContentDownloaded(const Playlist& playlist, bool previewItem)
    {
        (void)playlist;
        (void)previewItem;
        return false;
    }
    // Counters that change whenever a store's list is replaced or edited, so remembered references
    // never serve objects of an older list.
    virtual uint64_t contentGeneration() const = 0;
    virtual uint64_t playlistGeneration() const = 0;

    static ContentResolver* current() { return _current; }
    // The stores install themselves here; tests install their own. Pass null to uninstall.
    static void SetCurrent(ContentResolver* resolver) { _current = resolver; }

private:
    static inline ContentResolver* _current { nullptr };
};

// A reference by id that remembers what it found. It asks again when nothing is remembered, when the
// remembered object is gone or has another id, or when the store's list changed since; a failed
// lookup is repeated on every access. Holds the object weakly: the store owns it, and an item that
// refers to itself must not keep itself alive.
template <typename T> class RememberedReference {
public:
    template <typename Find> std::shared_ptr<T> Resolve(int32_t id, uint64_t generation, Find&& find) const
    {
        if (id == 0)
            return nullptr;
        if (auto remembered = _object.lock(); remembered && _generation == generation && remembered->id == id)
            return remembered;
        auto found = find(id);
        _object = found;
        _generation = generation;
        return found;
    }

    void Forget() const { _object.reset(); }

private:
    mutable std::weak_ptr<T> _object;
    mutable uint64_t _generation { 0 };
};

// The catalogue item of `id` through the installed resolver, remembered in `reference`.
std::shared_ptr<ContentItem> ResolveContentItem(
    const RememberedReference<ContentItem>& reference, int32_t id);
std::shared_ptr<Playlist> ResolvePlaylist(const RememberedReference<Playlist>& reference, int32_t id);

} // namespace podium
