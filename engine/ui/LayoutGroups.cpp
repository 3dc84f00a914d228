/*
 * Measures and places the children of row, column and grid groups. The Calculate step stores the
 * group's own request in _values, which the header's getters return to whoever lays out the group.
 * The Apply step then reads the rect the group really has and writes child rects through
 * PlaceChild, one axis at a time. Both steps collect the children anew, and a child's index in
 * that list decides its place.
 */
#include "engine/ui/LayoutGroups.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

int Index(Axis axis)
{
    return static_cast<int>(axis);
}

float ScaleAlong(const RectTransform& rect, Axis axis)
{
    Vec3 scale = rect.localScale();
    return axis == Axis::Horizontal ? scale.x : scale.y;
}

float PaddingAlong(const Padding& padding, Axis axis)
{
    return axis == Axis::Horizontal ? padding.left + padding.right : padding.top + padding.bottom;
}

float LeadingPadding(const Padding& padding, Axis axis)
{
    return axis == Axis::Horizontal ? padding.left : padding.top;
}

} // namespace

void LayoutGroup::Changed()
{
    if (!IsAlive() || !sceneObject().activeInHierarchy())
        return;
    if (auto* rect = dynamic_cast<RectTransform*>(&transform()))
        Layout::MarkForRebuild(*rect);
}

// Casts without a check, so the group must sit on an object whose transform is a RectTransform.
RectTransform& LayoutGroup::ownRect() const
{
    return static_cast<RectTransform&>(transform());
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const
{
    std::vector<RectTransform*> children;
    SceneObject& object = sceneObject();
    for (int32_t index = 0; index < object.childCount(); ++index) {
        SceneObject& child = object.GetChild(index);
        if (!child.activeSelf() || Layout::IgnoresLayout(child))
            continue;
        if (auto* rect = dynamic_cast<RectTransform*>(&child.transform()))
            children.push_back(rect);
    }
    return children;
}

void LayoutGroup::PlaceChild(RectTransform& child, Axis axis, float start, float size)
{
    RectGeometry geometry = child.geometry();
    geometry.anchorMin = { 0.0f, 1.0f };
    geometry.anchorMax = { 0.0f, 1.0f };
    int index = Index(axis);
    if (size >= 0.0f)
        geometry.sizeDelta[index] = size;
    float placed = geometry.sizeDelta[index] * ScaleAlong(child, axis);
    // The anchored position locates the pivot, so the pivot's distance from the box's leading edge
    // is added to start. Y points up from the top anchor, hence the minus: start 10, height 40 and
    // pivot 0.5 give -(10 + 20) = -30.
    if (axis == Axis::Horizontal)
        geometry.anchoredPosition.x = start + geometry.pivot.x * placed;
    else
        geometry.anchoredPosition.y = -(start + (1.0f - geometry.pivot.y) * placed);
    // Writes only on a real difference, so repeating a pass with the same input leaves the child
    // alone.
    if (geometry != child.geometry())
        child.setGeometry(geometry);
}

AxisValues LinearLayout::ChildValues(RectTransform& child, Axis axis) const
{
    int index = Index(axis);
    // An uncontrolled child is fixed at its current size: equal min and preferred with no flexible
    // share, whatever _expand says.
    if (!_control[index]) {
        float size = child.size()[index];
        return { size, size, 0.0f };
    }
    AxisValues values = Layout::Values(child, axis);
    if (_expand[index])
        values.flexible = std::max(values.flexible, 1.0f);
    return values;
}

void LinearLayout::Calculate(Axis axis)
{
    std::vector<AxisValues> children;
    for (RectTransform* child : LayoutChildren())
        children.push_back(ChildValues(*child, axis));
    float padding = PaddingAlong(this->padding(), axis);
    // In a row, widths add up while the tallest child sets the height. Preferred widths 50 and 70
    // with spacing 10 and padding 5 + 5 give 140.
    _values[Index(axis)]
        = axis == _mainAxis ? SumAlongAxis(children, padding, _spacing) : MaxAcrossAxis(children, padding);
}

void LinearLayout::Apply(Axis axis)
{
    std::vector<RectTransform*> children = LayoutChildren();
    // Besides saving work, this keeps the unsigned children.size() - 1 below from wrapping around.
    if (children.empty())
        return;
    int index = Index(axis);
    float fraction = AlignmentFraction(alignment())[index];
    float leading = LeadingPadding(padding(), axis);
    float available = ownRect().size()[index] - PaddingAlong(padding(), axis);
    std::vector<AxisValues> values;
    for (RectTransform* child : children)
        values.push_back(ChildValues(*child, axis));

    if (axis != _mainAxis) {
        for (size_t position = 0; position < children.size(); ++position) {
            RectTransform& child = *children[position];
            float size = _control[index] ? CrossAxisSize(available, values[position]) : child.size()[index];
            float placed = size * ScaleAlong(child, axis);
            // The alignment fraction splits the free space: 100 available, 40 placed and a
            // fraction of 0.5 leave 30 in front. For an oversized child the free space is
            // negative, so a fraction above 0 moves it back over the leading padding.
            PlaceChild(
                child, axis, leading + (available - placed) * fraction, _control[index] ? size : -1.0f);
        }
        return;
    }

    float inner = available - _spacing * static_cast<float>(children.size() - 1);
    std::vector<float> sizes;
    if (_control[index]) {
        sizes = DistributeMainAxis(inner, values);
    } else {
        for (RectTransform* child : children)
            sizes.push_back(child->size()[index]);
    }
    float used = 0.0f;
    for (size_t position = 0; position < children.size(); ++position)
        used += sizes[position] * ScaleAlong(*children[position], axis);
    // Clamped, unlike the cross axis, so children that do not fit start at the leading padding and
    // overflow at the far end.
    float offset = std::max(0.0f, inner - used) * fraction;
    float cursor = leading + offset;
    for (size_t position = 0; position < children.size(); ++position) {
        RectTransform& child = *children[position];
        PlaceChild(child, axis, cursor, _control[index] ? sizes[position] : -1.0f);
        cursor += sizes[position] * ScaleAlong(child, axis) + _spacing;
    }
}

void GridLayout::setConstraint(GridConstraint constraint, int32_t count)
{
    _constraint = constraint;
    // At least 1, because the column and row counts divide by it.
    _constraintCount = std::max(count, 1);
    Changed();
}

int32_t GridLayout::ColumnCount(int32_t count) const
{
    if (_constraint == GridConstraint::Columns)
        return _constraintCount;
    if (_constraint == GridConstraint::Rows)
        return std::max(1, static_cast<int32_t>(std::ceil(static_cast<float>(count) / _constraintCount)));
    float width = ownRect().size().x - padding().left - padding().right;
    // n columns take n cells and n - 1 gaps, so adding one gap to the width makes this a plain
    // division: 320 wide with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small addend
    // keeps rounding from losing a column that fits exactly.
    auto fit = static_cast<int32_t>(std::floor((width + _spacing.x + 1e-3f) / (_cellSize.x + _spacing.x)));
    return std::max(1, fit);
}

int32_t GridLayout::RowCount(int32_t count) const
{
    if (_constraint == GridConstraint::Rows)
        return _constraintCount;
    int32_t columns = ColumnCount(count);
    return static_cast<int32_t>(std::ceil(static_cast<float>(count) / static_cast<float>(columns)));
}

void GridLayout::CalculateLayoutHorizontal()
{
    auto count = static_cast<int32_t>(LayoutChildren().size());
    // The final width is not settled while widths are being calculated, so Fit asks for a
    // near-square block: 7 children prefer ceil(sqrt(7)) = 3 columns, with 1 as the minimum.
    int32_t columns = _constraint == GridConstraint::Fit
        ? std::max(1, static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(count)))))
        : ColumnCount(count);
    float minColumns = _constraint == GridConstraint::Fit ? 1.0f : static_cast<float>(columns);
    float pad = padding().left + padding().right;
    _values[0].min = pad + minColumns * _cellSize.x + (minColumns - 1.0f) * _spacing.x;
    _values[0].preferred = pad + columns * _cellSize.x + static_cast<float>(columns - 1) * _spacing.x;
    _values[0].flexible = 0.0f;
}

void GridLayout::CalculateLayoutVertical()
{
    auto count = static_cast<int32_t>(LayoutChildren().size());
    // Under Fit the count follows the rect's current width. An empty grid has 0 rows and is lifted
    // to 1, so it still asks for one cell of height.
    int32_t rows = std::max(RowCount(count), 1);
    float height
        = padding().top + padding().bottom + rows * _cellSize.y + static_cast<float>(rows - 1) * _spacing.y;
    _values[1] = { height, height, 0.0f };
}

void GridLayout::Apply(Axis axis)
{
    std::vector<RectTransform*> children = LayoutChildren();
    auto count = static_cast<int32_t>(children.size());
    if (count == 0)
        return;
    int32_t columns = ColumnCount(count);
    int32_t rows = RowCount(count);
    int index = Index(axis);
    // A single partly filled row is aligned by the cells it has: 2 children in 5 columns make a
    // block 2 cells wide.
    int32_t cellsAlong = axis == Axis::Horizontal ? std::min(columns, count) : rows;
    float cell = _cellSize[index];
    float gap = _spacing[index];
    float block = cellsAlong * cell + static_cast<float>(cellsAlong - 1) * gap;
    float available = ownRect().size()[index] - PaddingAlong(padding(), axis);
    float start
        = LeadingPadding(padding(), axis) + (available - block) * AlignmentFraction(alignment())[index];
    for (int32_t position = 0; position < count; ++position) {
        int32_t slot = axis == Axis::Horizontal ? position % columns : position / columns;
        PlaceChild(*children[static_cast<size_t>(position)], axis, start + slot * (cell + gap), cell);
    }
}

} // namespace engine
