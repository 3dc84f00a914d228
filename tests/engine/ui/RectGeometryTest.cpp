/*
 * Checks how anchors, pivot, anchored position and size delta turn into a rect inside a parent,
 * and how the setters work back from a wanted result. Tables of cases run against one 400 x 300
 * parent. Each geometry lists its two anchors, the pivot, the anchored position and the size
 * delta, in that order. The setter tests also check that the values which should hold still do so.
 */
#include "engine/ui/RectGeometry.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectVec(Vec2 actual, Vec2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// The parent: 400 × 300 around a centred pivot, so its local rect starts at (−200, −150).
const Rect ParentRect { -200.0f, -150.0f, 400.0f, 300.0f };

TEST(RectGeometry, SizeRectAndPivotPositionFollowTheAnchors)
{
    struct Case {
        const char* name;
        RectGeometry geometry;
        Vec2 size;
        Rect rect;
        Vec2 pivotPosition;
    };
    // Size is the anchor span times the parent size plus the size delta: full stretch gives 400 -
    // 20 = 380 and 300 - 10 = 290. The local rect starts at minus pivot times size, here (0,
    // -290). The pivot position adds the parent's minimum corner, the pivot's point between the
    // anchors and the anchored position: -200 + 0 + 5 = -195 and -150 + 300 - 5 = 145.
    const Case cases[] = {
        { "centred point anchors",
            { { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 10, 20 }, { 100, 50 } }, { 100, 50 },
            { -50, -25, 100, 50 }, { 10, 20 } },
        { "full stretch with margins, pivot top-left",
            { { 0, 0 }, { 1, 1 }, { 0, 1 }, { 5, -5 }, { -20, -10 } }, { 380, 290 }, { 0, -290, 380, 290 },
            { -195, 145 } },
        { "top-left corner anchor", { { 0, 1 }, { 0, 1 }, { 0, 1 }, { 10, -10 }, { 50, 50 } }, { 50, 50 },
            { 0, -50, 50, 50 }, { -190, 140 } },
        { "top edge stretch", { { 0, 1 }, { 1, 1 }, { 0.5f, 1 }, { 0, 0 }, { -40, 60 } }, { 360, 60 },
            { -180, -60, 360, 60 }, { 0, 150 } },
        { "bottom-right pivot in a bottom band", { { 0, 0 }, { 1, 0.25f }, { 1, 0 }, { -8, 4 }, { 0, 0 } },
            { 400, 75 }, { -400, 0, 400, 75 }, { 192, -146 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ExpectVec(test.geometry.Size(ParentRect.size()), test.size);
        Rect rect = test.geometry.LocalRect(ParentRect.size());
        ExpectVec(rect.min(), test.rect.min());
        ExpectVec(rect.size(), test.rect.size());
        ExpectVec(test.geometry.PivotPosition(ParentRect), test.pivotPosition);

        RectGeometry solved = test.geometry;
        // Solving runs the same sum backwards: moving the pivot by (3, -7) must move the anchored
        // position by just as much, whatever the anchors.
        solved.SolvePivotPosition(test.pivotPosition + Vec2 { 3, -7 }, ParentRect);
        ExpectVec(solved.anchoredPosition, test.geometry.anchoredPosition + Vec2 { 3, -7 });
    }
}

TEST(RectGeometry, SettingOneOffsetMovesOnlyThatCorner)
{
    // offsetMin is the anchored position minus pivot times size delta, -5 + 10 = 5 on y. offsetMax
    // adds the size delta to that, 5 - 20 = -15 on x.
    const RectGeometry stretched { { 0, 0 }, { 1, 1 }, { 0, 1 }, { 5, -5 }, { -20, -10 } };
    ExpectVec(stretched.offsetMin(), { 5, 5 });
    ExpectVec(stretched.offsetMax(), { -15, -5 });

    struct Case {
        const char* name;
        bool setMin;
        Vec2 value;
        Vec2 sizeDelta;
        Vec2 anchoredPosition;
    };
    // The size delta becomes the new difference of the offsets, -15 - 10 = -25 on x in the first
    // case. The anchored position follows as offsetMin plus pivot times size delta, 10 - 15 = -5
    // on y.
    const Case cases[] = {
        { "offsetMin", true, { 10, 10 }, { -25, -15 }, { 10, -5 } },
        { "offsetMax", false, { -30, -20 }, { -35, -25 }, { 5, -20 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RectGeometry geometry = stretched;
        if (test.setMin)
            geometry.SetOffsetMin(test.value);
        else
            geometry.SetOffsetMax(test.value);
        ExpectVec(geometry.sizeDelta, test.sizeDelta);
        ExpectVec(geometry.anchoredPosition, test.anchoredPosition);
        ExpectVec(test.setMin ? geometry.offsetMin() : geometry.offsetMax(), test.value);
        ExpectVec(test.setMin ? geometry.offsetMax() : geometry.offsetMin(),
            test.setMin ? stretched.offsetMax() : stretched.offsetMin());
    }
}

TEST(RectGeometry, SetSizeKeepingAnchorsKeepsPivotAndPosition)
{
    struct Case {
        const char* name;
        RectGeometry geometry;
        Axis axis;
        float size;
        Vec2 sizeDelta;
    };
    // The new size delta is the wanted size less what the anchors already span: 100 - 400 = -300
    // for full stretch, 150 - 200 = -50 for the half-width band, and 42 itself for point anchors,
    // which span nothing. The other axis keeps its value.
    const Case cases[] = {
        { "stretched horizontally", { { 0, 0 }, { 1, 1 }, { 0, 1 }, { 5, -5 }, { -20, -10 } },
            Axis::Horizontal, 100, { -300, -10 } },
        { "stretched vertically", { { 0, 0 }, { 1, 1 }, { 0, 1 }, { 5, -5 }, { -20, -10 } }, Axis::Vertical,
            100, { -20, -200 } },
        { "point anchors", { { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 1, 2 }, { 10, 10 } },
            Axis::Vertical, 42, { 10, 42 } },
        { "half-width band", { { 0.25f, 0 }, { 0.75f, 0 }, { 0.5f, 0.5f }, { 0, 0 }, { 0, 20 } },
            Axis::Horizontal, 150, { -50, 20 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RectGeometry geometry = test.geometry;
        geometry.SetSizeKeepingAnchors(test.axis, test.size, ParentRect.size());
        ExpectVec(geometry.sizeDelta, test.sizeDelta);
        EXPECT_NEAR(geometry.Size(ParentRect.size())[static_cast<int>(test.axis)], test.size, 1e-4f);
        ExpectVec(geometry.anchoredPosition, test.geometry.anchoredPosition);
        ExpectVec(geometry.pivot, test.geometry.pivot);
    }
}

} // namespace
} // namespace engine
