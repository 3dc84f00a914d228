/*
 * Checks how UI rectangles get their size, world corners and screen hits from anchors, pivot,
 * offsets, scale and rotation, and when a component hears of a new size. The fixture makes one
 * canvas on a 1080 × 1920 screen; the tests hang objects below it, change a relation and compare
 * with numbers worked out by hand. Y grows upwards from the screen's bottom-left corner. Size
 * notices land in the fixture's journal, and reading the journal empties it, so the order of steps
 * in that test matters.
 */
#include "engine/ui/RectTransform.h"

#include "UiTestSupport.h"
#include "engine/ui/CanvasScaling.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace uitest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Note stays silent until the journal pointer is set, so watchers are attached through Record.
class SizeWatcher : public JournalComponent {
protected:
    void OnRectSizeChanged() override { Note("resized"); }
};

struct RectScene : ::testing::Test {
    testing::HeadlessApp app;
    Journal journal;
    Ref<Canvas> canvas;

    void SetUp() override
    {
        // The size is set through a static call and tests change it, so it is put back here before
        // the canvas is made.
        Ui::SetScreenSize({ 1080.0f, 1920.0f });
        app.LoadScene([&](Scene&) { canvas = Ref<Canvas>(Factory::CreateCanvas()); });
    }
};

TEST_F(RectScene, ScreenSpaceRootCoversTheScreenAtItsScale)
{
    struct Case {
        const char* name;
        Vec2 screen;
        std::optional<float> fixed;
        std::optional<std::pair<Vec2, float>> match;
        float scale;
    };
    // With a match weight of 0 the width decides (540 / 1080 = 0.5), with 1 the height (960 / 1920
    // = 0.5). A row sets fixed or match or neither, never both.
    const Case cases[] = {
        { "unscaled", { 1080, 1920 }, std::nullopt, std::nullopt, 1.0f },
        { "fixed factor", { 1080, 1920 }, 2.0f, std::nullopt, 2.0f },
        { "match width", { 540, 960 }, std::nullopt, std::make_pair(Vec2 { 1080, 1920 }, 0.0f), 0.5f },
        { "match height", { 1080, 960 }, std::nullopt, std::make_pair(Vec2 { 1080, 1920 }, 1.0f), 0.5f },
        // Halfway between log2(2) and log2(0.5): factor 1.
        { "match between", { 2160, 960 }, std::nullopt, std::make_pair(Vec2 { 1080, 1920 }, 0.5f), 1.0f },
    };
    CanvasScaling& scaling = canvas->sceneObject().AddComponent<CanvasScaling>();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ui::SetScreenSize(test.screen);
        if (test.fixed)
            scaling.SetFixed(*test.fixed);
        if (test.match)
            scaling.SetMatchScreen(test.match->first, test.match->second);
        // One scaling component serves the whole table, so the row without a mode sets factor 1
        // itself and does not lean on what came before.
        if (!test.fixed && !test.match)
            scaling.SetFixed(1.0f);
        RectTransform& root = RectOf(canvas->sceneObject());
        EXPECT_NEAR(canvas->scale(), test.scale, 1e-5f);
        // Size is in canvas units: 540 × 960 pixels at scale 0.5 make a root of 1080 × 1920.
        EXPECT_NEAR(root.size().x, test.screen.x / test.scale, 1e-3f);
        EXPECT_NEAR(root.size().y, test.screen.y / test.scale, 1e-3f);
        EXPECT_NEAR(root.localScale().x, test.scale, 1e-6f);
        // World coordinates of the root are screen pixels: its corners are the screen's.
        auto corners = root.WorldCorners();
        // Corners run bottom-left, top-left, top-right, bottom-right, so 0 and 2 are the ends of a
        // diagonal.
        EXPECT_NEAR(corners[0].x, 0.0f, 1e-2f);
        EXPECT_NEAR(corners[0].y, 0.0f, 1e-2f);
        EXPECT_NEAR(corners[2].x, test.screen.x, 1e-2f);
        EXPECT_NEAR(corners[2].y, test.screen.y, 1e-2f);
    }
}

TEST_F(RectScene, SizeNoticesGoToRectsWhoseSizeChangedParentsFirst)
{
    SceneObject& panel = CreateUiObject("panel", &canvas->transform());
    RectOf(panel).setSizeDelta({ 400, 300 });
    SceneObject& stretched = CreateUiObject("stretched", &panel.transform());
    RectOf(stretched).setAnchors({ 0, 0 }, { 1, 1 });
    // Between spread anchors the delta is added to the anchored span: 400 - 20 by 300 - 20 gives
    // 380 × 280.
    RectOf(stretched).setSizeDelta({ -20, -20 });
    SceneObject& fixed = CreateUiObject("fixed", &panel.transform());
    SceneObject& grandchild = CreateUiObject("grandchild", &stretched.transform());
    RectOf(grandchild).setAnchors({ 0, 0 }, { 0.5f, 1 });
    // Watchers come last, so the sizes set above leave nothing in the journal.
    for (SceneObject* object : { &panel, &stretched, &fixed, &grandchild })
        Record<SizeWatcher>(*object, journal);

    // Stretched goes from 380 to 480 wide and takes grandchild along; fixed does not depend on its
    // parent's size and hears nothing.
    RectOf(panel).setSizeDelta({ 500, 300 });
    EXPECT_THAT(journal.Take(), ElementsAre("panel resized", "stretched resized", "grandchild resized"));
    RectOf(panel).setAnchoredPosition({ 30, 40 });
    EXPECT_THAT(journal.Take(), IsEmpty()) << "a move changes no size";
    RectOf(stretched).setPivot({ 0, 0 });
    EXPECT_THAT(journal.Take(), IsEmpty());
    RectOf(fixed).SetSizeKeepingAnchors(Axis::Vertical, 10);
    EXPECT_THAT(journal.Take(), ElementsAre("fixed resized"));
    grandchild.GetComponent<SizeWatcher>()->setEnabled(false);
    Ui::SetScreenSize({ 540, 960 }); // the canvas does not stretch the panel: nothing below resizes
    EXPECT_THAT(journal.Take(), IsEmpty());
    // The panel now spans the canvas's width, so its own width changes and stretched follows.
    // Grandchild's watcher was switched off above.
    RectOf(panel).setAnchors({ 0, 0 }, { 1, 0 });
    EXPECT_THAT(journal.Take(), ElementsAre("panel resized", "stretched resized"))
        << "disabled components get no notice";
}

TEST_F(RectScene, PositionsAndCornersFollowAnchorsPivotScaleAndRotation)
{
    SceneObject& panel = CreateUiObject("panel", &canvas->transform());
    RectTransform& rect = RectOf(panel);
    // Anchor and pivot are both top-left, and y grows upwards: the top edge is at 1920 - 50 =
    // 1870, the bottom at 1870 - 80 = 1790, the right edge at 100 + 200 = 300.
    rect.setAnchors({ 0, 1 }, { 0, 1 });
    rect.setPivot({ 0, 1 });
    rect.setAnchoredPosition({ 100, -50 });
    rect.setSizeDelta({ 200, 80 });
    // Top-left anchored: its top-left corner is 100 px right of and 50 px below the screen's.
    auto corners = rect.WorldCorners();
    EXPECT_NEAR(corners[1].x, 100, 1e-3f);
    EXPECT_NEAR(corners[1].y, 1870, 1e-3f);
    EXPECT_NEAR(corners[3].x, 300, 1e-3f);
    EXPECT_NEAR(corners[3].y, 1790, 1e-3f);

    // The world position places the pivot. The anchor is at (0, 1920), so the anchored position
    // becomes (540, 960 - 1920).
    rect.setPosition({ 540, 960, 0 });
    EXPECT_NEAR(rect.anchoredPosition().x, 540, 1e-3f);
    EXPECT_NEAR(rect.anchoredPosition().y, -960, 1e-3f);

    // Doubling gives 400 × 160, and the quarter turn swaps the sides to 160 × 400.
    rect.setLocalScale({ 2, 2, 1 });
    rect.setLocalEuler({ 0, 0, 90 });
    Rect bounds = rect.WorldBoundingRect();
    EXPECT_NEAR(bounds.width, 160, 1e-2f);
    EXPECT_NEAR(bounds.height, 400, 1e-2f);
    // Turned a quarter counter-clockwise about its top-left pivot: it now spans x 540..700, y 960..1360.
    EXPECT_TRUE(RectTransform::ContainsScreenPoint(rect, { 600, 1100 }, nullptr));
    EXPECT_FALSE(RectTransform::ContainsScreenPoint(rect, { 500, 1100 }, nullptr));
    Vec2 local;
    // The point is (40, 100) from the pivot. Undoing the turn gives (100, -40), and undoing the
    // scale gives (50, -20).
    ASSERT_TRUE(RectTransform::ScreenToLocalPoint(rect, { 580, 1060 }, nullptr, local));
    EXPECT_NEAR(local.x, 50, 1e-3f);
    EXPECT_NEAR(local.y, -20, 1e-3f);
}

TEST_F(RectScene, OffsetsAndReparentingKeepTheRelations)
{
    SceneObject& panel = CreateUiObject("panel", &canvas->transform());
    RectOf(panel).setSizeDelta({ 400, 300 });
    SceneObject& child = CreateUiObject("child", &panel.transform());
    RectTransform& rect = RectOf(child);
    rect.setAnchors({ 0, 0 }, { 1, 1 });
    rect.setOffsetMin({ 10, 20 });
    // Offsets are measured from the anchors, here the parent's corners: 400 - 10 - 30 = 360 and
    // 300 - 20 - 40 = 240.
    rect.setOffsetMax({ -30, -40 });
    EXPECT_EQ(rect.size(), Vec2(360, 240));
    EXPECT_EQ(rect.offsetMin(), Vec2(10, 20));
    EXPECT_EQ(rect.offsetMax(), Vec2(-30, -40));

    SceneObject& other = CreateUiObject("other", &canvas->transform());
    RectOf(other).setSizeDelta({ 100, 100 });
    // KeepWorld::No keeps anchors and offsets instead of the place on screen, so the size is
    // worked out anew: 100 - 10 - 30 = 60 and 100 - 20 - 40 = 40.
    child.transform().SetParent(&other.transform(), KeepWorld::No);
    EXPECT_EQ(rect.size(), Vec2(60, 40)) << "anchors now stretch over the new parent";
}

} // namespace
} // namespace engine
