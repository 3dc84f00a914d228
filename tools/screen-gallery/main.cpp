// podium-screen-gallery FOLDER SCREEN [--screenshot FILE --frames N]: the main scene in the window with
// the sample catalogue of FOLDER (as tools/content-server writes it) loaded from its files, and SCREEN
// (session, quiz, results, settings, viewer or download) opened the way a user reaches it. Nothing is
// sent over the network: the presenter's link stays on loopback without announcing.
#include "content/accounts/Billing.h"
#include "content/stores/ContentDB.h"
#include "content/model/Playlist.h"
#include "content/stores/PlaylistDB.h"
#include "engine/backend/sdl/Desktop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "foundation/DelayedCall.h"
#include "foundation/Events.h"
#include "foundation/SmartBehaviour.h"
#include "foundation/ThreadDispatcher.h"
#include "link/NetMessageSystem.h"
#include "scene/MainScene.h"
#include "screens/ContentViewerDialog.h"
#include "screens/ContentViewerDownloadDialog.h"
#include "screens/PlaylistContentListItem.h"
#include "screens/QuizDialog.h"
#include "screens/QuizOptionsListItem.h"
#include "screens/SessionDialog.h"
#include "toolkit/Message.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiCanvas.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

using namespace podium;

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// Loads the catalogue at its first frame and opens the screen a few frames later, once every screen has
// made its subscriptions.
class Gallery : public SmartBehaviour {
public:
    std::filesystem::path folder;
    std::string screen;

protected:
    void OnStart() override
    {
        ContentDB::LoadJson(ReadText(folder / "api" / "content.json"));
        PlaylistDB::LoadJson(ReadText(folder / "api" / "playlists.json"), false, true);
        Billing::Deserialize(ReadText(folder / "api" / "billing.json"));
        Billing::OnLoaded().Send();
        DelayedCall::SkipFrame([this] { Open(); }, 2);
        // Nobody signs in here, so the screens' list pictures cannot load; the gallery leaves their error
        // boxes out of its pictures.
        if (auto* box = Find<Message>())
            box->sceneObject().setActive(false);
    }

private:
    template <typename T> static T* Find() { return engine::FindFirst<T>(engine::Inactive::Include); }

    void Open()
    {
        // The login panel covers every screen until someone signs in; the gallery shows what lies under it.
        for (auto* panel : engine::FindAll<UiCanvas>(engine::Inactive::Include)) {
            if (panel->sceneObject().name() == "Login")
                panel->Hide({}, /*force=*/true);
        }
        const PlaylistPtr playlist = PlaylistDB::FindPlaylist(1);
        if (!playlist) {
            std::cerr << "screen-gallery: no playlist 1 in " << folder << "\n";
            return;
        }
        if (screen == "settings") {
            UiButtons::Send("SETTINGS", UiButtons::EventType::CLICK);
            return;
        }
        if (screen == "viewer") {
            Events::NetMessages::ClientConnected().Send();
            if (auto* dialog = Find<ContentViewerDialog>())
                dialog->buttonVR->Click();
            return;
        }
        Events::Session::LoadPlaylist().Send(playlist);
        if (screen == "session") {
            if (auto* session = Find<SessionDialog>(); session && session->rows().size() > 1)
                session->rows()[1]->OnClick();
            return;
        }
        if (screen == "download") {
            Events::NetMessages::ViewerConnected().Send();
            UiButtons::Send("VR_VIEWER_DOWNLOAD", UiButtons::EventType::CLICK);
            auto* dialog = Find<ContentViewerDownloadDialog>();
            if (!dialog)
                return;
            dialog->buttonDownload->Click();
            Events::NetMessages::ContentFilesDownloadedInfo().Send(
                std::make_shared<NetMessageSystem::ContentFilesDownloadedInfo>(
                    dialog->requestId(), int64_t(48) << 20, int64_t(17) << 20));
            return;
        }
        Events::Quiz::Play().Send(playlist, ContentDB::FindItem(10));
        auto* quiz = Find<QuizDialog>();
        if (!quiz)
            return;
        if (screen == "results") {
            quiz->NextQuestion();
            quiz->NextQuestion();
            return;
        }
        if (auto* option = engine::FindFirst<QuizOptionsListItem>(); option)
            option->OnClick();
    }
};

} // namespace

int main(int argc, char** argv)
{
    const auto options = engine::desktop::DesktopOptions::Parse(argc, argv);
    if (options.rest.size() < 2) {
        std::cerr << "usage: podium-screen-gallery FOLDER SCREEN [--screenshot FILE --frames N]\n";
        return 2;
    }
    engine::desktop::DesktopApp app;
    app.windowTitle = "Podium screens";
    app.config.appName = "podium-screen-gallery";
    app.setup = [](engine::Engine& engine) { ThreadDispatcher::RegisterStartupHook(engine); };
    app.firstSceneBuilder = [folder = options.rest[0], screen = options.rest[1]](engine::Scene& scene) {
        MainScene::LinkSettings link;
        link.port = 0;
        link.announce = false;
        link.bindAddress = "127.0.0.1";
        MainScene::Build(scene, link);
        auto& gallery = scene.CreateObject("Gallery").AddComponent<Gallery>();
        gallery.folder = folder;
        gallery.screen = screen;
    };
    return engine::desktop::RunDesktop(std::move(app), argc, argv);
}
