/*
 * Checks the playlist store against a small catalogue: order of entries, the files a playlist
 * needs, cached state, clearing, edits caused by changed content, and download jobs. The first
 * fixture loads five items and two playlists that share a cover, an environment and item 4, so one
 * playlist's files overlap the other's. The second fixture adds a local HTTP server that hands out
 * those same files, and records what a job reports through its callbacks. Job tests start a
 * download, pump frames until a completion has come and no request is left, and then compare the
 * whole list of completions.
 */
#include "content/stores/PlaylistDB.h"

#include "ScriptedHttpServer.h"
#include "StoreTestFixture.h"
#include "content/model/ContentItem.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"
#include "content/server/ContentServerRequestExt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>

namespace podium {
namespace {

using testing::ScriptedReply;

// The uri goes into the JSON text unescaped, so it must not contain quotes or backslashes.
std::string File(const std::string& uri, int64_t size)
{
    return R"({"uri":")" + uri + R"(","size":)" + std::to_string(size) + "}";
}

// Only the main file's size can be chosen; the thumbnail is always 2 bytes. With the default size
// an image therefore adds 4 + 2 = 6 bytes to a download.
std::string Image(int32_t id, const std::string& usage, int64_t size = 4)
{
    const std::string dir = "item-" + std::to_string(id);
    return R"({"id":)" + std::to_string(id) + R"(,"type":"Image","dir":")" + dir
        + R"(","data":{"image":{"file":)" + File(dir + "/image.jpg", size) + R"(,"thumbnail":)"
        + File(dir + "/thumb.jpg", 2) + R"(,"usage":")" + usage + R"("}}})";
}

// The two qualities differ in both name and size (6 bytes for Low, 9 for High), so a test can tell
// from a uri or a byte sum which stream was picked. The thumbnail adds 2 bytes whatever the
// quality.
std::string Video(int32_t id)
{
    const std::string dir = "item-" + std::to_string(id);
    return R"({"id":)" + std::to_string(id) + R"(,"type":"Video","dir":")" + dir
        + R"(","data":{"video":{"thumbnail":)" + File(dir + "/thumb.jpg", 2)
        + R"(,"streams":[{"quality":"Low","files":[)" + File(dir + "/low.mp4", 6)
        + R"(]},{"quality":"High","files":[)" + File(dir + "/high.mp4", 9) + "]}]}}}";
}

// An id of 0 means no reference, so by default an entry has a visual and no audio.
std::string Entry(int32_t id, int32_t playlistId, int32_t visualId, int32_t audioId = 0)
{
    return R"({"id":)" + std::to_string(id) + R"(,"playlist_id":)" + std::to_string(playlistId)
        + R"(,"visual_id":)" + std::to_string(visualId) + R"(,"audio_id":)" + std::to_string(audioId) + "}";
}

// The entries are pasted between the brackets as they are: several need commas between them, and
// an empty string gives a playlist without content. A cover or environment of 0 means none.
std::string PlaylistJson(int32_t id, int32_t cover, int32_t environment, const std::string& entries)
{
    return R"({"id":)" + std::to_string(id) + R"(,"cover_id":)" + std::to_string(cover)
        + R"(,"pause_id":0,"environment_id":)" + std::to_string(environment) + R"(,"content":[)" + entries
        + "]}";
}

class PlaylistDBTest : public testing::StoreTestFixture {
protected:
    void SetUp() override
    {
        StoreTestFixture::SetUp();
        // 1 cover, 2 environment shared by both playlists, 3 and 4 content images, 5 a video.
        ASSERT_TRUE(ContentDB::LoadJson("[" + Image(1, "Cover") + "," + Image(2, "Environment") + ","
            + Image(3, "Content") + "," + Image(4, "Content") + "," + Video(5) + "]"));
        // Playlist 10 runs through items 3, 5, 4 and playlist 11 through item 4 alone. Passing
        // false as the second argument fills the full list; true would fill the preview list
        // instead.
        ASSERT_TRUE(PlaylistDB::LoadJson("["
                + PlaylistJson(
                    10, 1, 2, Entry(100, 10, 3) + "," + Entry(101, 10, 5) + "," + Entry(102, 10, 4))
                + "," + PlaylistJson(11, 1, 2, Entry(110, 11, 4)) + "]",
            false, true));
    }
    // Puts a file of 'x' bytes where the cache expects it, without any download. A negative size
    // means the size the catalogue gives, which is what makes the file count as complete. The uri
    // is dereferenced, so it has to be set.
    void WriteCached(const ContentFile& file, int64_t size = -1)
    {
        const auto path = std::filesystem::path(Cache::contentPath()) / *file.uri;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            << std::string(static_cast<size_t>(size < 0 ? file.size : size), 'x');
    }
    // COUNT asks for the video quality currently in Settings, so only that stream of a video is
    // written: with Low, low.mp4 is cached and high.mp4 is not.
    void CacheAll(const PlaylistDB::PlaylistPtr& playlist)
    {
        for (const auto& file : PlaylistDB::GetUniqueContentFiles(playlist, VideoQuality::COUNT))
            WriteCached(file);
    }
    // A reference without a uri becomes "<null>" instead of being dropped, so a comparison of
    // lists would show it.
    std::vector<std::string> Uris(const std::vector<ContentFile>& files)
    {
        std::vector<std::string> uris;
        for (const auto& file : files)
            uris.push_back(file.uri.value_or("<null>"));
        return uris;
    }
};

TEST_F(PlaylistDBTest, NextEntryFollowsThePlaylistOrderWithoutWrapping)
{
    struct Case {
        int32_t playlistId;
        int32_t entryId;
        int32_t next; // 0: none
    };
    // Entry 102 is the last of playlist 10, and 110 the only one of playlist 11, so neither has a
    // successor. Entry 999 does not exist, and playlist 12 is not loaded at this point.
    const Case cases[] = { { 10, 100, 101 }, { 10, 101, 102 }, { 10, 102, 0 }, { 11, 110, 0 }, { 10, 999, 0 },
        { 12, 100, 0 } };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.playlistId) + "/" + std::to_string(test.entryId));
        PlaylistContentItem entry; // an object of its own, as from an older copy of the list
        entry.id = test.entryId;
        entry.playlistId = test.playlistId;
        // The search must go by the two ids: this entry object is not in the list, so comparing
        // pointers would find nothing.
        const auto next = PlaylistDB::FindNextPlaylistContentItem(entry);
        EXPECT_EQ(next ? next->id : 0, test.next);
    }
    // A playlist only in the preview list has no next entry.
    ASSERT_TRUE(PlaylistDB::LoadJson(
        "[" + PlaylistJson(12, 0, 0, Entry(120, 12, 3) + "," + Entry(121, 12, 4)) + "]", true, false));
    // Entry 120 does have a follower, 121, in its own playlist. The empty result therefore comes
    // from the list that is searched, not from the entry being last.
    PlaylistContentItem previewEntry;
    previewEntry.id = 120;
    previewEntry.playlistId = 12;
    EXPECT_FALSE(PlaylistDB::FindNextPlaylistContentItem(previewEntry));
    // Loading the preview list has left the full list alone: entry 101 is still there with its
    // video.
    EXPECT_EQ(PlaylistDB::FindPlaylistContentItem(10, 101)->visualId, 5);
    EXPECT_FALSE(PlaylistDB::FindPlaylistContentItem(12, 120)) << "lookups search the full list only";
}

TEST_F(PlaylistDBTest, UniqueFilesAcrossPlaylistsAndQualities)
{
    // The expected list below names low.mp4, so the quality is fixed here rather than taken from
    // the default.
    Settings::videoQuality = VideoQuality::Low;
    const auto both = PlaylistDB::items();
    // Files come in the order cover, environment, then entries, each uri once. Playlist 10 gives
    // items 1, 2, 3, 5, 4; playlist 11 uses 1, 2 and 4, which are all listed by then, so it adds
    // nothing.
    EXPECT_EQ(Uris(PlaylistDB::GetUniqueContentFiles(both, VideoQuality::COUNT)),
        (std::vector<std::string> { "item-1/image.jpg", "item-1/thumb.jpg", "item-2/image.jpg",
            "item-2/thumb.jpg", "item-3/image.jpg", "item-3/thumb.jpg", "item-5/thumb.jpg", "item-5/low.mp4",
            "item-4/image.jpg", "item-4/thumb.jpg" }));
    // A quality passed in overrides the setting for this one call: the High stream replaces the
    // Low one in the result, it is not added to it.
    const auto high = Uris(PlaylistDB::GetUniqueContentFiles(both[0], VideoQuality::High));
    EXPECT_NE(std::find(high.begin(), high.end(), "item-5/high.mp4"), high.end());
    EXPECT_EQ(std::find(high.begin(), high.end(), "item-5/low.mp4"), high.end());
    EXPECT_EQ(Settings::videoQuality, VideoQuality::Low) << "the quality is put back";

    EXPECT_FALSE(PlaylistDB::IsContentDownloaded(both[1], false));
    CacheAll(both[1]);
    EXPECT_TRUE(PlaylistDB::IsContentDownloaded(both[1], false));
    // Caching playlist 11 covered items 1, 2 and 4 of playlist 10 too. What remains is image 3 (4
    // + 2 bytes) and the video's thumbnail and Low stream (2 + 6), 14 bytes in all.
    EXPECT_EQ(PlaylistDB::CalculateContentSizeToDownload(both[0]), 4 + 2 + 2 + 6);
}

TEST_F(PlaylistDBTest, DownloadedStateOfFullAndPreviewPlaylists)
{
    const auto full = PlaylistDB::items()[1];
    EXPECT_FALSE(full->isContentDownloaded());
    // Neither preview row has content, cover or environment, so its state can't come from its own
    // files. Row 11 has a counterpart in the full list; row 13 has none.
    ASSERT_TRUE(PlaylistDB::LoadJson("[" + PlaylistJson(11, 0, 0, "") + "," + PlaylistJson(13, 0, 0, "") + "]",
        /*preview=*/true, false));
    const auto row = PlaylistDB::previewItems()[0];
    const auto gone = PlaylistDB::previewItems()[1];
    struct Case {
        const char* name;
        std::shared_ptr<Playlist> row;
        bool available;
        bool cached;
        bool downloaded;
    };
    const Case cases[] = {
        { "row not available", row, false, true, false },
        { "available, full playlist missing files", row, true, false, false },
        { "available, full playlist complete", row, true, true, true },
        { "available, no longer in the full list", gone, true, false, true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts from an empty cache, since files written for an earlier case would make
        // the full playlist look complete in a later one.
        Cache::ClearContent();
        if (test.cached)
            CacheAll(full);
        // Availability is checked as well as the files: in the first case everything is cached,
        // yet the unavailable row is not downloaded. A row without a full playlist has no files to
        // miss, so being available is enough for it.
        test.row->available = test.available;
        EXPECT_EQ(full->isContentDownloaded(), test.cached);
        EXPECT_EQ(test.row->isContentDownloadedPreview(), test.downloaded);
        // The store's function, asked about a preview, has to agree with the row's own method.
        EXPECT_EQ(PlaylistDB::IsContentDownloaded(test.row, true), test.downloaded);
    }
}

TEST_F(PlaylistDBTest, OrderRecordsRoundTripThroughTheOrderFile)
{
    CacheAll(PlaylistDB::items()[1]);
    PlaylistDB::items()[1]->order = 3;
    // Playlist 10 is left out: its files are not all cached and no order was given to it. The
    // order field is written under the key "index".
    EXPECT_EQ(PlaylistDB::SerializeOrder(), R"([{"id":11,"index":3}])");
    EXPECT_EQ(PlaylistDB::Order::FromJson(Json::parse(R"({"id":11,"index":7})")).index, 7);
    // 4294967303 is 2^32 + 7 and would turn into 7 if it were cut down to 32 bits. The exception
    // shows that such a number is refused rather than wrapped.
    EXPECT_THROW(PlaylistDB::Order::FromJson(Json::parse(R"({"id":11,"index":4294967303})")), std::out_of_range);
    // A fraction is not rounded to an id, and an array is not read as a record; both count as
    // invalid arguments, unlike the number out of range above.
    EXPECT_THROW(PlaylistDB::Order::FromJson(Json::parse(R"({"id":11.5,"index":1})")), std::invalid_argument);
    EXPECT_THROW(PlaylistDB::Order::FromJson(Json::parse("[]")), std::invalid_argument);
}

TEST_F(PlaylistDBTest, ClearingAPlaylistSparesFilesOfOtherFullyDownloadedPlaylists)
{
    const auto first = PlaylistDB::items()[0];
    const auto second = PlaylistDB::items()[1];
    const auto content = std::filesystem::path(Cache::contentPath());
    int cleared = 0;
    PlaylistDB::PlaylistPtr clearedPlaylist;
    Events::PlaylistContentCleared().Listen(_handler, [&](const PlaylistDB::PlaylistPtr& playlist) {
        ++cleared;
        clearedPlaylist = playlist;
    });

    // The second playlist complete: its cover, environment and image stay.
    CacheAll(first);
    CacheAll(second);
    // Items 3 and 5 belong to playlist 10 alone, so their directories go. Items 1, 2 and 4 are
    // also needed by playlist 11, which is complete in the cache.
    PlaylistDB::ClearCache(first);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(clearedPlaylist, first);
    for (const char* dir : { "item-1", "item-2", "item-4" })
        EXPECT_TRUE(std::filesystem::exists(content / dir)) << dir;
    for (const char* dir : { "item-3", "item-5" })
        EXPECT_FALSE(std::filesystem::exists(content / dir)) << dir;

    // The second playlist partial: nothing of it counts, so the shared directories go as well.
    CacheAll(first);
    // One missing thumbnail makes playlist 11 incomplete, and with that it no longer protects the
    // files it shares with playlist 10.
    std::filesystem::remove(content / "item-4" / "thumb.jpg");
    PlaylistDB::ClearCache(first);
    for (const char* dir : { "item-1", "item-2", "item-3", "item-4", "item-5" })
        EXPECT_FALSE(std::filesystem::exists(content / dir)) << dir;

    PlaylistDB::ClearCache(999);
    EXPECT_EQ(cleared, 2) << "an id not in the list sends nothing";
    // A null playlist, unlike an unknown id, does send the event. The listener then receives null,
    // so a handler must check the pointer before using it.
    PlaylistDB::ClearCache(PlaylistDB::PlaylistPtr());
    EXPECT_EQ(cleared, 3);
    EXPECT_FALSE(clearedPlaylist);
}

TEST_F(PlaylistDBTest, DeletedContentItemLeavesEveryPlaylist)
{
    std::vector<int32_t> announced;
    Events::PlaylistUpdated().Listen(
        _handler, [&](const PlaylistDB::PlaylistPtr& playlist) { announced.push_back(playlist->id); });
    // This replaces both playlists with a single one. Item 3 is the visual of entries 100 and 102,
    // and item 4 is the visual of 101 and the audio of 102.
    ASSERT_TRUE(PlaylistDB::LoadJson("["
            + PlaylistJson(10, 1, 2, Entry(100, 10, 3) + "," + Entry(101, 10, 4) + "," + Entry(102, 10, 3, 4))
            + "]",
        false, false));
    // Entry 102 goes as a whole although its audio, item 4, still exists: an entry does not
    // outlive its visual.
    PlaylistDB::DeleteContentItem(ContentDB::FindItem(3));
    const auto playlist = PlaylistDB::items()[0];
    ASSERT_EQ(playlist->content.size(), 1u);
    EXPECT_EQ(playlist->content[0]->id, 101);
    // The listener was in place before the load, so this counts the events of the load and of the
    // deletion together. A handler must cope with the same playlist being announced more than
    // once.
    EXPECT_EQ(announced, (std::vector<int32_t> { 10, 10 }));
}

TEST_F(PlaylistDBTest, LoadJsonRefusesAnythingButAnArrayOfPlaylists)
{
    int loaded = 0;
    Events::PlaylistLoaded().Listen(_handler, [&loaded] { ++loaded; });
    // The texts go wrong at different depths: null or an object instead of an array, an array with
    // an element that is no playlist, an id of the wrong type, and JSON that does not parse. Each
    // is refused for the full and for the preview list.
    for (const char* text : { "null", "[null]", "{}", "[3]", R"([{"id":"x"}])", "[" }) {
        SCOPED_TRACE(text);
        // Emptied for every text, so that the two messages counted below are those of the two
        // calls just made.
        _messages.clear();
        EXPECT_FALSE(PlaylistDB::LoadJson(text, false, true));
        EXPECT_FALSE(PlaylistDB::LoadJson(text, true, true));
        // A refused text leaves the loaded playlists in place; there is no half-replaced list.
        EXPECT_EQ(PlaylistDB::items().size(), 2u);
        ASSERT_EQ(_messages.size(), 2u);
        // Searching backwards from position 0 can only match at the very start, so this tests a
        // prefix. What follows the blank line is left open.
        EXPECT_EQ(_messages[0].rfind("Ошибка загрузки данных плейлистов!\n\n", 0), 0u);
    }
    EXPECT_EQ(loaded, 0);
    // An empty array is valid input, unlike the texts above: it replaces the list with an empty
    // one and sends the loaded event.
    ASSERT_TRUE(PlaylistDB::LoadJson("[]", false, true));
    EXPECT_TRUE(PlaylistDB::items().empty());
    EXPECT_EQ(loaded, 1);
}

TEST_F(PlaylistDBTest, AnImageNoLongerUsedAsCoverOrContentLeavesItsPlaces)
{
    std::vector<int32_t> announced;
    Events::PlaylistUpdated().Listen(
        _handler, [&](const PlaylistDB::PlaylistPtr& playlist) { announced.push_back(playlist->id); });
    // Item 1 was the cover of both playlists; item 4 a content image of both.
    ContentDB::FindItem(1)->image()->usage = ImageUsage::Content;
    // The usage is changed directly on the stored item, which tells no playlist. This call makes
    // the store go through its playlists and drop references that the new usage no longer allows.
    PlaylistDB::UpdateContentItem(ContentDB::FindItem(1));
    EXPECT_EQ(PlaylistDB::items()[0]->coverId, 0);
    EXPECT_EQ(PlaylistDB::items()[1]->coverId, 0);
    EXPECT_EQ(announced, (std::vector<int32_t> { 10, 11 }));
    // Emptied so that the second list of announcements belongs to item 4 alone.
    announced.clear();
    ContentDB::FindItem(4)->image()->usage = ImageUsage::Pause;
    PlaylistDB::UpdateContentItem(ContentDB::FindItem(4));
    // Playlist 10 loses one of its three entries. Playlist 11 loses its only one, but stays in the
    // list with empty content.
    EXPECT_EQ(PlaylistDB::items()[0]->content.size(), 2u);
    EXPECT_TRUE(PlaylistDB::items()[1]->content.empty());
    EXPECT_EQ(announced, (std::vector<int32_t> { 10, 11 }));
}

// Serves "/content/<uri>" from a map; an entry's text "404" answers Not Found.
class DownloadJobTest : public PlaylistDBTest {
protected:
    // The base set-up has to run first, because the loop at the end asks the loaded playlists
    // which files to serve.
    void SetUp() override
    {
        PlaylistDBTest::SetUp();
        SignIn();
        _server = std::make_unique<testing::ScriptedHttpServer>(
            [this](const testing::RecordedRequest& request, int) {
                std::lock_guard lock(_mutex);
                // The prefix is cut off by length alone, so the target has to begin with it:
                // "/content/item-3/image.jpg" becomes "item-3/image.jpg", the key used in the map.
                const std::string uri = request.target.substr(std::string("/content/").size());
                const auto found = _files.find(uri);
                // A uri that was never served gets the same answer as one marked "404", so a
                // request for an unexpected file fails the job instead of passing unnoticed.
                if (found == _files.end() || found->second == "404")
                    return ScriptedReply::Make(404, "Not Found", "no");
                return ScriptedReply::Make(200, "OK", found->second);
            });
        Settings::setServerUrl(_server->Url(""));
        for (const auto& file : PlaylistDB::GetUniqueContentFiles(PlaylistDB::items(), VideoQuality::COUNT))
            Serve(*file.uri, std::string(static_cast<size_t>(file.size), 'd'));
    }
    void TearDown() override
    {
        PlaylistDBTest::TearDown();
        // The server must go before the fixture's members are destroyed. Members die in reverse
        // order of declaration, so the mutex and the map its handler uses would otherwise be gone
        // before the server.
        _server.reset();
    }
    void Serve(const std::string& uri, const std::string& body)
    {
        std::lock_guard lock(_mutex);
        _files[uri] = body;
    }
    // Starts the job with callbacks that only record. The address of _owner marks the requests as
    // this fixture's, and the playlist's id travels along as the user value that comes back with
    // the completion.
    void Start(const PlaylistDB::PlaylistPtr& playlist)
    {
        PlaylistDB::DownloadContent(
            playlist,
            [this](int64_t total, int64_t done, const DownloadUserValue&) {
                // Progress goes into two atomics without the lock; only the latest values are
                // kept.
                _total = total;
                _done = done;
            },
            [this](bool success, const DownloadUserValue& value) {
                std::lock_guard lock(_mutex);
                // Appended rather than overwritten, so that a job reporting twice shows up as a
                // second element.
                _completions.push_back(success);
                _userValue = value;
            },
            &_owner, DownloadUserValue(playlist->id));
    }
    // Returns a copy made under the lock, so a test can compare it while a callback may still add
    // to the original.
    std::vector<bool> Completions()
    {
        std::lock_guard lock(_mutex);
        return _completions;
    }
    // True once no request thread runs and no request is waiting. Tests wait for this as well as
    // for the completion, so that leftovers of one job can't reach into the next case.
    bool Settled()
    {
        return HttpRequestThreads::RunningCount() == 0 && ContentServer::RequestsForTesting().empty();
    }

    std::unique_ptr<testing::ScriptedHttpServer> _server;
    std::mutex _mutex;
    std::map<std::string, std::string> _files;
    std::vector<bool> _completions;
    DownloadUserValue _userValue;
    std::atomic<int64_t> _total { 0 };
    std::atomic<int64_t> _done { 0 };
    // Only the address matters, as the owner's identity; the value is never read.
    int _owner { 0 };
};

TEST_F(DownloadJobTest, CompletesOnceWhateverTheSizesSay)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        // A file that does not end at the catalogue's size fails the job, once, and is never cached.
        const char* wrongSizeUri;
    };
    // The long body has 27 bytes where the catalogue says 4, the short one a single byte where it
    // says 6.
    const Case cases[] = {
        { "nothing cached", [] {}, nullptr },
        { "some files cached", [this] { CacheAll(PlaylistDB::items()[1]); }, nullptr },
        { "server file longer than the catalogue says",
            [this] { Serve("item-3/image.jpg", "much longer than four bytes"); }, "item-3/image.jpg" },
        { "server file shorter than the catalogue says", [this] { Serve("item-5/low.mp4", "s"); },
            "item-5/low.mp4" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Called with null to empty the cache between cases; otherwise the files downloaded by one
        // case would already be there for the next.
        PlaylistDB::ClearCache(PlaylistDB::PlaylistPtr());
        {
            std::lock_guard lock(_mutex);
            _completions.clear();
        }
        // Restores bodies of the right size, since an earlier case may have served a wrong one. It
        // has to come before the case's own preparation, which it would otherwise overwrite.
        for (const auto& file : PlaylistDB::GetUniqueContentFiles(PlaylistDB::items(), VideoQuality::COUNT))
            Serve(*file.uri, std::string(static_cast<size_t>(file.size), 'd'));
        test.prepare();
        Start(PlaylistDB::items()[0]);
        ASSERT_TRUE(Pump([this] { return !Completions().empty() && Settled(); }));
        // A few more frames give a wrongly repeated completion the time to arrive before the count
        // is checked.
        RunFrames(3);
        EXPECT_EQ(Completions(), std::vector<bool> { test.wrongSizeUri == nullptr });
        // The user value must come back holding the int32_t that Start put in; with another type
        // inside, this access would throw.
        EXPECT_EQ(std::get<int32_t>(_userValue), 10);
        if (test.wrongSizeUri) {
            EXPECT_FALSE(std::filesystem::exists(Cache::ContentFilePath(std::string(test.wrongSizeUri))));
        }
    }
}

TEST_F(DownloadJobTest, AFinishedJobsProgressReachesItsTotal)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool succeeds;
    };
    const Case cases[] = {
        { "nothing cached", [] {}, true },
        { "some files cached", [this] { CacheAll(PlaylistDB::items()[1]); }, true },
        // A file that does not end at its catalogue size is no download: the job fails once instead.
        { "server file shorter than the catalogue says", [this] { Serve("item-5/low.mp4", "s"); }, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        PlaylistDB::ClearCache(PlaylistDB::PlaylistPtr());
        {
            std::lock_guard lock(_mutex);
            _completions.clear();
        }
        // Set back to 0, or the numbers of the previous case could satisfy the checks below.
        _total = 0;
        _done = 0;
        for (const auto& file : PlaylistDB::GetUniqueContentFiles(PlaylistDB::items(), VideoQuality::COUNT))
            Serve(*file.uri, std::string(static_cast<size_t>(file.size), 'd'));
        test.prepare();
        Start(PlaylistDB::items()[0]);
        ASSERT_TRUE(Pump([this] { return !Completions().empty() && Settled(); }));
        EXPECT_EQ(Completions(), std::vector<bool> { test.succeeds });
        // A total is reported even by the job that fails; only a successful one has to bring the
        // done bytes up to it.
        EXPECT_GT(_total.load(), 0);
        if (test.succeeds) {
            EXPECT_EQ(_done.load(), _total.load());
        }
    }
}

TEST_F(DownloadJobTest, AllCachedCompletesAtOnceAndRequestsNothing)
{
    CacheAll(PlaylistDB::items()[0]);
    Start(PlaylistDB::items()[0]);
    // Checked before any frame is run: with nothing to fetch, the completion is called from within
    // the start itself. A caller must therefore have its state ready before it starts a download.
    EXPECT_EQ(Completions(), std::vector<bool> { true });
    RunFrames(3);
    EXPECT_TRUE(_server->Requests().empty());
    EXPECT_EQ(Completions().size(), 1u);
}

TEST_F(DownloadJobTest, NothingToFetchCompletesAtOnceEvenWithReferencesThatNameNoFile)
{
    // An image without a thumbnail: its empty reference never counts as cached, but costs 0 bytes.
    ASSERT_TRUE(ContentDB::LoadJson(
        R"([{"id":6,"type":"Image","dir":"item-6","data":{"image":{"file":)" + File("item-6/image.jpg", 4) + "}}}]"));
    // Replaces the fixture's playlists, so the first item of the list is now playlist 12.
    ASSERT_TRUE(PlaylistDB::LoadJson("[" + PlaylistJson(12, 0, 0, Entry(120, 12, 6)) + "]", false, true));
    WriteCached(ContentFile { .uri = "item-6/image.jpg", .size = 4 });
    const auto playlist = PlaylistDB::items()[0];
    EXPECT_TRUE(playlist->isContentDownloaded());
    // The job must decide by what is left to fetch, not by asking whether every reference is
    // cached: the one without a uri would never be, and the job would wait for it forever.
    Start(playlist);
    EXPECT_EQ(Completions(), std::vector<bool> { true });
    RunFrames(3);
    EXPECT_TRUE(_server->Requests().empty());
    EXPECT_EQ(Completions().size(), 1u);
}

TEST_F(DownloadJobTest, AFailedFileFailsTheJobOnce)
{
    // Fails one file in the middle of the job while the others can still be fetched.
    Serve("item-5/low.mp4", "404");
    Start(PlaylistDB::items()[0]);
    ASSERT_TRUE(Pump([this] { return !Completions().empty() && Settled(); }));
    RunFrames(3);
    EXPECT_EQ(Completions(), std::vector<bool> { false });
    EXPECT_TRUE(_log.Contains("[PlaylistDB] Playlists content download error [NotFound]"));
}

TEST_F(DownloadJobTest, AbortByTheOwnerIsSilentButAnotherDownloadsFailureIsReported)
{
    // Held answers keep the job's first file running until the test acts.
    _server = std::make_unique<testing::ScriptedHttpServer>([](const testing::RecordedRequest& request, int) {
        // Requests for "broken" are refused at once, all others are held until released.
        if (request.target.find("broken") != std::string::npos)
            return ScriptedReply::Make(404, "Not Found", "no");
        ScriptedReply reply = ScriptedReply::Make(200, "OK", "dddd");
        reply.waitForRelease = true;
        return reply;
    });
    // A new server has its own address, so the setting has to follow it before the job starts.
    Settings::setServerUrl(_server->Url(""));

    Start(PlaylistDB::items()[0]);
    // Makes sure that the first request has reached the server, so the abort hits a running
    // download and not an empty queue.
    ASSERT_TRUE(_server->WaitForRequests(1));
    // The owner is found by address, so this must be the same pointer that Start passed.
    ContentServer::AbortRequest(static_cast<const void*>(&_owner));
    // Held answers have to be let go, or the request would have nothing to end on and the wait for
    // a settled state could time out.
    _server->Release();
    ASSERT_TRUE(Pump([this] { return Settled(); }));
    RunFrames(3);
    EXPECT_TRUE(Completions().empty()) << "the owner resets its own state";

    // A list image that fails aborts every other download: the job must not stay "downloading".
    _server = std::make_unique<testing::ScriptedHttpServer>([](const testing::RecordedRequest& request, int) {
        if (request.target.find("broken") != std::string::npos)
            return ScriptedReply::Make(404, "Not Found", "no");
        ScriptedReply reply = ScriptedReply::Make(200, "OK", "dddd");
        reply.waitForRelease = true;
        return reply;
    });
    Settings::setServerUrl(_server->Url(""));
    Start(PlaylistDB::items()[0]);
    ASSERT_TRUE(_server->WaitForRequests(1));
    // This download has no owner and is not part of the job, yet its failure has to end the job.
    ContentServer::DownloadFile(
        ContentFile { "broken/thumb.jpg", 3 }, /*sequential=*/false, /*canResume=*/false);
    // Waits for the completion while the job's own answers are still held. The failure can
    // therefore only come from the other download's abort, not from the job's files.
    ASSERT_TRUE(Pump([this] { return !Completions().empty(); }));
    _server->Release();
    ASSERT_TRUE(Pump([this] { return Settled(); }));
    RunFrames(3);
    EXPECT_EQ(Completions(), std::vector<bool> { false });
}

} // namespace
} // namespace podium
