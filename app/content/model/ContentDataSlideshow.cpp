/*
 * Writes slideshows by the ids of their items, and follows those ids to the items themselves for
 * the thumbnail and the file list. Both walks keep a set of visited records, because slides may
 * lead back to a slideshow already seen.
 */
#include "content/model/ContentDataSlideshow.h"

#include "content/model/ContentItem.h"
#include "content/model/ModelJson.h"

namespace podium {

Json SlideshowItem::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 2);
    record.Add("id", id).Add("show_time", showTime);
    return record.Take();
}

std::optional<ContentFile> ContentDataSlideshow::thumbnail() const
{
    // A first slide may itself be a slideshow; follow the chain, but never around a loop.
    NestingGuard visited { this };
    const ContentDataSlideshow* current = this;
    for (;;) {
        if (current->items.empty())
            return std::nullopt;
        const auto item = current->items.front().item();
        if (!item)
            return std::nullopt;
        const ContentDataSlideshow* nested = item->slideshow();
        // Both type and data must say slideshow to go deeper; an item of another type that still
        // carries slideshow data answers with its own thumbnail.
        if (item->type != ContentType::Slideshow || !nested)
            return item->thumbnail();
        // If A starts with B and B starts with A, B is inserted first, then A is refused because
        // the set began with it, and the result is nullopt.
        if (!visited.insert(nested).second)
            return std::nullopt;
        current = nested;
    }
}

void ContentDataSlideshow::AppendFiles(std::vector<ContentFile>& files, NestingGuard& guard) const
{
    // The temporary shared pointer lives until the end of the statement, so the item stays alive
    // for the whole call.
    AppendItemFiles(audio().get(), files, guard);
    for (const auto& slide : items)
        AppendItemFiles(slide.item().get(), files, guard);
}

Json ContentDataSlideshow::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 2);
    record.Add("audio_id", audioId);
    AddRecordList(record, "items", items, resolver);
    return record.Take();
}

} // namespace podium
