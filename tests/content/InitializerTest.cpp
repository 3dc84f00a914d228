/*
 * Loads scenes holding an Initializer and checks what it sets up at the start and what happens to
 * pending downloads when its scene ends. The fixture first puts the shared static state
 * (preferences, cache path, content resolver) into a known condition, so that the values seen
 * after a load come from that load.
 */
#include "content/stores/Initializer.h"

#include "EngineFixture.h"
#include "ScriptedHttpServer.h"
#include "content/cache/Cache.h"
#include "content/model/ContentFile.h"
#include "content/model/ContentResolver.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/transfer/HttpRequestThreads.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace podium {

class InitializerTest : public podium::testing::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        engine::Prefs::ResetForTesting();
        ASSERT_TRUE(engine::Prefs::Open(_dir.path() / "prefs"));
        // The temp directory is new for each test, so the content and temp folders checked later
        // cannot be left over from another one.
        Cache::SetDataPath(_dir.path() / "fresh-install" / "data");
        ContentResolver::SetCurrent(nullptr);
    }
    void TearDown() override
    {
        // ContentServer keeps its requests in static state that would outlast the test, so it is
        // reset before the engine goes down.
        ContentServer::ResetForTesting();
        EngineFixture::TearDown();
    }

    testsupport::TempDir _dir;
};

TEST_F(InitializerTest, PreparesTheAppBeforeTheOtherComponents)
{
    // Log level and frame rate start at values other than the expected ones, so the checks cannot
    // pass by default.
    Log::setLevel(Log::Level::Error);
    engine().setTargetFrameRate(30);
    Load([](engine::Scene& scene) { scene.CreateObject("Initializer").AddComponent<Initializer>(); });
    EXPECT_EQ(Log::level(), Log::Level::Debug);
    EXPECT_EQ(engine().targetFrameRate(), 60);
    EXPECT_TRUE(engine::Screen::keepAwake());
    EXPECT_TRUE(std::filesystem::is_directory(Cache::contentPath()));
    EXPECT_TRUE(std::filesystem::is_directory(Cache::tempPath()));
    // The scene has no second component, so the ordering shows in this value alone.
    EXPECT_EQ(Initializer().ExecutionOrder(), -1);
    // Records read later resolve their references through the stores.
    EXPECT_NE(ContentResolver::current(), nullptr);
}

TEST_F(InitializerTest, EndingTheSceneAbortsPendingRequestsWithoutCompletions)
{
    podium::testing::ScriptedHttpServer server([](auto&, int) {
        auto reply = podium::testing::ScriptedReply::Make(200, "OK", std::string(1000, 'x'));
        reply.waitForRelease = true;
        return reply;
    });
    Settings::setServerUrl(server.Url(""));
    Load([](engine::Scene& scene) {
        scene.CreateObject("Initializer").AddComponent<Initializer>();
        scene.CreateObject("DelayedCall").AddComponent<DelayedCall>();
    });
    std::atomic<int> completions { 0 };
    std::atomic<int> aborts { 0 };
    for (const char* uri : { "a/1.bin", "a/2.bin" }) {
        auto request = ContentServer::DownloadFile(ContentFile { uri, 1000 }, true, true);
        ContentServerRequestExt::OnComplete(
            request, [&](bool, const std::string&, const std::string&) { ++completions; });
        ContentServerRequestExt::OnAbort(request, [&] { ++aborts; });
    }
    // One request in flight is enough to go on; the other may not have reached the server yet, and
    // both must be aborted all the same.
    ASSERT_TRUE(server.WaitForRequests(1));
    Load([](engine::Scene&) {});
    EXPECT_TRUE(ContentServer::RequestsForTesting().empty());
    EXPECT_EQ(aborts.load(), 2);
    server.Release();
    Pump([] { return HttpRequestThreads::RunningCount() == 0; });
    // With the transfer threads gone, two more frames give any completion still queued for the
    // main loop a chance to run and be counted.
    RunFrames(2);
    EXPECT_EQ(completions.load(), 0);
}

} // namespace podium
