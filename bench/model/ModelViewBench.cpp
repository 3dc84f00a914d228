// The model view's two costs a presenter feels: opening a model entry (deciphering, import, textures,
// bounds, placement, clip lists) up to the first frame that shows it, and a frame while two fingers
// pinch and move a large model. Headless: the frames do the work of the window build without drawing.
//
// PODIUM_BENCH_MODEL_DIR, when set, is where the deciphered demo model is left for `assimp info`.
#include "ContentCipher.h"
#include "SampleModel.h"
#include "content/model/ContentItem.h"
#include "content/crypto/Cryptor.h"
#include "engine/backend/assimp/AssimpImporter.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/testing/HeadlessApp.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Factory.h"
#include "engine/ui/PointerRouter.h"
#include "foundation/DelayedCall.h"
#include "foundation/Events.h"
#include "playback/ModelManager.h"
#include "scene/ModelView.h"
#include "scene/SceneKit.h"
#include "support/TempDir.h"
#include "engine/core/Transform.h"
#include "toolkit/PointerDataInputModule.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiToggles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace podium {
namespace {

using engine::Vec2;

// A headless app with the content screen's 3D side and the assimp importer.
struct Bench {
    Bench()
    {
        UiButtons::ResetForTesting();
        UiToggles::ResetForTesting();
        Events::ResetForTesting();
        app.LoadScene([this](engine::Scene& scene) {
            engine::Canvas& canvas = engine::Factory::CreateCanvas();
            engine::SceneObject& system = scene.CreateObject("Event System");
            system.AddComponent<engine::PointerRouter>();
            system.AddComponent<PointerDataInputModule>();
            scene.CreateObject("DelayedCall").AddComponent<DelayedCall>();
            parts = ModelView::Build(scene, canvas.transform(), Look {});
        });
        // Content shows on the screen panel, as the player shows it.
        parts.contentScreen->Show({}, /*force=*/true);
        app.RunFrames(2);
        engine::AssimpImporter::Install();
        for (size_t index = 0; index < key.size(); ++index)
            key[index] = static_cast<uint8_t>(index * 5 + 3);
        Cryptor::SetMasterKey(key);
    }
    ~Bench() { Cryptor::ClearMasterKey(); }

    // Loads and steps until the model is placed, then one frame more: the first that shows it.
    bool LoadAndShow(const std::shared_ptr<ContentItem>& item, const std::string& path, bool crypted)
    {
        bool done = false;
        bool failed = false;
        parts.modelManager->Load(
            item, path, crypted, {}, [&](engine::SceneObject&) { done = true; },
            [&](const std::string&) { failed = true; });
        // The importer parses on its own thread: frames run until it is done, for a minute at most.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done && !failed && std::chrono::steady_clock::now() < giveUp) {
            app.StepFrame();
            std::this_thread::yield();
        }
        app.StepFrame();
        return done;
    }

    engine::testing::HeadlessApp app;
    ModelView::Parts parts;
    contentserver::MasterKey key {};
    testsupport::TempDir dir;
};

void DemoEntryToFirstFrame(benchmark::State& state)
{
    Bench bench;
    const auto path = bench.dir.path() / "windmill.gltf";
    const std::string text = contentserver::DemoModelGltf();
    std::ofstream(path, std::ios::binary) << text;
    if (const char* keep = std::getenv("PODIUM_BENCH_MODEL_DIR"))
        std::ofstream(std::filesystem::path(keep) / "windmill.gltf", std::ios::binary) << text;
    auto item = std::make_shared<ContentItem>(ContentType::Model);
    item->model()->meta = contentserver::EncipherModel(path, bench.key);
    for (auto _ : state) {
        if (!bench.LoadAndShow(item, path.string(), true)) {
            state.SkipWithError("the demo model did not load");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(DemoEntryToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// A flat grid of the given number of quads per side, two triangles each, as OBJ text.
std::string GridObj(int quads)
{
    std::ostringstream text;
    for (int y = 0; y <= quads; ++y)
        for (int x = 0; x <= quads; ++x)
            text << "v " << x * 0.01 << ' ' << y * 0.01 << ' ' << ((x * 7 + y * 3) % 5) * 0.001 << '\n';
    const int row = quads + 1;
    for (int y = 0; y < quads; ++y) {
        for (int x = 0; x < quads; ++x) {
            const int a = y * row + x + 1;
            text << "f " << a << ' ' << a + 1 << ' ' << a + row + 1 << '\n';
            text << "f " << a << ' ' << a + row + 1 << ' ' << a + row << '\n';
        }
    }
    return text.str();
}

void TwoFingerFrameOnALargeModel(benchmark::State& state)
{
    Bench bench;
    const auto path = bench.dir.path() / "grid.obj";
    constexpr int Quads = 224; // 100,352 triangles
    std::ofstream(path) << GridObj(Quads);
    auto item = std::make_shared<ContentItem>(ContentType::Model);
    if (!bench.LoadAndShow(item, path.string(), false)) {
        state.SkipWithError("the grid did not load");
        return;
    }
    engine::Input::setTouchEnabled(true);
    const Vec2 centre { 540.0f, 1790.0f }; // inside the screen picture
    float half = 60.0f;
    bench.app.InjectTouch(1, engine::TouchPhase::Down, centre - Vec2 { half, 0.0f });
    bench.app.InjectTouch(2, engine::TouchPhase::Down, centre + Vec2 { half, 0.0f });
    bench.app.RunFrames(2); // the press reaches the screen picture through the UI's dispatch
    const engine::Transform& scale = *bench.parts.modelManager->transScale.get();
    bool scaled = false;
    float direction = 1.0f;
    for (auto _ : state) {
        half += direction;
        if (half > 200.0f || half < 40.0f)
            direction = -direction;
        bench.app.InjectTouch(1, engine::TouchPhase::Moved, centre - Vec2 { half, 0.0f });
        bench.app.InjectTouch(2, engine::TouchPhase::Moved, centre + Vec2 { half, 0.0f });
        bench.app.StepFrame();
        scaled = scaled || scale.localScale().x != 1.0f;
    }
    if (!scaled)
        state.SkipWithError("the gesture did not reach the model");
    state.counters["triangles"] = 2.0 * Quads * Quads;
}
BENCHMARK(TwoFingerFrameOnALargeModel)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace podium

BENCHMARK_MAIN();
