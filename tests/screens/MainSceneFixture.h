#pragma once

// The app's main scene in the headless engine, signed in at the demo content server on 127.0.0.1 with
// the catalogue, playlists and billing loaded, as the screens find them after a login. The content
// player and the full-screen view are stood in for through PlaybackReach.

#include "CatalogueServer.h"
#include "SampleCatalogue.h"
#include "content/accounts/Billing.h"
#include "content/accounts/Login.h"
#include "content/accounts/ServerParams.h"
#include "content/accounts/SystemEventDB.h"
#include "content/cache/Cache.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"
#include "content/model/User.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/stores/ContentDB.h"
#include "content/stores/PlaylistDB.h"
#include "content/stores/TagDB.h"
#include "content/transfer/HttpRequestThreads.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Localization.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/testing/HeadlessApp.h"
#include "engine/ui/Text.h"
#include "foundation/DelayedCall.h"
#include "foundation/Events.h"
#include "foundation/Globals.h"
#include "foundation/Json.h"
#include "foundation/Settings.h"
#include "foundation/SmartBehaviour.h"
#include "foundation/ThreadDispatcher.h"
#include "link/NetMessageSystem.h"
#include "link/ServerIpBroadcaster.h"
#include "scene/MainScene.h"
#include "screens/PlaybackReach.h"
#include "support/AppStatics.h"
#include "support/SampleFolder.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "toolkit/Message.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiToggles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

namespace podium::testing {

// A bus subscriber of the test, living in the scene.
class Recorder : public engine::Cloneable<Recorder, SmartBehaviour> { };

using testsupport::SampleFolder;

// What the tests stand in for the content player: its busy state and the items it was asked to play.
struct PlayerStandIn {
    bool busy { false };
    bool fullscreen { false };
    struct Played {
        ContentItemPtr visual;
        ContentItemPtr audio;
        ContentItemPtr environment;
        bool sendCloseEvent;
    };
    std::vector<Played> played;
    std::vector<bool> closed;
};

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAppStatics();
        app = std::make_unique<engine::testing::HeadlessApp>();
        ThreadDispatcher::RegisterStartupHook(app->engine());
        engine::SecurePrefs::SetSecret("screens tests' secret");
        Cache::SetDataPath(app->dataDir());
        PlaybackReach::SetForTesting({
            .isPlayerBusy = [this] { return player.busy; },
            .playItem =
                [this](const ContentItemPtr& visual, const ContentItemPtr& audio, const ContentItemPtr& environment,
                    bool sendCloseEvent) { player.played.push_back({ visual, audio, environment, sendCloseEvent }); },
            .closeContent =
                [this](bool sendCloseEvent) {
                    player.closed.push_back(sendCloseEvent);
                    if (sendCloseEvent)
                        Events::Session::ContentClosed().Send();
                },
            .isFullscreen = [this] { return player.fullscreen; },
        });

        contentserver::ServerOptions options;
        options.folder = SampleFolder::Get().path();
        server = std::make_unique<contentserver::CatalogueServer>(options);
        server->Start();
        Settings::setServerUrl(server->BaseUrl());
        BeforeScene();

        app->LoadScene([this](engine::Scene& scene) {
            MainScene::LinkSettings link;
            link.port = 0;
            link.announce = false;
            link.bindAddress = "127.0.0.1";
            MainScene::Build(scene, link);
            recorder = engine::Ref<Recorder>(scene.CreateObject("Test Recorder").AddComponent<Recorder>());
        });
        app->StepFrame();
        Events::Message().Listen(*recorder, [this](const std::string& text) { messages.push_back(text); });
        Events::NetMessages::Message().Listen(*recorder, [this](const NetMessagePtr& message, const LinkPeerPtr&) {
            if (message)
                linkMessages.push_back(message);
        });
    }

    void TearDown() override
    {
        Pump([] { return HttpRequestThreads::RunningCount() == 0; });
        ContentServer::ResetForTesting();
        app.reset();
        server.reset();
        ResetAppStatics();
    }

    // What a test stores before the scene starts, as an earlier run of the app would have.
    virtual void BeforeScene() { }

    // Steps frames until the predicate holds, bounded in real time (transfers run on their threads); a
    // wait that gives up fails the test naming the caller's condition.
    bool Pump(const std::function<bool()>& predicate, std::chrono::milliseconds bound = testsupport::WaitBound,
        std::source_location where = std::source_location::current())
    {
        return app->PumpUntil(testsupport::ConditionAt(where), predicate, bound);
    }

    struct Reply {
        bool success { false };
        std::string status;
        std::string data;
    };
    Reply Await(const ContentServerRequest::Ptr& request)
    {
        auto reply = std::make_shared<std::optional<Reply>>();
        ContentServerRequestExt::OnComplete(request,
            [reply](bool success, const std::string& status, const std::string& data) {
                *reply = Reply { success, status, data };
            });
        Pump([&] { return reply->has_value(); });
        return reply->value_or(Reply {});
    }

    // Signs in with the demo account through its simulated call, then loads what the playlists screen
    // loads after a login.
    void SignInAndLoad()
    {
        const std::string phone = "7-9990000001";
        const Reply call = Await(ContentServer::LoginCallAdd(phone));
        ASSERT_TRUE(call.success) << call.status << " " << call.data;
        const std::string checkId = Json::parse(call.data)["check_id"].get<std::string>();
        Reply check;
        ASSERT_TRUE(Pump([&] {
            check = Await(ContentServer::LoginCallCheck(checkId, phone));
            return check.success;
        }));
        const Reply login = Await(ContentServer::Login(Login(phone, std::stoi(check.data), std::nullopt, std::nullopt)));
        ASSERT_TRUE(login.success) << login.status;
        Globals::user = User::Deserialize(login.data);

        // The listeners outlive this call (the recorder stays), so they count into the fixture.
        Events::ContentLoadedFromServer().Listen(*recorder, [this] { ++loads.content; });
        Events::PlaylistLoaded().Listen(*recorder, [this] { ++loads.playlists; });
        Billing::OnLoaded().Listen(*recorder, [this] { ++loads.billing; }, -1);
        ContentDB::LoadFromServer();
        Billing::LoadFromServer();
        ASSERT_TRUE(Pump([&] { return loads.content > 0 && loads.billing > 0; }));
        PlaylistDB::LoadFromServer();
        ASSERT_TRUE(Pump([&] { return loads.playlists > 0; }));
        messages.clear();
    }

    PlaylistPtr DemoPlaylist() const { return PlaylistDB::FindPlaylist(1); }

    template <typename T> T& Find()
    {
        T* found = engine::FindFirst<T>(engine::Inactive::Include);
        if (!found)
            throw std::runtime_error("not in the scene");
        return *found;
    }

    // The link messages sent since the last call, by type name.
    std::vector<std::string> TakeLinkMessages()
    {
        std::vector<std::string> names;
        for (const auto& message : linkMessages)
            names.push_back(message->TypeName());
        linkMessages.clear();
        return names;
    }
    template <typename T> std::shared_ptr<T> LastLinkMessage() const
    {
        for (auto it = linkMessages.rbegin(); it != linkMessages.rend(); ++it)
            if (auto typed = std::dynamic_pointer_cast<T>(*it))
                return typed;
        return nullptr;
    }

    std::unique_ptr<engine::testing::HeadlessApp> app;
    std::unique_ptr<contentserver::CatalogueServer> server;
    engine::Ref<Recorder> recorder;
    PlayerStandIn player;
    std::vector<std::string> messages;
    std::vector<NetMessagePtr> linkMessages;
    struct {
        int content { 0 };
        int playlists { 0 };
        int billing { 0 };
    } loads;
};

} // namespace podium::testing
