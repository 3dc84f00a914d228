// The playlists screen as the scene builds it, headless, with 10,000 playlists: the frame that shows the
// list after the playlists arrive, a frame after each typed change of the search text, and a frame of
// scrolling. Each reports its median and worst frame in milliseconds (counters "median_ms", "worst_ms").
#include "content/cache/Cache.h"
#include "content/stores/PlaylistDB.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/HeadlessApp.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Factory.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/RecyclingList.h"
#include "engine/ui/ScrollRect.h"
#include "foundation/DelayedCall.h"
#include "foundation/Events.h"
#include "foundation/ThreadDispatcher.h"
#include "scene/PlaylistsScreen.h"
#include "scene/SceneKit.h"
#include "screens/PlaylistDialog.h"
#include "toolkit/PointerDataInputModule.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

namespace podium {
namespace {

constexpr int PlaylistCount = 10000;

std::string PlaylistsJson()
{
    static const char* const words[] = { "Экскурсия", "Лекция", "Обзор", "Путешествие", "Выставка", "Урок" };
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int index = 0; index < PlaylistCount; ++index) {
        list.push_back({ { "id", index + 1 }, { "owner_id", 1 },
            { "author", "Автор " + std::to_string(index % 40) },
            { "name",
                { { "dict", { { "ru", std::string(words[index % 6]) + " №" + std::to_string(index) } } } } },
            { "type", 0 }, { "tags", { 1 + index % 7 } }, { "status", 1 },
            { "timestamp", "2026-" + std::to_string(10 + index % 3) + "-01 10:00:00" },
            { "content", nlohmann::ordered_json::array() } });
    }
    return list.dump();
}

struct Screen {
    engine::testing::HeadlessApp app;
    PlaylistDialog* dialog { nullptr };

    Screen()
    {
        app.SetScreenSize(540, 960);
        ThreadDispatcher::RegisterStartupHook(app.engine());
        Cache::SetDataPath(app.dataDir() / "data");
        Cache::Init();
        app.LoadScene([](engine::Scene& scene) {
            scene.CreateObject("DelayedCall").AddComponent<DelayedCall>();
            engine::SceneObject& events = scene.CreateObject("Event System");
            events.AddComponent<engine::PointerRouter>();
            events.AddComponent<PointerDataInputModule>();
            engine::Canvas& canvas = engine::Factory::CreateCanvas("Canvas");
            PlaylistsScreen::Build(canvas.transform(), Look {}, 64.0f);
        });
        app.StepFrame();
        dialog = engine::FindFirst<PlaylistDialog>();
    }
    ~Screen()
    {
        PlaylistDB::ResetForTesting();
        Cache::ResetForTesting();
    }
};

double Milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void Report(benchmark::State& state, std::vector<double> frames)
{
    if (frames.empty())
        return;
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["worst_ms"] = frames.back();
}

// From the arrival of "get-playlists" to the frame that shows the rows: the store reads the reply
// ("store_ms"), then the screen orders the list, rebuilds its tag rows and authors and shows the first
// rows ("median_ms", "worst_ms": the screen's part, which the target is for).
void BM_OpenAfterPlaylistsArrive(benchmark::State& state)
{
    Screen screen;
    const std::string json = PlaylistsJson();
    std::vector<double> frames;
    std::vector<double> store;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PlaylistDB::LoadJson(json, /*preview=*/false, /*sendEvent=*/false);
        const auto read = std::chrono::steady_clock::now();
        Events::PlaylistLoaded().Send();
        screen.app.StepFrame();
        frames.push_back(Milliseconds(std::chrono::steady_clock::now() - read));
        store.push_back(Milliseconds(read - start));
    }
    std::sort(store.begin(), store.end());
    state.counters["store_ms"] = store[store.size() / 2];
    state.counters["rows_listed"] = static_cast<double>(screen.dialog->contentList().size());
    Report(state, frames);
}
BENCHMARK(BM_OpenAfterPlaylistsArrive)->Unit(benchmark::kMillisecond)->Iterations(20);

// A frame after each character of a typed search text (and its deletion), over 10,000 playlists.
void BM_FilterWhileTyping(benchmark::State& state)
{
    Screen screen;
    PlaylistDB::LoadJson(PlaylistsJson(), false, true);
    screen.app.StepFrame();
    const std::vector<std::string> texts { "л", "ле", "лек", "лекц", "лекци", "лекция", "лекци", "лек", "" };
    std::vector<double> frames;
    size_t next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        screen.dialog->inputFilter->setText(texts[next++ % texts.size()], engine::Notify::Yes);
        screen.app.StepFrame();
        frames.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    Report(state, frames);
}
BENCHMARK(BM_FilterWhileTyping)->Unit(benchmark::kMillisecond)->Iterations(200);

// A frame of scrolling through the whole list, rows recycled as they leave and enter.
void BM_ScrollFrame(benchmark::State& state)
{
    Screen screen;
    PlaylistDB::LoadJson(PlaylistsJson(), false, true);
    screen.app.StepFrame();
    engine::RecyclingList& list = *screen.dialog->scroller.get();
    std::vector<double> frames;
    int32_t index = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list.JumpTo(index);
        screen.app.StepFrame();
        frames.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        index = (index + 3) % (PlaylistCount - 10);
    }
    state.counters["live_rows"] = static_cast<double>(list.activeCellCount());
    Report(state, frames);
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace
} // namespace podium

BENCHMARK_MAIN();
