#pragma once

// The main scene's player part (PlayerView) on a live engine stepped by hand, with the stores, a fresh
// cache, scripted media players (the engine's fakes) and the native texture library's scripted fake.
// Every link message the player sends is recorded as text ("ClearScreen Flat", "LoadImage 7", ...).

#include "StoreTestFixture.h"
#include "content/model/ContentItem.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"
#include "engine/core/Clock.h"
#include "engine/testing/FakeMediaPlayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Factory.h"
#include "link/NetMessageSystem.h"
#include "FakeNativeTextures.h"
#include "playback/AndroidNativeTextureLoader.h"
#include "playback/ContentPlayer.h"
#include "playback/ImageLoader.h"
#include "scene/PlayerView.h"
#include "toolkit/Message.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace podium::testing {

class PlayerTestFixture : public StoreTestFixture {
protected:
    using Fake = ntl::testing::FakeNativeTextures;

    void SetUp() override
    {
        StoreTestFixture::SetUp();
        Fake::Reset();
        AndroidNativeTextureLoader::SetApiForTesting(Fake::Api());
        Events::NetMessages::Message().Listen(
            _handler, [this](const NetMessagePtr& message, const LinkPeerPtr&) {
                _sent.push_back(Describe(*message));
            });
    }
    void TearDown() override
    {
        _player = {};
        // The native images go back to the scripted library while it and the engine still live.
        ImageLoader::ResetForTesting();
        StoreTestFixture::TearDown();
        Fake::Reset();
    }

    // Loads the catalogue and playlists, then the scene with the player; the creation's CloseContent
    // messages are cleared.
    void StartPlayer(const std::string& catalogue, const std::string& playlists)
    {
        ASSERT_TRUE(ContentDB::LoadJson(catalogue));
        ASSERT_TRUE(PlaylistDB::LoadJson(playlists, false, false));
        Load([this](engine::Scene& scene) {
            scene.CreateObject("DelayedCall").AddComponent<DelayedCall>();
            engine::Canvas& canvas = engine::Factory::CreateCanvas("Canvas");
            engine::Factory::CreatePointerRouter();
            _player = engine::Ref<ContentPlayer>(PlayerView::Build(scene, canvas.transform()));
        });
        StepFrame();
        _sent.clear();
    }

    ContentPlayer& player() { return *_player.get(); }
    engine::FakeMediaPlayer& videoFake() { return *engine::FakeMediaPlayer::Find("video"); }
    engine::FakeMediaPlayer& audioFake() { return *engine::FakeMediaPlayer::Find("audio"); }
    engine::FakeClock& clock() { return app().clock(); }

    // Writes a cached file of `size` bytes at the uri; returns its full path.
    std::string CacheFile(const std::string& uri, size_t size)
    {
        const std::string path = Cache::ContentFilePath(uri);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }

    static std::string Describe(const NetMessageSystem::INetMessage& message)
    {
        std::string text = message.TypeName();
        if (const auto* clear = dynamic_cast<const NetMessageSystem::ClearScreen*>(&message))
            text += clear->visualMode == VisualMode::Flat ? " Flat" : " Sphere";
        if (const auto* image = dynamic_cast<const NetMessageSystem::LoadImage*>(&message))
            text += " " + image->file.value_or(ContentFile {}).uri.value_or("");
        if (const auto* pause = dynamic_cast<const NetMessageSystem::PauseMedia*>(&message))
            text += pause->pause ? " true" : " false";
        return text;
    }

    PlaylistContentItemPtr Entry(int32_t playlistId, int32_t entryId)
    {
        for (const auto& entry : PlaylistDB::FindPlaylist(playlistId)->content)
            if (entry->id == entryId)
                return entry;
        return nullptr;
    }

    engine::Ref<ContentPlayer> _player;
    std::vector<std::string> _sent;
};

// Catalogue JSON pieces.
inline std::string ImageItem(int32_t id, const std::string& uri, int64_t size,
    const std::string& visual = "Flat", const std::string& stereo = "Mono")
{
    return "{\"id\":" + std::to_string(id) + ",\"type\":\"Image\",\"data\":{\"image\":{\"file\":{\"uri\":\""
        + uri + "\",\"size\":" + std::to_string(size) + "},\"visual_mode\":\"" + visual
        + "\",\"stereo_mode\":\"" + stereo + "\"}}}";
}

inline std::string AudioItem(int32_t id, const std::string& uri, int64_t size)
{
    return "{\"id\":" + std::to_string(id) + ",\"type\":\"Audio\",\"data\":{\"audio\":{\"files\":[{\"uri\":\""
        + uri + "\",\"size\":" + std::to_string(size) + "}]}}}";
}

} // namespace podium::testing
