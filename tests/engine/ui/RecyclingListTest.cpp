/*
 * Checks that a scrolling list of 10000 rows asks its source for just the rows in view, gives each
 * one back once and reuses the cells. Rows plays the source: it logs "get" and "release" with the
 * row index and counts open requests per index. The fixture puts list, source and scroll view on
 * one object and reloads once, which leaves the first requests in the log. Tests therefore empty
 * the log before a step and then compare it with runs of lines built by Expect, so the order of
 * the calls is checked too.
 */
#include "engine/ui/RecyclingList.h"

#include "UiTestSupport.h"
#include "engine/core/Objects.h"
#include "engine/input/Input.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace engine {
namespace {

using namespace uitest;
using testing::PointerAction;

// Serves as the template's type as well as that of its copies, which is why a cell of this list
// can be cast to Row.
class Row : public Cloneable<Row, ListCell> {
public:
    int32_t refreshed { 0 };
    void Refresh() override { ++refreshed; }
};

// The app side of a list: counts what was asked of it.
class Rows
    : public Cloneable<Rows>
    , public RecyclingListSource {
public:
    int32_t count { 10000 };
    Ref<Row> templ;
    // Shared, so a test can read it after the source is gone.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    // Entries stay at 0 after a release, so a test can walk the indices ever asked for and see
    // that nothing is still open.
    std::map<int32_t, int32_t> requested; // index -> open requests
    int32_t doubleReleases { 0 };

    int32_t GetNumberOfCells(RecyclingList&) override { return count; }
    // Two rows make 100 px, so an even row starts at index / 2 * 100 and an odd one 40 px further:
    // row 5 covers 240 to 300.
    float GetCellViewSize(RecyclingList&, int32_t index) override { return index % 2 == 0 ? 40.0f : 60.0f; }
    ListCell& GetCellView(RecyclingList& list, int32_t index) override
    {
        log->push_back("get " + std::to_string(index));
        ++requested[index];
        return list.TakeCell(*templ);
    }
    // The cell must still carry its row's index when this is called, since both the log and the
    // count go by it.
    void ReleaseCellView(RecyclingList&, ListCell& cell) override
    {
        log->push_back("release " + std::to_string(cell.index()));
        // An index never requested starts at 0 and drops to -1, so it counts as a double release
        // too.
        if (--requested[cell.index()] < 0)
            ++doubleReleases;
    }
    // Empties the shared vector itself and not the pointer, so a copy of the pointer held by a
    // test sees the same log.
    std::vector<std::string> Take() { return std::exchange(*log, {}); }
};

// Both ends of a range are included: "get" with 0 and 11 gives twelve lines.
std::vector<std::string> Expect(std::initializer_list<std::pair<const char*, std::pair<int, int>>> runs)
{
    std::vector<std::string> lines;
    for (auto& [verb, range] : runs) {
        for (int index = range.first; index <= range.second; ++index)
            lines.push_back(std::string(verb) + " " + std::to_string(index));
    }
    return lines;
}

struct ListScene : ::testing::Test {
    testing::HeadlessApp app;
    Ref<RecyclingList> list;
    Ref<ScrollRect> scroll;
    Ref<Rows> rows;

    void SetUp() override
    {
        Ui::SetScreenSize({ 1080.0f, 1920.0f });
        app.LoadScene([&](Scene&) {
            Canvas& canvas = Factory::CreateCanvas();
            Factory::CreatePointerRouter();
            // 400 × 600 at the canvas centre; rows alternate 40 and 60 tall, so every 100 px holds two.
            ScrollRect& view = Factory::CreateScrollView(canvas.transform(), "List", { 400, 600 });
            // Without overshoot and glide the content offset is exactly what a test sets or drags.
            view.setMovement(MovementType::Clamped);
            view.setInertia(false);
            scroll = Ref<ScrollRect>(view);
            SceneObject& templObject = CreateUiObject("Row", &canvas.transform());
            templObject.AddComponent<Image>();
            // The template is inactive and sits under the canvas, not the content, so it is no
            // part of contentChildren.
            templObject.setActive(false);
            Row& templ = templObject.AddComponent<Row>();
            Rows& source = view.sceneObject().AddComponent<Rows>();
            source.templ = Ref<Row>(templ);
            rows = Ref<Rows>(source);
            RecyclingList& added = view.sceneObject().AddComponent<RecyclingList>();
            added.setDataSource(&source);
            list = Ref<RecyclingList>(added);
        });
        list->Reload();
    }

    // Counts pooled rows as well as shown ones, because a released row stays a child of the
    // content.
    int32_t contentChildren() const { return scroll->content()->childCount(); }
};

// Six pairs of 100 px fill the 600 px view, which makes rows 0 to 11. Row 12 would start exactly
// at 600 and is left out.
TEST_F(ListScene, CreatesOnlyTheRowsInView)
{
    EXPECT_EQ(rows->Take(), Expect({ { "get", { 0, 11 } } }));
    EXPECT_EQ(list->activeCellCount(), 12);
    EXPECT_EQ(contentChildren(), 12);
    EXPECT_FLOAT_EQ(list->contentHeight(), 5000 * 100.0f);
    EXPECT_EQ(list->visibleRange(), std::make_pair(0, 11));
    EXPECT_FLOAT_EQ(list->scrollPosition(), 1.0f) << "the top";
    // Rows sit at their offsets from the content's top.
    EXPECT_FLOAT_EQ(RectOf(list->ActiveCell(3)->sceneObject()).anchoredPosition().y, -140.0f);
    // Row 3 is odd and so 60 tall, and it starts below rows 0 to 2, which take 40 + 60 + 40 = 140
    // px.
    EXPECT_FLOAT_EQ(RectOf(list->ActiveCell(3)->sceneObject()).size().y, 60.0f);
    EXPECT_EQ(list->ActiveCell(3)->index(), 3);
}

TEST_F(ListScene, ScrollingReleasesLeaversBeforeRequestingNewcomers)
{
    rows->Take();
    scroll->SetContentPosition({ 0, 75 }); // view [75, 675): rows 1 (40..100) to 13 (640..700)
    EXPECT_EQ(rows->Take(), Expect({ { "release", { 0, 0 } }, { "get", { 12, 13 } } }));
    // Row 5000 starts at 250000 px. No row stays in view, so the 13 shown go back before the 12
    // new ones are asked for, and their cells can serve again.
    list->JumpTo(5000);
    EXPECT_EQ(rows->Take(), Expect({ { "release", { 1, 13 } }, { "get", { 5000, 5011 } } }));
    EXPECT_EQ(contentChildren(), 13) << "rows are pooled and reused, never more than were ever in view";
    list->JumpTo(0);
    EXPECT_EQ(rows->Take(), Expect({ { "release", { 5000, 5011 } }, { "get", { 0, 11 } } }));
    EXPECT_EQ(contentChildren(), 13);
    EXPECT_EQ(rows->doubleReleases, 0);
}

TEST_F(ListScene, ReloadReleasesEverythingThenRequestsAtTheKeptOffset)
{
    scroll->SetContentPosition({ 0, 1000 });
    rows->Take();
    // Offset 1000 showed rows 20 to 31. Offset 900 shows 18 to 29, and rows 20 to 29 are released
    // and requested again although they stay in view.
    rows->count = 30; // 1500 px of rows now: the offset is clamped to 900
    list->Reload();
    EXPECT_EQ(rows->Take(), Expect({ { "release", { 20, 31 } }, { "get", { 18, 29 } } }));
    rows->count = 5; // shorter than the view: back to the top
    list->Reload();
    EXPECT_EQ(rows->Take(), Expect({ { "release", { 18, 29 } }, { "get", { 0, 4 } } }));
    // A list with nothing to scroll reports 0, although 1 is the top of a longer one.
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0.0f);
    rows->count = 10000;
    // The argument is a scroll position: 500000 - 600 = 499400 px is the last offset, where row
    // 9988 starts.
    list->Reload(0.0f); // the bottom
    EXPECT_EQ(rows->Take(), Expect({ { "release", { 0, 4 } }, { "get", { 9988, 9999 } } }));
}

TEST_F(ListScene, DisablingTheListReleasesEveryRowOnce)
{
    scroll->SetContentPosition({ 0, 300 });
    rows->Take();
    list->setEnabled(false);
    EXPECT_EQ(rows->Take(), Expect({ { "release", { 6, 17 } } }));
    for (auto& [index, open] : rows->requested)
        EXPECT_EQ(open, 0) << index;
    EXPECT_EQ(list->activeCellCount(), 0);
    EXPECT_EQ(rows->doubleReleases, 0);
    // The offset outlives the disabling, so the same rows come back without a Reload.
    list->setEnabled(true);
    EXPECT_EQ(rows->Take(), Expect({ { "get", { 6, 17 } } }));
    // The source sits on the object destroyed next, so the log is held by its own shared pointer
    // from here on.
    auto log = rows->log;
    DestroyImmediate(list->sceneObject());
    EXPECT_EQ(*log, Expect({ { "release", { 6, 17 } } })) << "destroying releases too";
}

TEST_F(ListScene, DraggingTheViewMovesTheRows)
{
    rows->Take();
    Vec2 centre { 540, 960 };
    app.InjectPointer(PointerAction::Down, centre);
    app.StepFrame();
    // Eleven moves end 220 px up; the first 20 go to the threshold, which leaves 200 px of
    // scrolling.
    for (float y = 20; y <= 220; y += 20) {
        app.InjectPointer(PointerAction::Move, centre + Vec2 { 0, y });
        app.StepFrame();
    }
    app.InjectPointer(PointerAction::Up, centre + Vec2 { 0, 220 });
    app.StepFrame();
    // The drag starts where it passed the threshold (20 px up); the view then shows [200, 800).
    EXPECT_NEAR(scroll->content()->anchoredPosition().y, 200.0f, 1e-3f);
    EXPECT_EQ(list->visibleRange(), std::make_pair(4, 15));
    EXPECT_EQ(rows->doubleReleases, 0);
    list->RefreshVisible();
    // Row 4 was in view from the start, so a count of 1 also shows that scrolling alone does not
    // refresh it.
    EXPECT_EQ(static_cast<Row*>(list->ActiveCell(4))->refreshed, 1);
}

} // namespace
} // namespace engine
