/*
 * Runs a ViewerApp and the presenter it talks to inside one test app, linked over loopback, and
 * checks what the viewer prints and answers. SetUp fills a cache folder, builds both ends in one
 * scene and waits until viewer 12 is connected, so each test starts with a live link. The tests
 * then send messages and pump frames until the expected line is printed or the answering event
 * arrives.
 */
#include "ViewerApp.h"

#include "EventTestSupport.h"
#include "LinkAppFixture.h"
#include "link/ContentViewerClient.h"
#include "link/ContentViewerServer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace podium {
namespace {

using namespace NetMessageSystem;
namespace fs = std::filesystem;

class ViewerAppTest : public testing::LinkAppFixture {
protected:
    void SetUp() override
    {
        LinkAppFixture::SetUp();
        folder = app->dataDir() / "viewer-cache";
        fs::create_directories(folder / "7");
        // The file sizes of 300, 50 and 25 bytes matter: the cache test below expects their sum
        // and compares them with listed sizes.
        std::ofstream(folder / "7" / "clip.mp4", std::ios::binary) << std::string(300, 'v');
        std::ofstream(folder / "7" / "half.mp4", std::ios::binary) << std::string(50, 'h');
        std::ofstream(folder / "notes.txt", std::ios::binary) << std::string(25, 'n');
        app->LoadScene([this](engine::Scene& scene) {
            auto& server = scene.CreateObject("Presenter").AddComponent<ContentViewerServer>();
            // Port 0 lets the system choose, so the viewer gets its port only after the scene has
            // loaded.
            server.port = 0;
            server.announce = false;
            server.serverOptions.bindAddresses = { "127.0.0.1" };
            presenter = engine::Ref<ContentViewerServer>(server);
            auto& object = scene.CreateObject("Viewer");
            auto& client = object.AddComponent<ContentViewerClient>();
            client.listenForAnnouncements = false;
            viewer = engine::Ref<ContentViewerClient>(client);
            auto& tool = object.AddComponent<viewer::ViewerApp>();
            // The same id has to be passed to ConnectViewer below.
            tool.viewerId = 12;
            tool.cacheFolder = folder;
            tool.print = [this](const std::string& line) { printed.push_back(line); };
        });
        // The port must be set before the viewer hears of a presenter. The direct HearAnnouncement
        // call replaces the datagram, since announcing and listening are both switched off.
        viewer->port = presenter->listeningPort();
        viewer->HearAnnouncement("127.0.0.1");
        // ConnectViewer is called again until it succeeds, because the viewer needs some frames to
        // make itself known.
        ASSERT_TRUE(PumpUntil([&] { return presenter->ConnectViewer(12); }));
        // The first test looks for the connection lines without pumping any further, so they have
        // to be printed by the time this wait ends.
        ASSERT_TRUE(PumpUntil([&] { return Printed("ServerUrl url="); }));
    }
    bool Printed(const std::string& start) const
    {
        return std::any_of(
            printed.begin(), printed.end(), [&](const std::string& line) { return line.starts_with(start); });
    }

    fs::path folder;
    engine::Ref<ContentViewerServer> presenter;
    engine::Ref<ContentViewerClient> viewer;
    std::vector<std::string> printed;
    testing::TestSubscriber listener;
};

TEST_F(ViewerAppTest, JoinsByItsIdAndPrintsEveryMessageOnOneLine)
{
    EXPECT_TRUE(Printed("connected to presenter 127.0.0.1"));
    EXPECT_TRUE(Printed(R"(AcceptConnection serverIp="127.0.0.1")"));
    NetMessage::Send(std::make_shared<SeekVideo>(2.5f));
    NetMessage::Send(
        std::make_shared<LoadModel>(ContentFile { .uri = std::string("3/m.glb"), .size = 4 }, "k"));
    // Waiting for the message sent last is enough to check both, as the earlier one is expected to
    // be printed before it.
    ASSERT_TRUE(PumpUntil([&] { return Printed("LoadModel"); }));
    EXPECT_TRUE(Printed("SeekVideo seek=2.5"));
    EXPECT_TRUE(Printed(R"(LoadModel file={"uri":"3/m.glb","size":4} meta="k")"));
}

TEST_F(ViewerAppTest, AnswersTheCacheQuestionsFromItsFolder)
{
    // A size is never negative, so -1 can mark that no answer has come yet.
    int64_t cacheSize = -1;
    Events::NetMessages::CacheSize().Listen(listener, [&](int64_t size) { cacheSize = size; });
    std::shared_ptr<ContentFilesDownloadedInfo> info;
    Events::NetMessages::ContentFilesDownloadedInfo().Listen(
        listener, [&](const std::shared_ptr<ContentFilesDownloadedInfo>& answer) { info = answer; });
    NetMessage::Send(std::make_shared<GetCacheSize>());
    ASSERT_TRUE(PumpUntil([&] { return cacheSize >= 0; }));
    // The sum of 300, 50 and 25: partial files and files in the folder itself count too.
    EXPECT_EQ(cacheSize, 375);

    const std::vector<ContentFile> files {
        { .uri = std::string("7/clip.mp4"), .size = 300 }, // held whole
        { .uri = std::string("7/half.mp4"), .size = 100 }, // half there: not held
        { .uri = std::string("notes.txt"), .size = 20 }, // larger than listed: not held either
        { .uri = std::string("7/none.mp4"), .size = 40 }, // missing
        { .uri = std::string("../outside"), .size = 5 }, // outside the folder: never looked at
    };
    NetMessage::Send(std::make_shared<ContentFilesDownloadedInfoRequest>("req-1", files));
    ASSERT_TRUE(PumpUntil([&] { return info != nullptr; }));
    EXPECT_EQ(info->requestId, "req-1");
    // The sum of the listed sizes, 300 + 100 + 20 + 40 + 5, which includes the missing file and
    // the one outside the folder.
    EXPECT_EQ(info->sizeFiles, 465);
    // A file counts as held only at exactly its listed size, as the presenter's cache counts it.
    EXPECT_EQ(info->sizeDownloaded, 300);
}

} // namespace
} // namespace podium
