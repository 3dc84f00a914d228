/*
 * Builds panels with layout groups and fitters under a canvas and checks the rectangles that
 * result. Changes to groups, children and texts take effect in the layout pass of the next
 * StepFrame, or at once through Layout::ForceRebuild; the aspect fitter and the preferred-size
 * queries are read without a frame in between. Text measures 10 px per code point and 24 px per
 * line at size 20, and the expected text sizes rest on that.
 */
#include "engine/ui/Layout.h"

#include "UiTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/ui/Fitters.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace uitest;

struct LayoutScene : ::testing::Test {
    testing::HeadlessApp app;
    Ref<Canvas> canvas;

    void SetUp() override
    {
        Ui::SetScreenSize({ 1080.0f, 1920.0f });
        app.LoadScene([&](Scene&) { canvas = Ref<Canvas>(Factory::CreateCanvas()); });
    }

    SceneObject& Panel(Vec2 size)
    {
        SceneObject& panel = CreateUiObject("panel", &canvas->transform());
        RectOf(panel).setSizeDelta(size);
        return panel;
    }

    SceneObject& Child(SceneObject& parent, float min, float preferred, float flexible, Axis axis)
    {
        SceneObject& child = CreateUiObject("child", &parent.transform());
        auto& element = child.AddComponent<LayoutElement>();
        // Only the chosen axis gets values; the element's other axis stays as it was created.
        if (axis == Axis::Vertical) {
            element.setMinHeight(min);
            element.setPreferredHeight(preferred);
            element.setFlexibleHeight(flexible);
        } else {
            element.setMinWidth(min);
            element.setPreferredWidth(preferred);
            element.setFlexibleWidth(flexible);
        }
        return child;
    }
};

// Top edge distance and height of a child driven by a group (anchors at the parent's top-left).
std::pair<float, float> TopAndHeight(SceneObject& child)
{
    RectTransform& rect = RectOf(child);
    float height = rect.size().y;
    // The anchored position is that of the pivot, with y pointing up, so the part above the pivot
    // is taken off. With pivot 0.5, height 50 and y = -35, the top is 35 - 25 = 10.
    return { -rect.anchoredPosition().y - (1.0f - rect.pivot().y) * height, height };
}

std::pair<float, float> LeftAndWidth(SceneObject& child)
{
    RectTransform& rect = RectOf(child);
    float width = rect.size().x;
    // The same for the left edge, where x already grows to the right: x = 150, pivot 0.5 and width
    // 280 give 10.
    return { rect.anchoredPosition().x - rect.pivot().x * width, width };
}

TEST_F(LayoutScene, ColumnSharesHeightByFlexAndFillsTheWidth)
{
    // At height 400, padding and two gaps leave 370 for rows that prefer 200, so 170 is spare: the
    // middle row takes it all, or each row takes a third with expand on. At height 170, 140 is
    // left, half way between the minimum total 80 and the preferred 200, so the rows get 35, 70
    // and 35. A top is the previous top plus height plus 5.
    struct Case {
        const char* name;
        bool expand;
        float panelHeight;
        Alignment alignment;
        std::vector<std::pair<float, float>> rows; // top, height
    };
    // Padding 10 all round, spacing 5, preferred 50/100/50, min 20/40/20, flex 0/1/0.
    const Case cases[] = {
        { "flex takes the extra", false, 400, Alignment::UpperLeft,
            { { 10, 50 }, { 65, 270 }, { 340, 50 } } },
        { "expand gives everyone flex", true, 400, Alignment::UpperLeft,
            { { 10, 50 + 170 / 3.0f }, { 15 + 50 + 170 / 3.0f, 100 + 170 / 3.0f },
                { 20 + 150 + 340 / 3.0f, 50 + 170 / 3.0f } } },
        { "short of preferred: halfway to min", false, 170, Alignment::UpperLeft,
            { { 10, 35 }, { 50, 70 }, { 125, 35 } } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new panel for each case, so rows from the previous one do not count.
        SceneObject& panel = Panel({ 300, test.panelHeight });
        auto& column = panel.AddComponent<ColumnLayout>();
        column.setPadding({ 10, 10, 10, 10 });
        column.setSpacing(5);
        column.setExpandHeight(test.expand);
        column.setAlignment(test.alignment);
        std::vector<SceneObject*> rows = { &Child(panel, 20, 50, 0, Axis::Vertical),
            &Child(panel, 40, 100, 1, Axis::Vertical), &Child(panel, 20, 50, 0, Axis::Vertical) };
        app.StepFrame();
        for (size_t index = 0; index < rows.size(); ++index) {
            SCOPED_TRACE(index);
            auto [top, height] = TopAndHeight(*rows[index]);
            EXPECT_NEAR(top, test.rows[index].first, 1e-3f);
            EXPECT_NEAR(height, test.rows[index].second, 1e-3f);
            auto [left, width] = LeftAndWidth(*rows[index]);
            // The children set no width of their own and still fill the 300 px less the side
            // padding.
            EXPECT_NEAR(left, 10, 1e-3f);
            EXPECT_NEAR(width, 280, 1e-3f);
        }
        // Padding, rows and two gaps. The panel's actual height plays no part, so the sums are the
        // same in the three cases.
        EXPECT_FLOAT_EQ(Layout::Preferred(RectOf(panel), Axis::Vertical), 20 + 200 + 10);
        EXPECT_FLOAT_EQ(Layout::Min(RectOf(panel), Axis::Vertical), 20 + 80 + 10);
    }
}

TEST_F(LayoutScene, RowWithoutFlexPlacesTheBlockByAlignmentAndSkipsIgnoredOrInactiveChildren)
{
    SceneObject& panel = Panel({ 500, 100 });
    auto& row = panel.AddComponent<RowLayout>();
    // Without this the children would share the spare width and the alignment would have nothing
    // to move.
    row.setExpandWidth(false);
    // Leaves the children's heights alone, so the 40 set on the last one survives the pass.
    row.setControlHeight(false);
    row.setSpacing(10);
    row.setAlignment(Alignment::MiddleRight);
    SceneObject& first = Child(panel, 0, 100, 0, Axis::Horizontal);
    SceneObject& ignored = Child(panel, 0, 100, 0, Axis::Horizontal);
    ignored.GetComponent<LayoutElement>()->setIgnoreLayout(true);
    RectOf(ignored).setAnchoredPosition({ 7, 7 });
    SceneObject& hidden = Child(panel, 0, 100, 0, Axis::Horizontal);
    hidden.setActive(false);
    SceneObject& last = Child(panel, 0, 150, 0, Axis::Horizontal);
    RectOf(last).setSizeDelta({ 0, 40 });
    app.StepFrame();
    // The block is 100 + 10 + 150 = 260 wide and sits at the right edge, so it starts at 500 - 260
    // = 240. Neither the ignored nor the inactive child takes width or a gap.
    EXPECT_NEAR(LeftAndWidth(first).first, 240, 1e-3f);
    EXPECT_NEAR(LeftAndWidth(last).first, 350, 1e-3f);
    EXPECT_NEAR(LeftAndWidth(last).second, 150, 1e-3f);
    EXPECT_NEAR(RectOf(last).size().y, 40, 1e-3f) << "an uncontrolled axis keeps the child's size";
    // Centred vertically: (100 - 40) / 2 = 30.
    EXPECT_NEAR(TopAndHeight(last).first, 30, 1e-3f) << "and only places it";
    EXPECT_EQ(RectOf(ignored).anchoredPosition(), Vec2(7, 7));

    hidden.setActive(true); // activation marks the group: the next pass makes room
    app.StepFrame();
    // The extra child and its gap widen the block to 370, which now starts at 130.
    EXPECT_NEAR(LeftAndWidth(first).first, 130, 1e-3f);
}

TEST_F(LayoutScene, TextDrivesAFittedColumnAndForceRebuildActsAtOnce)
{
    // The height of 10 is only a starting value; the fitter replaces it with the column's
    // preferred height.
    SceneObject& panel = Panel({ 200, 10 });
    auto& column = panel.AddComponent<ColumnLayout>();
    column.setPadding({ 5, 5, 5, 5 });
    panel.AddComponent<SizeFitter>().setVerticalFit(FitMode::Preferred);
    Text& text = Factory::CreateText(panel.transform(), "label", "", 20);
    app.StepFrame();
    EXPECT_NEAR(RectOf(panel).size().y, 10 + 24, 1e-3f) << "an empty label is one line tall";

    // 190 px of room: 19 code points a line at size 20.
    text.setText("one two three four five six seven");
    app.StepFrame();
    // "one two three four" takes 18 of the 19 places and "five" no longer fits, hence two lines.
    EXPECT_NEAR(RectOf(panel).size().y, 10 + 2 * 24, 1e-3f);
    // The preferred width ignores wrapping: 33 code points in a single line.
    EXPECT_NEAR(Layout::Preferred(text.rectTransform(), Axis::Horizontal), 33 * 10, 1e-3f);

    text.setText("one\ntwo\nthree");
    // No frame is stepped here; the new height must be readable straight after the call.
    Layout::ForceRebuild(RectOf(panel));
    EXPECT_NEAR(RectOf(panel).size().y, 10 + 3 * 24, 1e-3f);

    auto& element = text.sceneObject().AddComponent<LayoutElement>();
    element.setPreferredHeight(100); // priority 1 beats the text's own value
    app.StepFrame();
    EXPECT_NEAR(RectOf(panel).size().y, 110, 1e-3f);
    element.setMinHeight(-5); // a negative value is unset, not a minimum
    EXPECT_FLOAT_EQ(Layout::Values(text.rectTransform(), Axis::Vertical).min, 0.0f);
}

TEST_F(LayoutScene, GridFillsRowsFirstAndFitsColumns)
{
    SceneObject& panel = Panel({ 350, 400 });
    auto& grid = panel.AddComponent<GridLayout>();
    grid.setCellSize({ 100, 50 });
    grid.setSpacing({ 10, 5 });
    std::vector<SceneObject*> cells;
    for (int index = 0; index < 7; ++index)
        cells.push_back(&CreateUiObject("cell", &panel.transform()));
    app.StepFrame();
    // Three cells of 100 with two gaps of 10 need 320 of the 350 px, and a fourth would need 430.
    // Seven cells then take three rows.
    EXPECT_EQ(grid.ColumnCount(7), 3);
    EXPECT_EQ(grid.RowCount(7), 3);
    // Cell 4 is in the second row and second column, so it lies one cell and one gap from both
    // edges: 110 and 55. Cell 6 starts the third row at 110.
    EXPECT_NEAR(LeftAndWidth(*cells[4]).first, 110, 1e-3f);
    EXPECT_NEAR(TopAndHeight(*cells[4]).first, 55, 1e-3f);
    EXPECT_NEAR(TopAndHeight(*cells[6]).first, 110, 1e-3f);
    EXPECT_NEAR(Layout::Preferred(RectOf(panel), Axis::Vertical), 160, 1e-3f);

    grid.setConstraint(GridConstraint::Columns, 2);
    grid.setAlignment(Alignment::UpperCenter);
    app.StepFrame();
    // Two columns are 210 wide, so centring leaves 70 on the left. Cell 6 is now in the fourth
    // row, at 3 * 55 = 165.
    EXPECT_NEAR(LeftAndWidth(*cells[1]).first, 70 + 110, 1e-3f);
    EXPECT_NEAR(TopAndHeight(*cells[6]).first, 165, 1e-3f);
}

TEST_F(LayoutScene, AspectFitterKeepsTheRatio)
{
    SceneObject& panel = Panel({ 400, 300 });
    SceneObject& picture = CreateUiObject("picture", &panel.transform());
    RectOf(picture).setSizeDelta({ 160, 10 });
    auto& fitter = picture.AddComponent<AspectFitter>();
    fitter.setRatio(2.0f);
    fitter.setMode(AspectMode::WidthDrivesHeight);
    // Width over ratio, 160 / 2. The test steps no frame, so the fitter has to act as soon as a
    // mode or size is set.
    EXPECT_NEAR(RectOf(picture).size().y, 80, 1e-3f);
    RectOf(picture).setSizeDelta({ 300, 80 });
    EXPECT_NEAR(RectOf(picture).size().y, 150, 1e-3f) << "follows its own size change";
    fitter.setMode(AspectMode::FitInParent);
    // In a parent of 400 by 300 the width is the limit: filling the height would need 600 px.
    // Covering takes just that larger size.
    EXPECT_EQ(RectOf(picture).size(), Vec2(400, 200));
    fitter.setMode(AspectMode::CoverParent);
    EXPECT_EQ(RectOf(picture).size(), Vec2(600, 300));
    RectOf(panel).setSizeDelta({ 200, 300 });
    // The size stays the same because the height still decides: matching the new width of 200
    // would give a height of only 100.
    EXPECT_EQ(RectOf(picture).size(), Vec2(600, 300)) << "covers the new parent size";
    fitter.setRatio(0.0f);
    // A zero ratio is raised to a small positive floor, as the height is found by dividing by it.
    EXPECT_FLOAT_EQ(fitter.ratio(), 0.001f);
}

TEST_F(LayoutScene, ImagePrefersItsTextureSize)
{
    Image& image = Factory::CreateImage(canvas->transform(), "picture", { 10, 10 });
    image.sceneObject().AddComponent<SizeFitter>().setHorizontalFit(FitMode::Preferred);
    image.sceneObject().GetComponent<SizeFitter>()->setVerticalFit(FitMode::Preferred);
    image.setTexture(Texture::Create(64, 32));
    app.StepFrame();
    EXPECT_EQ(RectOf(image.sceneObject()).size(), Vec2(64, 32));
    image.setTexture(nullptr);
    app.StepFrame();
    // With no texture the image prefers nothing, so the fitter shrinks it to zero instead of
    // keeping the last size.
    EXPECT_EQ(RectOf(image.sceneObject()).size(), Vec2(0, 0));
}

TEST_F(LayoutScene, InputFieldPrefersItsTextPlusPadding)
{
    InputField& field = Factory::CreateInputField(canvas->transform(), "field", { 300, 60 });
    field.textComponent()->setFontSize(20);
    field.setText("abcd");
    // Four characters of 10 px plus 20 of padding; the 300 by 60 given at creation does not count
    // as preferred.
    EXPECT_NEAR(Layout::Preferred(RectOf(field.sceneObject()), Axis::Horizontal), 40 + 20, 1e-3f);
    EXPECT_NEAR(Layout::Preferred(RectOf(field.sceneObject()), Axis::Vertical), 24 + 20, 1e-3f);
}

} // namespace
} // namespace engine
