// podium-player-shot: the podium window app with one local file played through the content player, so
// that a screenshot shows what the player puts on its screens. The file is copied into the app's cache
// under a one-entry catalogue and playlist, which is then played as a session would play it.
#include "content/cache/Cache.h"
#include "content/stores/ContentDB.h"
#include "content/model/Playlist.h"
#include "content/stores/PlaylistDB.h"
#include "engine/backend/ffmpeg/FfmpegMedia.h"
#include "engine/backend/sdl/Desktop.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "foundation/Events.h"
#include "foundation/Settings.h"
#include "foundation/ThreadDispatcher.h"
#include "engine/ui/RectTransform.h"
#include "playback/AndroidNativeTextureLoader.h"
#include "playback/ContentPlayer.h"
#include "toolkit/UiEvents.h"
#include "scene/MainScene.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Shot {
    std::string kind; // image, video or sphere
    fs::path file;
    std::optional<fs::path> audio;
    std::string stereo { "Mono" };
};

// Puts `file` in the cache as `uri`; returns the cached size.
int64_t CacheCopy(const fs::path& file, const std::string& uri)
{
    const fs::path target = podium::Cache::ContentFilePath(uri);
    fs::create_directories(target.parent_path());
    fs::copy_file(file, target, fs::copy_options::overwrite_existing);
    return static_cast<int64_t>(fs::file_size(target));
}

// Two frames after start (the stores and the player are up), plays the shot's entry.
class ShotDriver : public engine::Component {
public:
    explicit ShotDriver(Shot shot)
        : _shot(std::move(shot))
    {
    }

protected:
    void OnStart() override
    {
        // The screens lie over the player's picture and would ask the server for this catalogue's
        // playlists: only the background, the picture and the message box stay.
        if (auto* canvas = engine::FindFirst<engine::Canvas>()) {
            engine::Transform& root = canvas->transform();
            // The session screen holds the player's picture in its media area: bring it back to the
            // whole window first.
            if (auto* player = podium::ContentPlayer::instance().get(); player && player->screenEvents) {
                engine::Transform& area = player->screenEvents->transform();
                area.SetParent(&root, engine::KeepWorld::No);
                auto& rect = static_cast<engine::RectTransform&>(area);
                rect.setAnchors(engine::Vec2 { 0.0f, 0.0f }, engine::Vec2 { 1.0f, 1.0f });
                rect.setPivot(engine::Vec2 { 0.5f, 0.5f });
                rect.setAnchoredPosition(engine::Vec2 { 0.0f, 0.0f });
                rect.setSizeDelta(engine::Vec2 { 0.0f, 0.0f });
            }
            for (int32_t index = 0; index < root.childCount(); ++index) {
                engine::SceneObject& child = root.GetChild(index).sceneObject();
                const std::string& name = child.name();
                if (name != "Background" && name != "Player" && name != "Message")
                    engine::Destroy(child);
            }
        }
        Invoke("Play", 0.05f, [this] { Play(); });
    }

private:
    void Play()
    {
        using Json = nlohmann::ordered_json;
        const std::string uri = "shot/" + _shot.file.filename().string();
        const int64_t size = CacheCopy(_shot.file, uri);
        const bool sphere = _shot.kind == "sphere";
        const std::string visualMode = sphere ? "Sphere" : "Flat";
        Json visual;
        if (_shot.kind == "video") {
            visual = {
                { "id", 1 }, { "type", "Video" },
                { "data",
                    { { "video",
                        { { "visual_mode", visualMode }, { "stereo_mode", _shot.stereo },
                            { "streams",
                                Json::array({ { { "quality", "Low" },
                                    { "files",
                                        Json::array({ { { "uri", uri }, { "size", size } } }) } } }) } } } } }
            };
        } else {
            visual = { { "id", 1 }, { "type", "Image" },
                { "data",
                    { { "image",
                        { { "file", { { "uri", uri }, { "size", size } } }, { "visual_mode", visualMode },
                            { "stereo_mode", _shot.stereo } } } } } };
        }
        Json items = Json::array({ visual });
        int32_t audioId = 0;
        if (_shot.audio) {
            const std::string audioUri = "shot/" + _shot.audio->filename().string();
            const int64_t audioSize = CacheCopy(*_shot.audio, audioUri);
            items.push_back({ { "id", 2 }, { "type", "Audio" },
                { "data",
                    { { "audio",
                        { { "files",
                            Json::array({ { { "uri", audioUri }, { "size", audioSize } } }) } } } } } });
            audioId = 2;
        }
        const Json playlists = Json::array({ { { "id", 10 },
            { "content",
                Json::array({ { { "id", 100 }, { "playlist_id", 10 }, { "visual_id", 1 },
                    { "audio_id", audioId } } }) } } });
        if (!podium::ContentDB::LoadJson(items.dump())
            || !podium::PlaylistDB::LoadJson(playlists.dump(), false, false)) {
            std::cerr << "podium-player-shot: the catalogue could not be loaded\n";
            return;
        }
        const auto playlist = podium::PlaylistDB::FindPlaylist(10);
        podium::Events::Session::LoadPlaylist().Send(playlist);
        podium::Events::Session::PlayContent().Send(playlist->content.front());
    }

    Shot _shot;
};

} // namespace

int main(int argc, char** argv)
{
    const auto options = engine::desktop::DesktopOptions::Parse(argc, argv);
    Shot shot;
    for (size_t index = 0; index + 1 < options.rest.size(); ++index) {
        const std::string& flag = options.rest[index];
        const std::string& value = options.rest[index + 1];
        if (flag == "--image" || flag == "--video" || flag == "--sphere") {
            shot.kind = flag.substr(2);
            shot.file = value;
        } else if (flag == "--audio") {
            shot.audio = value;
        } else if (flag == "--stereo") {
            shot.stereo = value;
        }
    }
    if (shot.kind.empty() || !fs::is_regular_file(shot.file)) {
        std::cerr
            << "usage: podium-player-shot --image|--video|--sphere FILE [--audio FILE] [--stereo Mono|TB|LR] "
               "[--screenshot OUT.png --frames N]\n";
        return 2;
    }

    // Nothing of this tool's link leaves the machine: its listening and announcing stay on loopback.
    setenv(podium::Settings::LinkAddressesVariable, "127.0.0.1", 1);

    engine::desktop::DesktopApp app;
    app.windowTitle = "Podium";
    app.config.appName = "podium";
    app.setup = [](engine::Engine& engine) {
        podium::ThreadDispatcher::RegisterStartupHook(engine);
        podium::AndroidNativeTextureLoader::RegisterStartupHook(engine);
        engine::ffmpeg::InstallMediaBackend();
    };
    // The window app's scene, with its link kept on loopback and not announced.
    podium::MainScene::LinkSettings link;
    link.announce = false;
    link.bindAddress = "127.0.0.1";
    link.port = 0;
    app.firstSceneBuilder = [shot, link](engine::Scene& scene) {
        podium::MainScene::Build(scene, link);
        scene.CreateObject("Shot Driver").AddComponent<ShotDriver>(shot);
    };
    return engine::desktop::RunDesktop(std::move(app), argc, argv);
}
