/*
 * Lays a rect out from one of two profiles, chosen by the shape of the root canvas. SetDirty is
 * the guarded entry to ApplyLayout, whose steps run in an order they depend on: sizes and offsets
 * need the final parent and anchors. OnUpdate compares the orientation with the one it last stored
 * and starts a new layout when it has changed.
 */
#include "toolkit/UiLayoutRect.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <stdexcept>

namespace podium {

namespace {

bool HasFlag(UiLayoutRect::StretchMode mode, UiLayoutRect::StretchMode flag)
{
    return (static_cast<int32_t>(mode) & static_cast<int32_t>(flag)) != 0;
}

// The minimum first, then the maximum; a maximum of 0 means none.
float Clamp(float value, float minimum, float maximum)
{
    value = std::max(value, minimum);
    if (maximum != 0.0f)
        value = std::min(value, maximum);
    return value;
}

float SizeOf(UiLayoutRect::SizeMode mode, float value, float parentSize, float current, bool stretched)
{
    // The anchors already span the parent on this axis, so a size delta of 0 makes the rect fill
    // it.
    if (stretched)
        return 0.0f;
    switch (mode) {
    case UiLayoutRect::SizeMode::Percent:
        return parentSize * value * 0.01f;
    case UiLayoutRect::SizeMode::Absolute:
        return value;
    case UiLayoutRect::SizeMode::None:
        break;
    }
    return current;
}

} // namespace

engine::RectTransform& UiLayoutRect::_rect() const
{
    auto* own = dynamic_cast<engine::RectTransform*>(&transform());
    if (!own)
        throw std::logic_error("UiLayoutRect sits on an object without a rect");
    return *own;
}

engine::Vec2 UiLayoutRect::_rootSize() const
{
    // Looked up on first use and kept. The topmost transform stands in when no canvas lies above
    // or the root canvas has no rect.
    if (!_rectRoot) {
        engine::RectTransform* root = nullptr;
        if (auto* canvas = sceneObject().FindInParents<engine::Canvas>(engine::Inactive::Include))
            root = dynamic_cast<engine::RectTransform*>(&canvas->rootCanvas().transform());
        if (!root)
            root = dynamic_cast<engine::RectTransform*>(&transform().root());
        _rectRoot = engine::Ref<engine::RectTransform>(root);
    }
    const engine::RectTransform* root = _rectRoot.get();
    return root ? root->size() : engine::Vec2 {};
}

bool UiLayoutRect::_isPortrait() const
{
    const engine::Vec2 size = _rootSize();
    // With no root rect the size is (0, 0), which counts as portrait.
    return size.y >= size.x;
}

engine::Vec2 UiLayoutRect::ParentSize() const
{
    const engine::RectTransform* parent = _rect().parentRectTransform();
    return parent ? parent->size() : engine::Vec2 {};
}

void UiLayoutRect::OnUpdate()
{
    const bool portraitNow = _isPortrait();
    // The stored value starts as landscape, so a portrait root causes a layout on the first
    // update.
    if (portraitNow != _isPortraitPrev)
        SetDirty();
    _isPortraitPrev = portraitNow;
}

void UiLayoutRect::SetDirty()
{
    if (!IsActiveAndEnabled() || _updating)
        return;
    // Resizing the rect can raise OnRectSizeChanged, which calls SetDirty again; the flag stops
    // that recursion.
    _updating = true;
    try {
        ApplyLayout();
    } catch (...) {
        // Without this reset one failed layout would block all later ones.
        _updating = false;
        throw;
    }
    _updating = false;
}

void UiLayoutRect::ApplyLayout()
{
    // Copied: a step may move the element, and a profile must read the same throughout.
    const LayoutProfile profile = Active();
    ApplyParent(profile);
    ApplyAnchors(profile);
    ApplyPivot(profile);
    ApplySize(profile);
    ApplyPosition(profile);
    ApplyPadding(profile);
    ApplyScale(profile);
}

void UiLayoutRect::ApplyParent(const LayoutProfile& profile)
{
    engine::Transform* parent = profile.parent.get();
    if (!parent)
        return;
    engine::RectTransform& own = _rect();
    if (own.parent() != parent)
        own.SetParent(parent, engine::KeepWorld::No);
    // Counted after the move, so this element is included: index 7 among 3 children becomes 2. The
    // floor of 0 keeps the bounds valid for std::clamp.
    const int32_t last = std::max(0, parent->childCount() - 1);
    const int32_t index = std::clamp(profile.siblingIndex, 0, last);
    if (own.siblingIndex() != index)
        own.SetSiblingIndex(index);
}

engine::Vec2 UiLayoutRect::GetAnchor(AnchorPreset preset)
{
    const auto value = static_cast<int32_t>(preset);
    if (value < 1 || value > 9)
        return { 0.5f, 0.5f };
    // Default holds 0, so the grid starts at 1: MiddleRight is 6, index 5, giving (1, 0.5).
    const int32_t index = value - 1;
    return { 0.5f * static_cast<float>(index % 3), 1.0f - 0.5f * static_cast<float>(index / 3) };
}

void UiLayoutRect::ApplyAnchors(const LayoutProfile& profile)
{
    // Default leaves the rect's anchors alone, even when stretch flags are set.
    if (profile.anchorPreset == AnchorPreset::Default)
        return;
    engine::RectTransform& own = _rect();
    if (profile.anchorPreset == AnchorPreset::Stretch || profile.stretch == StretchMode::Both) {
        own.setAnchors({ 0.0f, 0.0f }, { 1.0f, 1.0f });
        return;
    }
    engine::Vec2 min = GetAnchor(profile.anchorPreset);
    engine::Vec2 max = min;
    // Opens one axis and keeps the preset on the other: TopCenter with Horizontal gives (0, 1) to
    // (1, 1), a strip along the top edge.
    if (HasFlag(profile.stretch, StretchMode::Horizontal)) {
        min.x = 0.0f;
        max.x = 1.0f;
    }
    if (HasFlag(profile.stretch, StretchMode::Vertical)) {
        min.y = 0.0f;
        max.y = 1.0f;
    }
    own.setAnchors(min, max);
}

void UiLayoutRect::ApplyPivot(const LayoutProfile& profile)
{
    if (profile.setPivot)
        _rect().setPivot(profile.pivot);
}

void UiLayoutRect::ApplySize(const LayoutProfile& profile)
{
    if (profile.widthMode == SizeMode::None && profile.heightMode == SizeMode::None)
        return;
    engine::RectTransform& own = _rect();
    const engine::Vec2 parent = ParentSize();
    const engine::Vec2 current = own.sizeDelta();
    // Read back from the rect, so anchors kept under Default count too; this is why ApplyAnchors
    // must run first.
    const bool stretchedX = own.anchorMin().x != own.anchorMax().x;
    const bool stretchedY = own.anchorMin().y != own.anchorMax().y;
    // The limits hold in every mode: a stretched axis starts at 0, so a widthMin of 50 makes its
    // size delta 50.
    const float width = Clamp(SizeOf(profile.widthMode, profile.widthValue, parent.x, current.x, stretchedX),
        profile.widthMin, profile.widthMax);
    const float height
        = Clamp(SizeOf(profile.heightMode, profile.heightValue, parent.y, current.y, stretchedY),
            profile.heightMin, profile.heightMax);
    own.setSizeDelta({ width, height });
}

void UiLayoutRect::ApplyPosition(const LayoutProfile& profile)
{
    if (!profile.setPositionOffset)
        return;
    const engine::Vec2 parent = ParentSize();
    _rect().setAnchoredPosition(profile.offsetPixels
        + engine::Vec2(
            parent.x * profile.offsetPercent.x * 0.01f, parent.y * profile.offsetPercent.y * 0.01f));
}

void UiLayoutRect::ApplyPadding(const LayoutProfile& profile)
{
    if (!profile.setPadding)
        return;
    engine::RectTransform& own = _rect();
    own.setOffsetMin(profile.paddingMin);
    // Negated so that positive padding pulls the upper right corner inwards. Running after size
    // and position gives these edges the last word.
    own.setOffsetMax(-profile.paddingMax);
}

void UiLayoutRect::ApplyScale(const LayoutProfile& profile)
{
    // Has no switch, so a profile left at its default puts the scale back to 1 on each layout.
    _rect().setLocalScale({ profile.scale, profile.scale, profile.scale });
}

} // namespace podium
