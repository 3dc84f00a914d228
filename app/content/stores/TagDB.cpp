/*
 * Holds the tag list, counts how often tags are used by catalogue items and playlists, and sorts
 * the tags by name and count. Loading parses a reply into a new list, swaps it in and announces
 * it. The counts are stored in the Tag objects themselves, so the sorted queries first refresh
 * them for the whole list and then sort copies of the pointers. The index queries repeat that full
 * sort on each call and look the tag up by id.
 */
#include "content/stores/TagDB.h"

#include "content/stores/ContentDB.h"
#include "content/model/ContentItem.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/model/Playlist.h"
#include "content/model/Tag.h"
#include "foundation/Events.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"

#include <algorithm>
#include <functional>
#include <unicode/coll.h>
#include <unicode/locid.h>

namespace podium {

namespace {

using TagPtr = TagDB::TagPtr;

bool Carries(const std::vector<int32_t>& tags, int32_t id)
{
    return std::find(tags.begin(), tags.end(), id) != tags.end();
}

// Orders by name in the content language, then by the count (descending), keeping the list order
// for ties. Without a collator (ICU data missing) names compare by their bytes.
std::vector<TagPtr> Sorted(const std::vector<TagPtr>& tags, const std::function<int32_t(const Tag&)>& count)
{
    // Must start as U_ZERO_ERROR: ICU functions do nothing when handed a status that already holds
    // a failure.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(Globals::language.c_str()), status));
    if (U_FAILURE(status))
        collator.reset();
    // Name and count are read once per tag here instead of in each comparison.
    struct Keyed {
        TagPtr tag;
        std::string name;
        int32_t count;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(tags.size());
    for (const auto& tag : tags)
        keyed.push_back({ tag, tag->text(), count(*tag) });
    std::stable_sort(keyed.begin(), keyed.end(), [&collator](const Keyed& left, const Keyed& right) {
        int order = 0;
        if (collator) {
            // A fresh status per comparison, so one failure does not carry over to the next.
            UErrorCode compareStatus = U_ZERO_ERROR;
            order = collator->compareUTF8(left.name, right.name, compareStatus);
            if (U_FAILURE(compareStatus))
                order = left.name.compare(right.name);
        } else {
            order = left.name.compare(right.name);
        }
        if (order != 0)
            return order < 0;
        // Reached only for equal names: of two tags named "Art" with counts 2 and 5, the one with
        // 5 comes first. Equal counts return false both ways, which leaves the list order to the
        // stable sort.
        return left.count > right.count;
    });
    std::vector<TagPtr> result;
    result.reserve(keyed.size());
    for (auto& entry : keyed)
        result.push_back(std::move(entry.tag));
    return result;
}

// Gives the position from 0, or -1 when no tag has the id.
int32_t IndexOf(const std::vector<TagPtr>& tags, int32_t id)
{
    for (size_t index = 0; index < tags.size(); ++index) {
        if (tags[index]->id == id)
            return static_cast<int32_t>(index);
    }
    return -1;
}

} // namespace

// A reference to the live list: a later load or Add changes it and can invalidate iterators held
// by the caller.
const std::vector<TagPtr>& TagDB::items()
{
    return _items;
}

void TagDB::LoadFromServer()
{
    ContentServerRequestExt::OnComplete(
        ContentServer::GetTags(), [](bool success, const std::string&, const std::string& data) {
            if (success)
                LoadJson(data);
        });
}

bool TagDB::LoadJson(std::string_view json)
{
    try {
        const Json list = Json::parse(json);
        if (!list.is_array())
            throw std::invalid_argument(std::string("The tags are a JSON ") + list.type_name());
        // Built aside, so an element that throws, even the last one, leaves the current list
        // untouched.
        std::vector<TagPtr> tags;
        for (const auto& element : list)
            tags.push_back(Tag::FromJson(element));
        _items = std::move(tags);
    } catch (const std::exception& error) {
        if (Log::canError)
            Log::Error(std::string("[TagDB] Error loading tags JSON [") + error.what() + "]");
        return false;
    }
    // Sent after the swap, so handlers see the new tags, and outside the try, so an exception from
    // a handler is not logged as a loading error.
    Events::TagsLoaded().Send();
    return true;
}

void TagDB::Add(const TagPtr& tag)
{
    // Nulls are kept out because the loops over the list dereference each tag without a check.
    if (tag)
        _items.push_back(tag);
}

// Also stores the result in the tag, where GetSortedContent reads it. An item counts once even if
// it lists the tag twice.
int32_t TagDB::GetUseCountContent(Tag& tag)
{
    int32_t count = 0;
    for (const auto& item : ContentDB::items()) {
        if (item && Carries(item->tags, tag.id))
            ++count;
    }
    tag.useCountContent = count;
    return count;
}

// The stored count belongs to the playlists passed last; a call with another list overwrites it.
int32_t TagDB::GetUseCountPlaylists(const std::vector<PlaylistPtr>& playlists, Tag& tag)
{
    int32_t count = 0;
    for (const auto& playlist : playlists) {
        if (playlist && Carries(playlist->tags, tag.id))
            ++count;
    }
    tag.useCountPlaylists = count;
    return count;
}

std::vector<int32_t> TagDB::GetUnusedTags(const std::vector<PlaylistPtr>& playlists)
{
    std::vector<int32_t> unused;
    for (const auto& tag : _items) {
        // Stops at the first nonzero count: a tag used by 3 catalogue items is not counted in
        // playlists, and its stored playlist count stays as it was.
        if (GetUseCountContent(*tag) == 0 && GetUseCountPlaylists(playlists, *tag) == 0)
            unused.push_back(tag->id);
    }
    return unused;
}

std::vector<TagPtr> TagDB::GetSortedContent()
{
    // Must run before the sort, which reads only the stored counts.
    for (const auto& tag : _items)
        GetUseCountContent(*tag);
    return Sorted(_items, [](const Tag& tag) { return tag.useCountContent; });
}

// Returns a new vector that shares its Tag objects with the list, so later recounts show through
// it.
std::vector<TagPtr> TagDB::GetSortedPlaylists(const std::vector<PlaylistPtr>& playlists)
{
    for (const auto& tag : _items)
        GetUseCountPlaylists(playlists, *tag);
    return Sorted(_items, [](const Tag& tag) { return tag.useCountPlaylists; });
}

// Matches by id, so the argument may be another object than the one listed. With sorted ids 4, 9,
// 2, a tag with id 9 gives 1.
int32_t TagDB::GetSortedIndexContent(const Tag& tag)
{
    return IndexOf(GetSortedContent(), tag.id);
}

// The playlists affect the position only among tags whose names compare equal, since the name
// decides first.
int32_t TagDB::GetSortedIndexPlaylists(const std::vector<PlaylistPtr>& playlists, const Tag& tag)
{
    return IndexOf(GetSortedPlaylists(playlists), tag.id);
}

// Empties the list without sending TagsLoaded.
void TagDB::ResetForTesting()
{
    _items.clear();
}

} // namespace podium
