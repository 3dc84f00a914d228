#include "engine/math/Rect.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(RectEdges, FollowFromCornerAndSize)
{
    Rect rect(10, 20, 30, 40);
    EXPECT_EQ(rect.xMin(), 10);
    EXPECT_EQ(rect.yMin(), 20);
    EXPECT_EQ(rect.xMax(), 40);
    EXPECT_EQ(rect.yMax(), 60);
    EXPECT_EQ(rect.center(), (Vec2 { 25, 40 }));
    EXPECT_EQ(rect.size(), (Vec2 { 30, 40 }));
    EXPECT_EQ(Rect::MinMaxRect(10, 20, 40, 60), rect);
}

TEST(RectEdges, MovingOneEdgeKeepsTheOpposite)
{
    Rect rect(10, 20, 30, 40);
    rect.setXMin(0);
    EXPECT_EQ(rect.xMax(), 40);
    EXPECT_EQ(rect.width, 40);
    rect.setYMax(100);
    EXPECT_EQ(rect.yMin(), 20);
    EXPECT_EQ(rect.height, 80);
    rect.setCenter({ 0, 0 });
    EXPECT_EQ(rect, Rect(-20, -40, 40, 80));
}

TEST(RectContains, ClaimsTheMinEdgesButNotTheMaxEdges)
{
    const Rect left(0, 0, 10, 10);
    const Rect right(10, 0, 10, 10);
    struct Case {
        const char* name;
        Vec2 point;
        bool inLeft;
        bool inRight;
    };
    const Case cases[] = {
        { "inside left", { 5, 5 }, true, false },
        { "shared edge belongs to one", { 10, 5 }, false, true },
        { "bottom-left corner", { 0, 0 }, true, false },
        { "top edge is outside", { 5, 10 }, false, false },
        { "beyond", { 25, 5 }, false, false },
        { "below", { 5, -0.01f }, false, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(left.Contains(test.point), test.inLeft);
        EXPECT_EQ(right.Contains(test.point), test.inRight);
    }
}

TEST(RectOverlaps, NeedsSharedAreaNotJustATouchingEdge)
{
    const Rect rect(0, 0, 10, 10);
    EXPECT_TRUE(rect.Overlaps(Rect(5, 5, 10, 10)));
    EXPECT_TRUE(rect.Overlaps(Rect(2, 2, 1, 1))); // inside
    EXPECT_TRUE(Rect(2, 2, 1, 1).Overlaps(rect));
    EXPECT_FALSE(rect.Overlaps(Rect(10, 0, 5, 5))); // touching
    EXPECT_FALSE(rect.Overlaps(Rect(0, 11, 5, 5)));
    EXPECT_EQ(rect.Intersection(Rect(5, -5, 10, 10)), Rect(5, 0, 5, 5));
    Rect apart = rect.Intersection(Rect(20, 20, 5, 5));
    EXPECT_EQ(apart.width, 0);
    EXPECT_EQ(apart.height, 0);
}
