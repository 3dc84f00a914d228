#pragma once

#include "engine/math/Vector.h"

#include <algorithm>

namespace engine {

// An axis-aligned 2D rectangle: the corner (x, y) with the smallest coordinates, and a size. On screen
// y grows upwards, so (x, y) is the bottom-left corner. Setting xMin/xMax/yMin/yMax moves one edge and
// keeps the opposite one.
struct Rect {
    float x { 0.0f };
    float y { 0.0f };
    float width { 0.0f };
    float height { 0.0f };

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : x(x)
        , y(y)
        , width(width)
        , height(height)
    {
    }
    constexpr Rect(Vec2 position, Vec2 size)
        : x(position.x)
        , y(position.y)
        , width(size.x)
        , height(size.y)
    {
    }

    static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax)
    {
        return { xMin, yMin, xMax - xMin, yMax - yMin };
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 min() const { return { x, y }; }
    constexpr Vec2 max() const { return { x + width, y + height }; }
    constexpr Vec2 position() const { return { x, y }; }
    constexpr Vec2 size() const { return { width, height }; }
    constexpr Vec2 center() const { return { x + width * 0.5f, y + height * 0.5f }; }

    constexpr void setXMin(float value) { width += x - value, x = value; }
    constexpr void setYMin(float value) { height += y - value, y = value; }
    constexpr void setXMax(float value) { width = value - x; }
    constexpr void setYMax(float value) { height = value - y; }
    constexpr void setCenter(Vec2 value) { x = value.x - width * 0.5f, y = value.y - height * 0.5f; }
    constexpr void setPosition(Vec2 value) { x = value.x, y = value.y; }
    constexpr void setSize(Vec2 value) { width = value.x, height = value.y; }

    // Min edges inside, max edges outside, so rects that tile an area claim each point once.
    constexpr bool Contains(Vec2 point) const
    {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    // True when the interiors share area; touching edges do not overlap.
    constexpr bool Overlaps(const Rect& other) const
    {
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin()
            && other.yMin() < yMax();
    }
    // The shared part; empty (zero size at the clamped corner) when they do not overlap.
    constexpr Rect Intersection(const Rect& other) const
    {
        float left = std::max(xMin(), other.xMin());
        float bottom = std::max(yMin(), other.yMin());
        float right = std::max(left, std::min(xMax(), other.xMax()));
        float top = std::max(bottom, std::min(yMax(), other.yMax()));
        return MinMaxRect(left, bottom, right, top);
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace engine
