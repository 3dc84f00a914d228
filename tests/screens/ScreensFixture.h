#pragma once

// The stores' fixture with the demo content server on 127.0.0.1 and a scene holding the screens the
// scene builders make, with the message box and the frame-delayed calls.

#include "CatalogueServer.h"
#include "SampleCatalogue.h"
#include "StoreTestFixture.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/accounts/Login.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Factory.h"
#include "engine/ui/PointerRouter.h"
#include "foundation/Settings.h"
#include "scene/SceneKit.h"
#include "screens/PlaylistListItem.h"
#include "toolkit/Message.h"
#include "toolkit/PointerDataInputModule.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiToggles.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace podium::testing {

class ScreensFixture : public StoreTestFixture {
protected:
    void TearDown() override
    {
        engine().LoadSceneNow([](engine::Scene&) {});
        StepFrame();
        StoreTestFixture::TearDown();
        if (_server)
            _server->Stop();
    }

    // Generates the sample catalogue and serves it; the app's server address points at it.
    void StartServer(contentserver::ServerOptions options = {}, int extraPlaylists = 0)
    {
        contentserver::MasterKey key {};
        key.fill(7);
        contentserver::GenerateSampleCatalogue(_dir.path() / "server", key, extraPlaylists);
        options.folder = _dir.path() / "server";
        options.onRequestLine = [this](const std::string& line) {
            std::lock_guard lock(_requestsMutex);
            _requests.push_back(line);
        };
        _server = std::make_unique<contentserver::CatalogueServer>(options);
        _server->Start();
        Settings::setServerUrl(_server->BaseUrl());
    }

    // Signs in at the server by a call it confirms at once (ServerOptions::confirmAfter 0), as the
    // login screen does, and puts the account in Globals::user.
    void SignInAtServer(const std::string& login = "7-9990000001")
    {
        auto run = [this](ContentServerRequest::Ptr request) {
            std::optional<std::string> reply;
            bool done = false;
            ContentServerRequestExt::OnComplete(
                request, [&](bool success, const std::string&, const std::string& data) {
                    done = true;
                    if (success)
                        reply = data;
                });
            Pump([&] { return done; });
            return reply;
        };
        const auto call = run(ContentServer::LoginCallAdd(login));
        ASSERT_TRUE(call);
        const std::string checkId = nlohmann::json::parse(*call)["check_id"];
        const auto code = run(ContentServer::LoginCallCheck(checkId, login));
        ASSERT_TRUE(code);
        const auto account
            = run(ContentServer::Login(Login(login, std::stoi(*code), std::nullopt, std::nullopt)));
        ASSERT_TRUE(account);
        Globals::user = User::Deserialize(*account);
    }

    // The commands the server was sent, by name, in order ("login-call-add", ...).
    std::vector<std::string> Commands()
    {
        std::lock_guard lock(_requestsMutex);
        std::vector<std::string> names;
        for (const std::string& line : _requests) {
            const std::string prefix = "POST /v1/";
            if (line.rfind(prefix, 0) != 0)
                continue;
            names.push_back(line.substr(prefix.size(), line.find(".php") - prefix.size()));
        }
        return names;
    }

    // A scene with the event system, one root canvas and what `build` puts on it.
    void LoadScreens(const std::function<void(engine::Transform& root, const Look& look)>& build)
    {
        Load([build](engine::Scene& scene) {
            scene.CreateObject("DelayedCall").AddComponent<DelayedCall>();
            engine::SceneObject& events = scene.CreateObject("Event System");
            events.AddComponent<engine::PointerRouter>();
            events.AddComponent<PointerDataInputModule>();
            engine::Canvas& canvas = engine::Factory::CreateCanvas("Canvas");
            const Look look;
            build(canvas.transform(), look);
        });
        StepFrame();
    }

    std::unique_ptr<contentserver::CatalogueServer> _server;
    std::mutex _requestsMutex;
    std::vector<std::string> _requests;
};

} // namespace podium::testing
