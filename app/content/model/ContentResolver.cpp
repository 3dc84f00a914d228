/*
 * Connects remembered references to the installed ContentResolver. The store's current generation
 * goes along with the id, so a reference remembered before a list change is looked up again.
 */
#include "content/model/ContentResolver.h"

#include "content/model/ContentItem.h"
#include "content/model/Playlist.h"

namespace podium {

std::shared_ptr<ContentItem> ResolveContentItem(const RememberedReference<ContentItem>& reference, int32_t id)
{
    ContentResolver* resolver = ContentResolver::current();
    if (!resolver || id == 0)
        return nullptr;
    // The lambda runs only when the remembered object cannot be used, and before Resolve returns.
    return reference.Resolve(
        id, resolver->contentGeneration(), [resolver](int32_t wanted) { return resolver->FindItem(wanted); });
}

std::shared_ptr<Playlist> ResolvePlaylist(const RememberedReference<Playlist>& reference, int32_t id)
{
    ContentResolver* resolver = ContentResolver::current();
    if (!resolver || id == 0)
        return nullptr;
    return reference.Resolve(id, resolver->playlistGeneration(),
        [resolver](int32_t wanted) { return resolver->FindPlaylist(wanted); });
}

} // namespace podium
