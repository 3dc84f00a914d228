#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/Layout.h"

#include <cstdint>
#include <vector>

namespace engine {

class RectTransform;

struct Padding {
    float left { 0.0f };
    float right { 0.0f };
    float top { 0.0f };
    float bottom { 0.0f };
    friend bool operator==(const Padding&, const Padding&) = default;
};

// The shared part of groups: padding, alignment, the children it drives (active ones that do not
// ignore layout) and the marks its setters make.
class LayoutGroup
    : public Component
    , public LayoutSource
    , public LayoutController
    , public LayoutGroupMarker {
public:
    const Padding& padding() const { return _padding; }
    void setPadding(const Padding& padding) { _padding = padding, Changed(); }
    Alignment alignment() const { return _alignment; }
    void setAlignment(Alignment alignment) { _alignment = alignment, Changed(); }

    float minWidth() const override { return _values[0].min; }
    float preferredWidth() const override { return _values[0].preferred; }
    float flexibleWidth() const override { return _values[0].flexible; }
    float minHeight() const override { return _values[1].min; }
    float preferredHeight() const override { return _values[1].preferred; }
    float flexibleHeight() const override { return _values[1].flexible; }

protected:
    void OnActivate() override { Changed(); }
    void OnDeactivate() override { Changed(); }
    void OnRectSizeChanged() override { Changed(); }

    void Changed();
    RectTransform& ownRect() const;
    std::vector<RectTransform*> LayoutChildren() const;
    // Anchors the child at the parent's top-left and sets one axis: `start` is the distance from
    // the left (or top) edge to the child's placed box, `size` its unscaled size (negative: keep).
    static void PlaceChild(RectTransform& child, Axis axis, float start, float size);

    AxisValues _values[2] {};

private:
    Padding _padding;
    Alignment _alignment { Alignment::UpperLeft };
};

// Children in a row (RowLayout) or a column (ColumnLayout); see Layout for the sharing rules.
class LinearLayout : public LayoutGroup {
public:
    float spacing() const { return _spacing; }
    void setSpacing(float spacing) { _spacing = spacing, Changed(); }
    bool controlWidth() const { return _control[0]; }
    void setControlWidth(bool control) { _control[0] = control, Changed(); }
    bool controlHeight() const { return _control[1]; }
    void setControlHeight(bool control) { _control[1] = control, Changed(); }
    bool expandWidth() const { return _expand[0]; }
    void setExpandWidth(bool expand) { _expand[0] = expand, Changed(); }
    bool expandHeight() const { return _expand[1]; }
    void setExpandHeight(bool expand) { _expand[1] = expand, Changed(); }

    void CalculateLayoutHorizontal() override { Calculate(Axis::Horizontal); }
    void CalculateLayoutVertical() override { Calculate(Axis::Vertical); }
    void ApplyHorizontal() override { Apply(Axis::Horizontal); }
    void ApplyVertical() override { Apply(Axis::Vertical); }

protected:
    explicit LinearLayout(Axis mainAxis)
        : _mainAxis(mainAxis)
    {
    }

private:
    AxisValues ChildValues(RectTransform& child, Axis axis) const;
    void Calculate(Axis axis);
    void Apply(Axis axis);

    Axis _mainAxis;
    float _spacing { 0.0f };
    bool _control[2] { true, true };
    bool _expand[2] { true, true };
};

class RowLayout : public Cloneable<RowLayout, LinearLayout> {
public:
    RowLayout()
        : Cloneable<RowLayout, LinearLayout>(Axis::Horizontal)
    {
    }
};

class ColumnLayout : public Cloneable<ColumnLayout, LinearLayout> {
public:
    ColumnLayout()
        : Cloneable<ColumnLayout, LinearLayout>(Axis::Vertical)
    {
    }
};

enum class GridConstraint : int32_t {
    Fit, // as many columns as fit, at least one
    Columns,
    Rows,
};

// Equal cells from the upper left, rows filled first; the block placed by the alignment.
class GridLayout : public Cloneable<GridLayout, LayoutGroup> {
public:
    Vec2 cellSize() const { return _cellSize; }
    void setCellSize(Vec2 size) { _cellSize = size, Changed(); }
    Vec2 spacing() const { return _spacing; }
    void setSpacing(Vec2 spacing) { _spacing = spacing, Changed(); }
    GridConstraint constraint() const { return _constraint; }
    int32_t constraintCount() const { return _constraintCount; }
    void setConstraint(GridConstraint constraint, int32_t count = 1);

    // Columns and rows for `count` cells at the current width.
    int32_t ColumnCount(int32_t count) const;
    int32_t RowCount(int32_t count) const;

    void CalculateLayoutHorizontal() override;
    void CalculateLayoutVertical() override;
    void ApplyHorizontal() override { Apply(Axis::Horizontal); }
    void ApplyVertical() override { Apply(Axis::Vertical); }

private:
    void Apply(Axis axis);

    Vec2 _cellSize { 100.0f, 100.0f };
    Vec2 _spacing { 0.0f, 0.0f };
    GridConstraint _constraint { GridConstraint::Fit };
    int32_t _constraintCount { 1 };
};

} // namespace engine
