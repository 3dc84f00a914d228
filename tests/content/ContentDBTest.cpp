/*
 * Drives ContentDB, PlaylistDB, TagDB, ServerParams and Billing through their loads, against the
 * demo server, a scripted server or plain JSON text, and compares the lists in memory with the
 * cache files on disk. Completion is seen through events that the fixture counts, or by polling a
 * value or file while frames run. The rule behind most checks is that a new catalogue replaces the
 * old one as a whole or not at all. Commands to the demo server need a signed-in user, so LogIn
 * comes first there.
 */
#include "content/stores/ContentDB.h"

#include "CatalogueServer.h"
#include "SampleCatalogue.h"
#include "ScriptedHttpServer.h"
#include "StoreTestFixture.h"
#include "content/model/ContentItem.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/accounts/Login.h"
#include "content/model/Playlist.h"
#include "content/model/Tag.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace podium {
namespace {

using testing::ScriptedReply;
namespace fs = std::filesystem;
using Ext = ContentServerRequestExt;

// A missing file reads as an empty string, which lets a test poll until a file has been written.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Counts the store events in four counters, so a test can wait for a load and also notice one that
// was announced twice. Command and LogIn talk to a server through the app's client and run frames
// while they wait.
class ContentDBTest : public testing::StoreTestFixture {
protected:
    void SetUp() override
    {
        StoreTestFixture::SetUp();
        Events::ContentLoaded().Listen(_handler, [this] { ++_contentLoaded; });
        Events::ContentLoadedFromServer().Listen(_handler, [this] { ++_contentLoadedFromServer; });
        Events::PlaylistLoaded().Listen(_handler, [this] { ++_playlistLoaded; });
        Events::TagsLoaded().Listen(_handler, [this] { ++_tagsLoaded; });
    }

    // Posts a command and waits for its completion; the reply's data.
    std::optional<std::string> Command(const ContentServer::RequestPtr& request)
    {
        // Stays empty both when the command fails and when no answer has come by the time Pump
        // returns; callers treat the two alike.
        std::optional<std::string> result;
        bool done = false;
        Ext::OnComplete(request, [&](bool success, const std::string&, const std::string& data) {
            done = true;
            if (success)
                result = data;
        });
        Pump([&done] { return done; });
        return result;
    }

    // Logs in to the demo server the way the login screen does: call, check, then the code.
    void LogIn(const std::string& login)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The caller
        // therefore has to check that Globals::user is set before going on.
        const auto call = Command(ContentServer::LoginCallAdd(login));
        ASSERT_TRUE(call);
        const std::string checkId = Json::parse(*call)["check_id"];
        const auto code = Command(ContentServer::LoginCallCheck(checkId, login));
        ASSERT_TRUE(code);
        const auto account
            = Command(ContentServer::Login(Login(login, std::stoi(*code), std::nullopt, std::nullopt)));
        ASSERT_TRUE(account);
        Globals::user = User::Deserialize(*account);
    }

    int _contentLoaded { 0 };
    int _contentLoadedFromServer { 0 };
    int _playlistLoaded { 0 };
    int _tagsLoaded { 0 };
};

TEST_F(ContentDBTest, StoresLoadFromTheContentServerTool)
{
    // Nothing is deciphered in this test, so a simple fixed key is enough.
    contentserver::MasterKey key {};
    key.fill(7);
    contentserver::GenerateSampleCatalogue(_dir.path() / "server", key);
    contentserver::ServerOptions options;
    options.folder = _dir.path() / "server";
    contentserver::CatalogueServer server(options);
    server.Start();
    Settings::setServerUrl(server.BaseUrl());
    LogIn("7-9990000001");
    ASSERT_TRUE(Globals::user);

    ContentDB::LoadFromServer();
    // The wait is for the server event; the general event must then have fired exactly once, so
    // one load is not announced twice.
    ASSERT_TRUE(Pump([this] { return _contentLoadedFromServer == 1; }));
    EXPECT_EQ(_contentLoaded, 1);
    ASSERT_FALSE(ContentDB::items().empty());
    // The cache file is compared with the list as it stands in memory, which shows that the load
    // also saved it.
    EXPECT_EQ(ReadText(Cache::contentCachePath()), ContentDB::Serialize());
    EXPECT_EQ(ContentDB::SerializeToPlayer().find("\"timestamp\""), std::string::npos);

    PlaylistDB::LoadFromServer();
    ASSERT_TRUE(Pump([this] { return _playlistLoaded == 1; }));
    ASSERT_EQ(PlaylistDB::items().size(), 1u);
    const auto demo = PlaylistDB::items()[0];
    EXPECT_EQ(demo->id, 1);
    // The loaded event does not show that the file is on disk yet, so the test polls the file
    // before comparing it.
    ASSERT_TRUE(Pump([] { return !ReadText(Cache::playlistsCachePath()).empty(); }));
    EXPECT_EQ(ReadText(Cache::playlistsCachePath()), PlaylistDB::Serialize());
    // The entries resolve against the catalogue through the stores.
    ASSERT_FALSE(demo->content.empty());
    EXPECT_TRUE(demo->content[0]->visual());
    // The link goes both ways: an entry leads back to the very playlist object the store holds.
    EXPECT_EQ(demo->content[0]->playlist(), demo);
    EXPECT_TRUE(demo->cover());

    PlaylistDB::LoadPreviewFromServer();
    // The preview load raises the same event as the playlist load, so the expected count is now 2.
    ASSERT_TRUE(Pump([this] { return _playlistLoaded == 2; }));
    ASSERT_EQ(PlaylistDB::previewItems().size(), 2u);
    EXPECT_TRUE(PlaylistDB::previewItems()[0]->available);
    EXPECT_FALSE(PlaylistDB::previewItems()[1]->available);
    EXPECT_FALSE(PlaylistDB::IsContentDownloaded(PlaylistDB::previewItems()[1], true));

    TagDB::LoadFromServer();
    ASSERT_TRUE(Pump([this] { return _tagsLoaded == 1; }));
    ASSERT_EQ(TagDB::items().size(), 2u);
    EXPECT_EQ(TagDB::items()[0]->text(), "Природа");

    ServerParams::LoadFromServer();
    // The arrival of the value itself serves as the signal here, with no event to count.
    ASSERT_TRUE(Pump([] { return ServerParams::GetContentFreeThreshold(ContentType::Video) == 30; }));

    int billingLoaded = 0;
    Billing::OnLoaded().Listen(_handler, [&billingLoaded] { ++billingLoaded; });
    Billing::LoadFromServer();
    ASSERT_TRUE(Pump([&billingLoaded] { return billingLoaded == 1; }));
    EXPECT_EQ(Billing::balance(), Decimal::Parse("1500.5"));
    // The text form has a decimal comma and pads to two digits: 1500.5 becomes 1500,50.
    EXPECT_EQ(Billing::balanceString(), "1500,50 ₽");
    // The part after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(_messages.empty()) << _messages.front();
}

TEST_F(ContentDBTest, LoadJsonRefusesAnythingButAnArrayOfItemsAndKeepsTheList)
{
    ASSERT_TRUE(ContentDB::LoadJson(R"([{"id":1,"type":"Image"},{"id":2,"type":"Video"}])"));
    // The good load above raised its own event. Both records are cleared so that what follows
    // belongs to the bad texts alone.
    _messages.clear();
    _contentLoaded = 0;
    // This store is stricter than CatalogueReader::ReadContentItems, which reads null as an empty
    // list and skips null elements. The two texts that start with a valid id 3 show that not even
    // the good part of a bad catalogue is taken over.
    const char* bad[] = { "not json", "", "null", "[null]", "{}", "[1]", R"([{"id":3},null])",
        R"([{"id":"x"}])", R"([{"id":3}] trailing)" };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        _messages.clear();
        EXPECT_FALSE(ContentDB::LoadJson(text));
        EXPECT_EQ(ContentDB::items().size(), 2u);
        ASSERT_EQ(_messages.size(), 1u);
        // rfind with position 0 tests for a prefix, so the details after the blank line may vary.
        EXPECT_EQ(_messages[0].rfind("Ошибка загрузки данных контента!\n\n", 0), 0u);
        EXPECT_EQ(_contentLoaded, 0);
    }
    EXPECT_TRUE(_log.Contains("[ContentDB] Error loading content JSON ["));

    // An empty array is a valid catalogue, unlike the empty text above: it clears the list,
    // overwrites the cache file and raises the event.
    ASSERT_TRUE(ContentDB::LoadJson("[]"));
    EXPECT_TRUE(ContentDB::items().empty());
    EXPECT_EQ(ReadText(Cache::contentCachePath()), "[]");
    EXPECT_EQ(_contentLoaded, 1);
}

TEST_F(ContentDBTest, MalformedServerReplyKeepsTheCatalogue)
{
    SignIn();
    ASSERT_TRUE(ContentDB::LoadJson(R"([{"id":1,"type":"Image"}])"));
    _messages.clear();
    // The status says SUCCESS, but data is an object where an array of items is expected, so the
    // failure comes from reading the catalogue and not from the transfer.
    testing::ScriptedHttpServer server([](const testing::RecordedRequest&, int) {
        return ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":{"items":[]}})");
    });
    Settings::setServerUrl(server.Url(""));
    ContentDB::LoadFromServer();
    ASSERT_TRUE(Pump([this] { return !_messages.empty(); }));
    EXPECT_EQ(_messages[0].rfind("Ошибка загрузки данных контента!", 0), 0u);
    ASSERT_EQ(ContentDB::items().size(), 1u);
    EXPECT_EQ(_contentLoadedFromServer, 0);
    // The extra frames give a second message or a late event time to show up before the count is
    // checked.
    RunFrames(3);
    EXPECT_EQ(_messages.size(), 1u);
}

// A catalogue from a URL replaces the cached one only once it has arrived whole and reads as one.
TEST_F(ContentDBTest, LoadFromUrlReplacesTheCachedCatalogueOnlyWithAWholeNewOne)
{
    // The scripted answers carry this body, a catalogue for one store and a playlist list for the other.
    const std::string fresh = R"([{"id":7}])";
    struct Case {
        const char* name;
        std::function<ScriptedReply()> reply; // none: nothing listens on the port
        bool replaced;
    };
    const Case cases[] = {
        { "not found", [] { return ScriptedReply::Make(404, "Not Found", "missing"); }, false },
        { "refused connection", nullptr, false },
        { "cut short",
            [&fresh] {
                auto reply = ScriptedReply::Make(200, "OK", fresh);
                // The last five bytes of the answer are held back, so the ten-byte body cannot
                // arrive complete.
                reply.cutAfter = reply.bytes.size() - 5;
                return reply;
            },
            false },
        { "not a catalogue", [] { return ScriptedReply::Make(200, "OK", "{\"items\":"); }, false },
        { "whole", [&fresh] { return ScriptedReply::Make(200, "OK", fresh); }, true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string cachedContent = R"([{"id":1}])";
        const std::string cachedPlaylists = R"([{"id":3}])";
        // Both cache files are written anew for each case, so no case depends on what the one
        // before it left behind.
        Cache::SaveContentCacheFile(cachedContent);
        Cache::SavePlaylistsCacheFile(cachedPlaylists);
        // Lives for one pass of the loop. A case without a reply leaves it empty, and the address
        // then names a port where nobody listens.
        std::optional<testing::ScriptedHttpServer> server;
        if (test.reply)
            server.emplace([&test](const testing::RecordedRequest&, int) { return test.reply(); });
        const std::string base = server
            ? server->Url("")
            : "http://127.0.0.1:" + std::to_string(testing::ScriptedHttpServer::UnusedPort());

        ContentDB::LoadFromUrl(base + "/catalogue.json");
        // No running thread means that the transfer is over. The frames after it let work that
        // waits for the main loop finish before the files are read.
        ASSERT_TRUE(Pump([] { return HttpRequestThreads::RunningCount() == 0; }));
        RunFrames(3);
        PlaylistDB::LoadFromUrl(base + "/playlists.json");
        ASSERT_TRUE(Pump([] { return HttpRequestThreads::RunningCount() == 0; }));
        RunFrames(3);

        if (test.replaced) {
            ASSERT_EQ(ContentDB::items().size(), 1u);
            EXPECT_EQ(ContentDB::items()[0]->id, 7);
            // The two caches are checked differently: the catalogue file holds the store's own
            // serialized form, with more keys than were sent, while the playlist file must equal
            // the received text.
            EXPECT_NE(ReadText(Cache::contentCachePath()).find("\"id\":7"), std::string::npos);
            EXPECT_EQ(ReadText(Cache::playlistsCachePath()), fresh);
            ASSERT_EQ(PlaylistDB::items().size(), 1u);
            EXPECT_EQ(PlaylistDB::items()[0]->id, 7);
        } else {
            EXPECT_EQ(ReadText(Cache::contentCachePath()), cachedContent);
            EXPECT_EQ(ReadText(Cache::playlistsCachePath()), cachedPlaylists);
        }
        EXPECT_TRUE(fs::is_empty(Cache::tempPath())) << "the scratch file is gone either way";
    }
}

TEST_F(ContentDBTest, LookupsAndFileChecks)
{
    ASSERT_TRUE(ContentDB::LoadJson(R"([{"id":1,"type":"Image"},{"id":2,"type":"Image"}])"));
    // Adds one for each log line that reports a missing item; the comparison counts as 0 or 1.
    const auto notFoundLines = [this] {
        size_t count = 0;
        for (const auto& line : _log.Lines())
            count += line.text.find("is not found!") != std::string::npos;
        return count;
    };
    // Id 0 finds nothing and logs nothing, while an unknown id such as 9 is logged on every
    // lookup, which gives two lines for two tries.
    EXPECT_FALSE(ContentDB::FindItem(0));
    EXPECT_EQ(notFoundLines(), 0u);
    EXPECT_EQ(ContentDB::FindItem(2)->id, 2);
    EXPECT_FALSE(ContentDB::FindItem(9));
    EXPECT_FALSE(ContentDB::FindItem(9));
    EXPECT_EQ(notFoundLines(), 2u);
    EXPECT_TRUE(_log.Contains("[ContentDB] Item [9] is not found!"));
    std::shared_ptr<ContentItem> item;
    EXPECT_FALSE(ContentDB::FindItem(9, item));

    const std::filesystem::path content = Cache::contentPath();
    std::filesystem::create_directories(content / "a");
    // The stream is a temporary, so the file is closed and its five bytes are written by the end
    // of this statement.
    std::ofstream(content / "a" / "one.bin") << "12345";
    const std::vector<ContentFile> files { { "a/one.bin", 5 }, { "a/two.bin", 7 } };
    // An empty list counts as downloaded, since no file in it is missing.
    EXPECT_TRUE(ContentDB::IsFilesDownloaded({}));
    EXPECT_FALSE(ContentDB::IsFilesDownloaded(files));
    // The total covers both files, 5 + 7 = 12, whether present or not. The amount to download
    // leaves out one.bin, which is on disk at its full size, so 7 remain.
    EXPECT_EQ(ContentDB::GetFilesSize(files), 12);
    EXPECT_EQ(ContentDB::GetSizeToDownload(files), 7);

    // Deleting an item takes it out of the list, the file and the lookups.
    ContentDB::DeleteItems({ 1, 77 });
    // Id 1 is removed and the unknown id 77 changes nothing, so one of the two items is left.
    EXPECT_EQ(ContentDB::items().size(), 1u);
    EXPECT_EQ(ReadText(Cache::contentCachePath()), ContentDB::Serialize());
}

TEST_F(ContentDBTest, FileAndPlayerFormsWriteEveryKeyOfAnItemEvenAnEmptyInfo)
{
    ASSERT_TRUE(ContentDB::LoadJson(
        R"([{"id":1,"type":"Image","timestamp":"t","data":{"image":{"info":{"dict":{"ru":""}}}}},)"
        R"({"id":2,"type":"Video","data":{"video":{}}}])"));
    // The command form leaves an empty description out; the file and the player keep every key.
    EXPECT_EQ(ContentDB::items()[0]->Serialize().find("\"info\""), std::string::npos);
    const std::string file = ReadText(Cache::contentCachePath());
    EXPECT_EQ(file, ContentDB::Serialize());
    EXPECT_NE(file.find(R"({"image":{"info":{"dict":{"ru":""}},)"), std::string::npos) << file;
    // The video came without any info, and the file still has the key with an empty dict.
    EXPECT_NE(file.find(R"({"video":{"info":{"dict":{}},)"), std::string::npos) << file;
    EXPECT_NE(file.find(R"("timestamp":"t")"), std::string::npos);
    const std::string player = ContentDB::SerializeToPlayer();
    EXPECT_NE(player.find(R"({"image":{"info":{"dict":{"ru":""}},)"), std::string::npos) << player;
    // The timestamp is the exception in the player's form: the file keeps it and the player does
    // not get it.
    EXPECT_EQ(player.find("\"timestamp\""), std::string::npos);
}

} // namespace
} // namespace podium
