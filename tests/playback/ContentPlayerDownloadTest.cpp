// The player fetches pictures that are not in the cache from the real content server on 127.0.0.1, with
// its download dialog, and a failed fetch never leaves it busy.
#include "CatalogueServer.h"
#include "PlayerTestFixture.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "playback/ContentPlayer.h"
#include "playback/ContentTransferDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace podium {
namespace {

using testing::ImageItem;

class ContentPlayerDownloadTest : public testing::PlayerTestFixture {
protected:
    void SetUp() override
    {
        PlayerTestFixture::SetUp();
        const auto folder = _dir.path() / "server";
        std::filesystem::create_directories(folder / "api");
        std::filesystem::create_directories(folder / "content" / "1");
        for (const char* name : { "content.json", "playlists.json", "playlists-preview.json",
                 "playlists-all.json", "tags.json", "accounts.json" })
            std::ofstream(folder / "api" / name) << "[]";
        for (const char* name : { "params.json", "billing.json" })
            std::ofstream(folder / "api" / name) << "{}";
        // A picture of some size, so that the transfer reports progress on the way.
        std::ofstream(folder / "content" / "1" / "big.png", std::ios::binary) << std::string(300000, 'p');
        contentserver::ServerOptions options;
        options.folder = folder;
        _server = std::make_unique<contentserver::CatalogueServer>(options);
        _server->Start();
        Settings::setServerUrl(_server->BaseUrl());

        StartPlayer("[" + ImageItem(1, "1/big.png", 300000) + "," + ImageItem(2, "2/absent.png", 50) + "]",
            R"([{"id":20,"content":[{"id":200,"playlist_id":20,"visual_id":1,"sort_order":1},)"
            R"({"id":201,"playlist_id":20,"visual_id":2,"sort_order":2}]}])");
        Events::Session::LoadPlaylist().Send(PlaylistDB::FindPlaylist(20));
        Events::Session::ImagesLoaded().Listen(_watcher, [this] { ++_imagesLoaded; });
    }
    void TearDown() override
    {
        _watcher.Destroy();
        PlayerTestFixture::TearDown();
        _server->Stop();
    }

    std::unique_ptr<contentserver::CatalogueServer> _server;
    testing::TestHandler _watcher;
    int32_t _imagesLoaded { 0 };
};

TEST_F(ContentPlayerDownloadTest, APictureNotInTheCacheIsFetchedWithTheDialogThenShown)
{
    ContentTransferDialog& dialog = *player().transferDialog.get();
    Events::Session::PlayContent().Send(Entry(20, 200));
    ASSERT_TRUE(Pump([&] { return _imagesLoaded == 1; }));
    // Opening empties the texts and closing keeps them: the dialog was opened and fed the transfer's
    // progress (a fast transfer may open and close it within one frame).
    EXPECT_THAT(dialog.textProgress->text(), ::testing::EndsWith(" / 293.0 Kb"));
    EXPECT_FALSE(dialog.textPercent->text().empty());
    EXPECT_FALSE(dialog.isOpened());
    EXPECT_EQ(std::filesystem::file_size(Cache::ContentFilePath("1/big.png")), 300000u);
    EXPECT_TRUE(player().screen2D.renderer->enabled());
    EXPECT_FALSE(ContentPlayer::isBusy());
}

TEST_F(ContentPlayerDownloadTest, AFailedFetchCountsAsAFailedLoad)
{
    Events::Session::PlayContent().Send(Entry(20, 201));
    EXPECT_TRUE(ContentPlayer::isBusy());
    ASSERT_TRUE(Pump([] { return !ContentPlayer::isBusy(); }));
    EXPECT_FALSE(player().goImageLoading->activeSelf());
    EXPECT_FALSE(player().transferDialog->isOpened());
    EXPECT_EQ(_imagesLoaded, 0);
    EXPECT_FALSE(player().screen2D.renderer->enabled());
}

} // namespace
} // namespace podium
