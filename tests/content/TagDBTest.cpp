/*
 * Checks the order in which tags are offered, the use counts behind it, and how a bad server reply
 * is handled. Tags are loaded from JSON into TagDB's shared list, and the sorting calls return a
 * separate list while leaving that one in place. They do write the counts into the shared tags, so
 * a count reflects the latest call. Playlists are passed in by the caller, whereas content use is
 * looked up in ContentDB, which must be loaded first.
 */
#include "content/stores/TagDB.h"

#include "StoreTestFixture.h"
#include "content/model/Playlist.h"
#include "content/model/Tag.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

class TagDBTest : public testing::StoreTestFixture {
protected:
    std::shared_ptr<Playlist> Tagged(std::vector<int32_t> tags)
    {
        auto playlist = std::make_shared<Playlist>();
        playlist->tags = std::move(tags);
        return playlist;
    }
    std::vector<int32_t> Ids(const std::vector<TagDB::TagPtr>& tags)
    {
        std::vector<int32_t> ids;
        for (const auto& tag : tags)
            ids.push_back(tag->id);
        return ids;
    }
    // Hides the scene-loading Load that the base SetUp uses; inside these tests the name means
    // loading tags.
    void Load(const std::string& names) { ASSERT_TRUE(TagDB::LoadJson(names)); }
};

TEST_F(TagDBTest, SortsByCollatedNameThenByUseMostUsedFirst)
{
    // Cyrillic in alphabetical order whatever the case and the byte values; equal names by count.
    Load(
        R"([{"id":1,"name":{"dict":{"ru":"яблоко"}}},{"id":2,"name":{"dict":{"ru":"Ёж"}}},)"
        R"({"id":3,"name":{"dict":{"ru":"ель"}}},{"id":4,"name":{"dict":{"ru":"Ель"}}},)"
        R"({"id":5,"name":{"dict":{"ru":"арбуз"}}},{"id":6,"name":null},{"id":7,"name":{"dict":{"ru":"арбуз"}}},)"
        R"({"id":8,"name":{"dict":{"en":"only english"}}}])");
    // Tag 7 is used twice, tags 1 and 5 once each, the others not at all.
    const std::vector<std::shared_ptr<Playlist>> playlists { Tagged({ 7 }), Tagged({ 7, 1 }), Tagged({ 5 }) };
    const auto sorted = TagDB::GetSortedPlaylists(playlists);
    const auto ids = Ids(sorted);
    // Null and missing names sort as "" first; the two "арбуз": 7 (used twice) before 5.
    ASSERT_EQ(ids.size(), 8u);
    // Tag 6 has a null name and tag 8 has no "ru" text. Both count as "" with no uses, so they
    // stay in list order.
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.begin() + 2), (std::vector<int32_t> { 6, 8 }));
    EXPECT_EQ(std::vector<int32_t>(ids.begin() + 2, ids.begin() + 4), (std::vector<int32_t> { 7, 5 }));
    EXPECT_EQ(ids.back(), 1);
    // Index in the sorted result; an id that is absent would give the size, 8.
    const auto position = [&ids](int32_t id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    // Ё sorts with Е (a byte order would put it before every other Cyrillic letter): "Ёж" between
    // "арбуз" and "ель", "ель" and "Ель" together before "яблоко".
    EXPECT_LT(position(2), position(3));
    EXPECT_LT(position(2), position(4));
    // The two differ only in case, so the test asks that they be neighbours and leaves open which
    // comes first.
    EXPECT_EQ(std::abs(position(3) - position(4)), 1);
    EXPECT_EQ(Ids(TagDB::items()), (std::vector<int32_t> { 1, 2, 3, 4, 5, 6, 7, 8 }))
        << "the list keeps its order";

    // Equal names and equal counts keep the list order; counts are recomputed for each list.
    EXPECT_EQ(TagDB::items()[6]->useCountPlaylists, 2);
    // Tag 7 is not in this playlist, so its count drops from 2 to 0 instead of keeping the value
    // of the earlier call.
    TagDB::GetSortedPlaylists({ Tagged({ 5 }) });
    EXPECT_EQ(TagDB::items()[6]->useCountPlaylists, 0);
    // With no playlists both "арбуз" tags count 0, and 5 precedes 7 as in the loaded list.
    const auto again = Ids(TagDB::GetSortedPlaylists({}));
    EXPECT_EQ(std::vector<int32_t>(again.begin() + 2, again.begin() + 4), (std::vector<int32_t> { 5, 7 }));

    Tag stranger;
    stranger.id = 99;
    EXPECT_EQ(TagDB::GetSortedIndexPlaylists(playlists, stranger), -1);
    // "яблоко" is last of the eight tags, hence index 7; a tag whose id is not in the list gives
    // -1.
    EXPECT_EQ(TagDB::GetSortedIndexPlaylists(playlists, *TagDB::items()[0]), 7);
}

TEST_F(TagDBTest, ContentCountsAndUnusedTags)
{
    // Tag 2 is used by two items and tag 1 by one; the third item has no tags key at all, which is
    // accepted.
    ASSERT_TRUE(ContentDB::LoadJson(
        R"([{"id":1,"type":"Image","tags":[1,2]},{"id":2,"type":"Image","tags":[2]},{"id":3,"type":"Image"}])"));
    Load(
        R"([{"id":1,"name":{"dict":{"ru":"б"}}},{"id":2,"name":{"dict":{"ru":"а"}}},{"id":3,"name":{"dict":{"ru":"в"}}},{"id":4,"name":{"dict":{"ru":"г"}}}])");
    EXPECT_EQ(TagDB::GetUseCountContent(*TagDB::items()[1]), 2);
    // The names decide here (а, б, в, г), as no two are equal; counts would matter only between
    // equal names.
    EXPECT_EQ(Ids(TagDB::GetSortedContent()), (std::vector<int32_t> { 2, 1, 3, 4 }));
    // A tag is unused when neither the loaded content nor the given playlists carry it: 1 and 2
    // are in content, 3 is in the playlist, so 4 remains.
    EXPECT_EQ(TagDB::GetUnusedTags({ Tagged({ 3 }) }), (std::vector<int32_t> { 4 }));
    EXPECT_EQ(TagDB::items()[0]->Serialize(), R"({"id":1,"name":{"dict":{"ru":"б"}}})");
}

TEST_F(TagDBTest, AReplyThatIsNotATagListKeepsTheTags)
{
    Load(R"([{"id":1,"name":{"dict":{"ru":"а"}}}])");
    int loaded = 0;
    // Listens after the good load, so the counter sees the bad replies alone.
    Events::TagsLoaded().Listen(_handler, [&loaded] { ++loaded; });
    // Broken syntax, wrong root types, a null element and wrong field types. The last one has a
    // valid id but a bad name, and still nothing of it is taken over.
    for (const char* text : { "nope", "null", "{}", "[null]", R"([{"id":"x"}])", R"([{"id":2,"name":5}])" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TagDB::LoadJson(text));
        EXPECT_EQ(TagDB::items().size(), 1u);
    }
    EXPECT_EQ(loaded, 0);
}

} // namespace
} // namespace podium
