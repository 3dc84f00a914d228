/*
 * Checks how a playlist is read from JSON, written back in full or in part, named by kind, and
 * linked to other objects. One sample text serves most tests: it is parsed, changed in places, and
 * the written result is compared with it. References are held as ids and looked up in the stores
 * when asked for, so the reference test fills a test catalogue step by step and asks the same
 * objects again.
 */
#include "content/model/Playlist.h"

#include "ContentTestSupport.h"
#include "content/model/CatalogueReader.h"
#include "content/model/PlaylistContentItem.h"

#include <gtest/gtest.h>

#include <regex>

namespace podium {
namespace {

using testing::TestCatalogue;

// Written output is compared with this text character by character, so the order of the keys and
// the lack of spaces matter. The two entries stand against their sort_order (2 before 1), and the
// first has the same id as the playlist itself.
constexpr const char* PlaylistJson
    = R"({"id":5,"owner_id":3,"author":"Автор","name":{"dict":{"ru":"Урок"}},"type":1,)"
      R"("thumbnail":{"uri":"p5/t.jpg","size":10},"cover_id":12,"pause_id":0,"environment_id":9,)"
      R"("info":{"dict":{"ru":"Описание"}},"tags":[2,3],"status":1,"previewable":true,)"
      R"("use_environment_for_content":false,"timestamp":"2026-12-01 10:00:00","content":[)"
      R"({"id":5,"playlist_id":5,"visual_id":12,"audio_id":0,"sort_order":2},)"
      R"({"id":7,"playlist_id":5,"visual_id":13,"audio_id":14,"sort_order":1}]})";

TEST(PlaylistJson, ReadsAndWritesBackItsExactText)
{
    const auto playlist = Playlist::Deserialize(PlaylistJson);
    EXPECT_EQ(playlist->Serialize(), PlaylistJson);
    // Reading keeps the order of the array and does not sort: the entry with sort_order 1 stays
    // second.
    ASSERT_EQ(playlist->content.size(), 2u);
    EXPECT_EQ(playlist->content[1]->Serialize(),
        R"({"id":7,"playlist_id":5,"visual_id":13,"audio_id":14,"sort_order":1})");
}

TEST(PlaylistJson, PartialBodiesLeaveOutTheirKeys)
{
    const auto playlist = Playlist::Deserialize(PlaylistJson);
    EXPECT_EQ(playlist->SerializeContentSortOrder(), R"([{"id":5,"sort_order":2},{"id":7,"sort_order":1}])");
    EXPECT_EQ(playlist->SerializeTags(),
        R"({"id":5,"owner_id":3,"author":"Автор","type":1,"thumbnail":{"uri":"p5/t.jpg","size":10},"tags":[2,3],)"
        R"("status":1,"previewable":true,"use_environment_for_content":false})");
    const std::string withoutContent = playlist->SerializeWithoutContent();
    EXPECT_EQ(withoutContent.find("\"content\""), std::string::npos);
    EXPECT_NE(withoutContent.find(R"("info":{"dict":{"ru":"Описание"}})"), std::string::npos);
    // Setting a language to an empty text leaves nothing to write, so the whole "info" key
    // disappears.
    playlist->info.Set("ru", "");
    EXPECT_EQ(playlist->SerializeWithoutContent().find("\"info\""), std::string::npos);
    // A map key that happens to equal a skipped member name is data and stays.
    playlist->name.Set("content", "x");
    EXPECT_NE(playlist->SerializeWithoutContent().find(R"("content":"x")"), std::string::npos);
}

TEST(PlaylistJson, MissingThumbnailAndTimestamp)
{
    // The thumbnail is an explicit null, while the timestamp is not there at all.
    const auto playlist = Playlist::Deserialize(R"({"id":1,"type":-1,"thumbnail":null})");
    EXPECT_FALSE(playlist->coverThumbnail.has_value());
    const std::string written = playlist->Serialize();
    EXPECT_EQ(written.find("\"thumbnail\""), std::string::npos);
    // A missing timestamp is still written, so only its form can be checked, not its value.
    EXPECT_TRUE(
        std::regex_search(written, std::regex(R"("timestamp":"\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}")")))
        << written;
    EXPECT_EQ(playlist->textType(), "-");
    // Without a given order a playlist holds the largest value, which an ascending sort puts
    // behind all smaller ones.
    EXPECT_EQ(playlist->order, std::numeric_limits<int32_t>::max());
}

TEST(PlaylistText, KindNames)
{
    // The known kinds run from 0 to 5; the values just outside on either side get a dash instead
    // of failing.
    const std::pair<int32_t, const char*> cases[] = { { 0, "Смешанный" }, { 1, "Видео" }, { 2, "Слайдшоу" },
        { 3, "Квизы" }, { 4, "Модели" }, { 5, "Приложения" }, { 6, "-" }, { -1, "-" } };
    for (const auto& [type, text] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Playlist::TextType(static_cast<PlaylistType>(type)), text);
    }
}

TEST(PlaylistReferences, SpecialItemsAndEntriesResolveThroughTheStores)
{
    TestCatalogue catalogue;
    auto cover = catalogue.AddImage(12, "c/c.jpg", 1);
    auto visual = catalogue.AddImage(13, "v/v.jpg", 1);
    const auto playlist = Playlist::Deserialize(PlaylistJson);
    // The sample names cover 12, which the catalogue has, pause 0, which means none, and
    // environment 9, which is not there. The last two both give null.
    EXPECT_EQ(playlist->cover(), cover);
    EXPECT_EQ(playlist->pause(), nullptr);
    EXPECT_EQ(playlist->environment(), nullptr);

    const auto& entry = playlist->content[1];
    EXPECT_EQ(entry->visual(), visual);
    EXPECT_EQ(entry->audio(), nullptr);
    EXPECT_EQ(entry->playlist(), nullptr) << "the playlist is not in the full list yet";
    catalogue.playlists.push_back(playlist);
    // The list is changed directly, so the change is signalled after each edit, before the entry
    // is asked again.
    catalogue.BumpPlaylists();
    EXPECT_EQ(entry->playlist(), playlist);

    // The full list is reloaded: the entry follows the new object.
    const auto reloaded = Playlist::Deserialize(PlaylistJson);
    // Same ids, different object: an entry that held on to its first answer would still return the
    // old playlist.
    catalogue.playlists = { reloaded };
    catalogue.BumpPlaylists();
    EXPECT_EQ(entry->playlist(), reloaded);
    EXPECT_FALSE(entry->isNew());
    EXPECT_TRUE(PlaylistContentItem().isNew());
}

TEST(PlaylistJson, ListsSkipNullElements)
{
    const auto playlists
        = CatalogueReader::ReadPlaylists(R"([null,{"id":1,"content":[null,{"id":2}]},null])");
    ASSERT_EQ(playlists.size(), 1u);
    // Nulls are dropped inside a playlist's content as well, so positions in the result can differ
    // from those in the text.
    ASSERT_EQ(playlists[0]->content.size(), 1u);
    EXPECT_EQ(playlists[0]->content[0]->id, 2);
}

} // namespace
} // namespace podium
