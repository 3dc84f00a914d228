/*
 * Sizes a rect from its layout values or from an aspect ratio. SizeFitter only marks its rect for
 * rebuild when a setting changes, and does the sizing when ApplyHorizontal() or ApplyVertical() is
 * called. AspectFitter sizes at once through Apply(), which its setters, callbacks and layout
 * overrides share.
 */
#include "engine/ui/Fitters.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

void SizeFitter::Changed()
{
    if (!IsAlive() || !sceneObject().activeInHierarchy())
        return;
    if (auto* rect = dynamic_cast<RectTransform*>(&transform()))
        Layout::MarkForRebuild(*rect);
}

void SizeFitter::Fit(Axis axis)
{
    FitMode fit = _fit[static_cast<int>(axis)];
    auto* rect = dynamic_cast<RectTransform*>(&transform());
    if (fit == FitMode::None || !rect)
        return;
    float size = fit == FitMode::Min ? Layout::Min(*rect, axis) : Layout::Preferred(*rect, axis);
    rect->SetSizeKeepingAnchors(axis, std::max(size, 0.0f));
}

void AspectFitter::setRatio(float ratio)
{
    // The lower bound also keeps the divisions by the ratio in Apply() away from zero.
    _ratio = std::max(ratio, 0.001f);
    Apply();
}

void AspectFitter::Apply()
{
    // Resizing the rect can call back through OnRectSizeChanged(); `_applying` stops that nested
    // call.
    if (_applying || !IsAlive() || !IsActiveAndEnabled() || _mode == AspectMode::None)
        return;
    auto* rect = dynamic_cast<RectTransform*>(&transform());
    if (!rect)
        return;
    _applying = true;
    Vec2 size = rect->size();
    switch (_mode) {
    case AspectMode::WidthDrivesHeight:
        rect->SetSizeKeepingAnchors(Axis::Vertical, size.x / _ratio);
        break;
    case AspectMode::HeightDrivesWidth:
        rect->SetSizeKeepingAnchors(Axis::Horizontal, size.y * _ratio);
        break;
    case AspectMode::FitInParent:
    case AspectMode::CoverParent: {
        Vec2 parent = rect->parentRect().size();
        // For a 400 × 300 parent and ratio 2, full height would need a width of 600, so fitting
        // uses the width and gives 400 × 200; covering flips the choice and gives 600 × 300.
        bool heightBound = parent.y * _ratio <= parent.x;
        if (_mode == AspectMode::CoverParent)
            heightBound = !heightBound;
        Vec2 fitted
            = heightBound ? Vec2 { parent.y * _ratio, parent.y } : Vec2 { parent.x, parent.x / _ratio };
        RectGeometry geometry = rect->geometry();
        geometry.anchorMin = { 0.0f, 0.0f };
        geometry.anchorMax = { 1.0f, 1.0f };
        geometry.anchoredPosition = { 0.0f, 0.0f };
        geometry.sizeDelta = fitted - parent;
        if (geometry != rect->geometry())
            rect->setGeometry(geometry);
        break;
    }
    case AspectMode::None:
        break;
    }
    _applying = false;
}

} // namespace engine
