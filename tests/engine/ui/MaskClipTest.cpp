// Cutting a drawn polygon to a mask's rect, as the renderer does on world-space canvases, and the draw
// list naming the innermost mask of every graphic under one.

#include "engine/testing/HeadlessApp.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Shoelace sum: each edge adds the cross product of its two corners, twice the signed area of the
// triangle it makes with the origin. The triangle (1, 1), (4, 1), (1, 4) gives -3 + 15 - 3 = 9, so
// 4.5. The absolute value at the end makes the winding irrelevant, and an empty polygon gives 0
// because the loop never runs.
float Area(const std::vector<ClipVertex>& polygon)
{
    float twice = 0.0f;
    for (size_t index = 0; index < polygon.size(); ++index) {
        const Vec2 a = polygon[index].position;
        // The modulo joins the last corner back to the first; without it the sum would miss the
        // closing edge.
        const Vec2 b = polygon[(index + 1) % polygon.size()].position;
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5f;
}

TEST(ClipPolygonToRect, KeepsThePartInsideWithItsTextureCoordinates)
{
    // A triangle with uv equal to its position / 10.
    auto vertex = [](float x, float y) {
        return ClipVertex { Vec2 { x, y }, Vec2 { x / 10.0f, y / 10.0f } };
    };
    struct Case {
        const char* name;
        std::vector<ClipVertex> polygon;
        Rect rect;
        float area;
    };
    // The right-edge case halves a 20 x 10 rect at x = 10, leaving 10 x 10 = 100. The two-edge
    // case is a 10 x 10 square around the origin, of which the quarter from (0, 0) to (5, 5)
    // remains, 25. The last triangle meets the rect only in its corner (10, 0), so no area is
    // left.
    const Case cases[] = {
        { "wholly inside", { vertex(1, 1), vertex(4, 1), vertex(1, 4) }, Rect(0, 0, 10, 10), 4.5f },
        { "wholly outside", { vertex(11, 1), vertex(14, 1), vertex(11, 4) }, Rect(0, 0, 10, 10), 0.0f },
        { "cut by the right edge", { vertex(0, 0), vertex(20, 0), vertex(20, 10), vertex(0, 10) },
            Rect(0, 0, 10, 10), 100.0f },
        { "cut by two edges", { vertex(-5, -5), vertex(5, -5), vertex(5, 5), vertex(-5, 5) },
            Rect(0, 0, 10, 10), 25.0f },
        { "touching an edge only", { vertex(10, 0), vertex(12, 0), vertex(12, 2) }, Rect(0, 0, 10, 10),
            0.0f },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto kept = ClipPolygonToRect(test.polygon, test.rect);
        // Where no area is left, an empty result and one of one or two corners are both accepted
        // and count as 0.
        EXPECT_NEAR(kept.size() < 3 ? 0.0f : Area(kept), test.area, 1e-4f);
        for (const ClipVertex& corner : kept) {
            EXPECT_GE(corner.position.x, test.rect.xMin() - 1e-4f);
            EXPECT_LE(corner.position.x, test.rect.xMax() + 1e-4f);
            EXPECT_GE(corner.position.y, test.rect.yMin() - 1e-4f);
            EXPECT_LE(corner.position.y, test.rect.yMax() + 1e-4f);
            // New corners carry the texture coordinate of where they lie.
            EXPECT_NEAR(corner.uv.x, corner.position.x / 10.0f, 1e-5f);
            EXPECT_NEAR(corner.uv.y, corner.position.y / 10.0f, 1e-5f);
        }
    }
}

TEST(UiDrawList, GraphicsUnderAMaskNameTheInnermostMaskOnEveryCanvas)
{
    testing::HeadlessApp app;
    app.LoadScene([](Scene&) {
        for (CanvasSpace space : { CanvasSpace::Screen, CanvasSpace::World }) {
            Canvas& canvas = Factory::CreateCanvas(space == CanvasSpace::World ? "World" : "Screen");
            canvas.setSpace(space);
            Image& outer = Factory::CreateImage(canvas.transform(), "Outer", { 200, 200 });
            outer.sceneObject().AddComponent<Mask>();
            Image& inner = Factory::CreateImage(outer.transform(), "Inner", { 100, 100 });
            inner.sceneObject().AddComponent<Mask>();
            Factory::CreateImage(inner.transform(), "Leaf", { 300, 300 });
            Factory::CreateImage(canvas.transform(), "Free", { 50, 50 });
        }
    });
    app.StepFrame();
    int checked = 0;
    for (const UiDrawItem& item : app.drawList()) {
        const std::string& name = item.object->name();
        const SceneObject* mask = item.mask ? &item.mask->sceneObject() : nullptr;
        if (name == "Leaf") {
            ASSERT_NE(mask, nullptr);
            EXPECT_EQ(mask->name(), "Inner");
            ++checked;
        }
        // A mask's own graphic is clipped by the next mask above it, not by itself, so Inner names
        // Outer and Outer names none.
        if (name == "Inner") {
            ASSERT_NE(mask, nullptr);
            EXPECT_EQ(mask->name(), "Outer");
        }
        if (name == "Free" || name == "Outer") {
            EXPECT_EQ(mask, nullptr);
        }
    }
    // There is one Leaf per canvas. An empty draw list would skip the checks in the loop and pass,
    // so the count proves that both were seen.
    EXPECT_EQ(checked, 2);
}

} // namespace
} // namespace engine
