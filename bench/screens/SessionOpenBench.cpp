// Opening a playlist of N entries on the session screen of the main scene, headless: the LoadPlaylist
// send (rows made from the template, texts and prices set) and the frame that lays them out.
// Run with --benchmark_repetitions=5 for the median; the goal is under 100 ms for 500 entries.
#include "content/accounts/Billing.h"
#include "content/stores/ContentDB.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "foundation/Events.h"
#include "foundation/Json.h"
#include "foundation/ThreadDispatcher.h"
#include "scene/MainScene.h"
#include "screens/SessionDialog.h"
#include "toolkit/UiButtons.h"

#include <benchmark/benchmark.h>

#include <string>

namespace podium {
namespace {

// A catalogue of image items and a playlist with one entry per item.
PlaylistPtr MakeCatalogue(int32_t entries)
{
    Json items = Json::array();
    for (int32_t id = 1; id <= entries; ++id) {
        items.push_back(Json { { "id", id }, { "type", "Image" },
            { "name", { { "dict", { { "ru", "Картинка " + std::to_string(id) } } } } },
            { "data", { { "image", { { "file", { { "uri", "item/" + std::to_string(id) + ".jpg" }, { "size", 1000 } } } } } } } });
    }
    ContentDB::LoadJson(items.dump());
    auto playlist = std::make_shared<Playlist>();
    playlist->id = 1;
    playlist->name.Set("ru", "Большой плейлист");
    for (int32_t id = 1; id <= entries; ++id) {
        auto entry = std::make_shared<PlaylistContentItem>();
        entry->id = id;
        entry->playlistId = 1;
        entry->visualId = id;
        entry->sortOrder = entries - id;
        playlist->content.push_back(entry);
    }
    return playlist;
}

void BM_OpenSession(benchmark::State& state)
{
    engine::testing::HeadlessApp app;
    ThreadDispatcher::RegisterStartupHook(app.engine());
    app.LoadScene([](engine::Scene& scene) {
        MainScene::LinkSettings link;
        link.port = 0;
        link.announce = false;
        link.bindAddress = "127.0.0.1";
        MainScene::Build(scene, link);
    });
    app.StepFrame();
    const PlaylistPtr playlist = MakeCatalogue(static_cast<int32_t>(state.range(0)));
    size_t rows = 0;
    for (auto _ : state) {
        Events::Session::LoadPlaylist().Send(playlist);
        app.StepFrame();
        state.PauseTiming();
        rows = engine::FindFirst<SessionDialog>(engine::Inactive::Include)->rows().size();
        UiButtons::Send("STOP_PLAYLIST", UiButtons::EventType::CLICK);
        app.RunFrames(2);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    ContentDB::ResetForTesting();
    UiButtons::ResetForTesting();
    ThreadDispatcher::ResetForTesting();
    Events::ResetForTesting();
}
BENCHMARK(BM_OpenSession)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace podium

BENCHMARK_MAIN();
