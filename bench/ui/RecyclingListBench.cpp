// A headless frame with a scrolling list of 10,000 rows (each: an image, two texts, three buttons).
// Run with --benchmark_repetitions=5 to see the median per frame; live_rows is the rows alive.
#include "engine/testing/HeadlessApp.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingList.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

#include <benchmark/benchmark.h>
#include <string>

namespace engine {
namespace {

class RowButton
    : public Cloneable<RowButton, Selectable>
    , public PointerClickHandler {
public:
    int32_t clicks { 0 };
    void OnPointerClick(PointerData&) override { ++clicks; }
};

// The view of one row: the two texts that the source rewrites whenever the list asks for a cell.
class RowView : public Cloneable<RowView, ListCell> {
public:
    Ref<Text> title;
    Ref<Text> subtitle;
    // A row cloned from the template must write to its own texts, so both references are handed to
    // the remap; a Ref field added here needs the same, or clones would keep pointing at the
    // template's object.
    void RemapRefs(RefRemap& remap) override
    {
        remap(title);
        remap(subtitle);
    }
};

class RowSource
    : public Cloneable<RowSource>
    , public RecyclingListSource {
public:
    Ref<RowView> templ;
    int32_t GetNumberOfCells(RecyclingList&) override { return 10000; }
    float GetCellViewSize(RecyclingList&, int32_t) override { return 120.0f; }
    // Builds a cell from the template's type, which is what makes the cast to RowView valid. A
    // reused row still carries its former texts, so both are set on every call: index 40 gives the
    // subtitle number 40 % 37 = 3.
    ListCell& GetCellView(RecyclingList& list, int32_t index) override
    {
        auto& row = static_cast<RowView&>(list.TakeCell(*templ));
        row.title->setText("Плейлист " + std::to_string(index));
        row.subtitle->setText(std::to_string(index % 37) + " файлов");
        return row;
    }
    void ReleaseCellView(RecyclingList&, ListCell&) override { }
};

// Valid only for UI objects, whose transform is a RectTransform; the cast is unchecked.
RectTransform& RectOf(SceneObject& object)
{
    return static_cast<RectTransform&>(object.transform());
}

RowView& BuildTemplate(Transform& parent)
{
    SceneObject& row = CreateUiObject("Row", &parent);
    RectOf(row).setSizeDelta({ 1000, 120 });
    row.AddComponent<Image>();
    Factory::CreateImage(row.transform(), "Icon", { 100, 100 });
    Text& title = Factory::CreateText(row.transform(), "Title", "", 32);
    Text& subtitle = Factory::CreateText(row.transform(), "Subtitle", "", 24);
    for (int index = 0; index < 3; ++index) {
        Image& button = Factory::CreateImage(row.transform(), "Button " + std::to_string(index), { 80, 80 });
        button.sceneObject().AddComponent<RowButton>().setTargetGraphic(&button);
        // Centres at x = 200, 290 and 380: a step of 90 with buttons 80 wide leaves a gap of 10.
        RectOf(button.sceneObject())
            .setAnchoredPosition({ 200.0f + 90.0f * static_cast<float>(index), 0.0f });
    }
    // The template stays in the scene under the canvas, so it is switched off to keep it from
    // counting as a visible row.
    row.setActive(false);
    RowView& view = row.AddComponent<RowView>();
    view.title = Ref<Text>(title);
    view.subtitle = Ref<Text>(subtitle);
    return view;
}

void BM_ScrollingListFrame(benchmark::State& state)
{
    LogSink::SetStderrEnabled(false);
    testing::HeadlessApp app;
    Ui::SetScreenSize({ 1080.0f, 1920.0f });
    Ref<ScrollRect> scroll;
    Ref<RecyclingList> list;
    app.LoadScene([&](Scene&) {
        Canvas& canvas = Factory::CreateCanvas();
        Factory::CreatePointerRouter();
        ScrollRect& view = Factory::CreateScrollView(canvas.transform(), "List", { 1000, 1800 });
        // With no inertia, the content moves only by the offset set in the timed loop.
        view.setInertia(false);
        view.setMovement(MovementType::Clamped);
        auto& source = view.sceneObject().AddComponent<RowSource>();
        source.templ = Ref<RowView>(BuildTemplate(canvas.transform()));
        auto& added = view.sceneObject().AddComponent<RecyclingList>();
        added.setDataSource(&source);
        scroll = Ref<ScrollRect>(view);
        list = Ref<RecyclingList>(added);
    });
    // The rows must be laid out before contentHeight is read for the wrap point below.
    list->Reload();
    app.StepFrame();

    float offset = 0.0f;
    // The furthest offset that still fills the 1800-high view; 10,000 rows of 120 make 1,200,000,
    // so about 1,198,200 if the list adds no spacing.
    const float bottom = list->contentHeight() - 1800.0f;
    int64_t liveRows = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // A step of 37 against rows of 120 brings in a new row every three or four frames, so the
        // timing mixes frames with and without recycling.
        offset += 37.0f;
        if (offset > bottom)
            offset = 0.0f;
        scroll->SetContentPosition({ 0.0f, offset });
        app.StepFrame();
        liveRows += list->activeCellCount();
        ++frames;
    }
    // An average over all timed frames, while draw_items below reflects the last frame alone.
    state.counters["live_rows"] = static_cast<double>(liveRows) / static_cast<double>(frames);
    state.counters["draw_items"] = static_cast<double>(Ui::drawList().size());
}
BENCHMARK(BM_ScrollingListFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace engine

BENCHMARK_MAIN();
