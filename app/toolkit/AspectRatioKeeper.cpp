/*
 * Resizes the element from its stored mode and ratio. Setters, activation and rect size changes
 * all end in Apply, which does nothing while the component is inactive or sits on a canvas outside
 * world space. The parent modes also depend on a cached parent flag, refreshed on activation and
 * on a parent change.
 */
#include "toolkit/AspectRatioKeeper.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <stdexcept>

namespace podium {

engine::RectTransform& AspectRatioKeeper::rectTransform() const
{
    auto* own = dynamic_cast<engine::RectTransform*>(&transform());
    if (!own)
        throw std::logic_error("AspectRatioKeeper sits on an object without a rect");
    return *own;
}

void AspectRatioKeeper::setAspectMode(AspectMode mode)
{
    m_AspectMode = mode;
    Apply();
}

void AspectRatioKeeper::setAspectRatio(float ratio)
{
    m_AspectRatio = std::max(ratio, MinimumRatio);
    Apply();
}

bool AspectRatioKeeper::IsComponentValidOnObject() const
{
    const auto* canvas = GetComponent<engine::Canvas>();
    return !canvas || canvas->space() == engine::CanvasSpace::World;
}

bool AspectRatioKeeper::IsAspectModeValid() const
{
    return m_DoesParentExist || !IsParentMode();
}

void AspectRatioKeeper::OnActivate()
{
    // This call still sees the parent flag from before the activation. The flag is refreshed
    // below, and the delayed pass in OnUpdate then applies the parent modes with it.
    Apply();
    m_DelayedSetDirty = true;
    m_DoesParentExist = transform().parent() != nullptr;
}

void AspectRatioKeeper::OnStart()
{
    // Asks the transform directly instead of the cached flag, and switches the component off where
    // the mode cannot work.
    if (!IsComponentValidOnObject() || (IsParentMode() && transform().parent() == nullptr))
        setEnabled(false);
}

void AspectRatioKeeper::OnUpdate()
{
    if (!m_DelayedSetDirty)
        return;
    m_DelayedSetDirty = false;
    Apply();
}

void AspectRatioKeeper::OnParentChanged()
{
    m_DoesParentExist = transform().parent() != nullptr;
}

void AspectRatioKeeper::OnDeactivate()
{
    // Uses a plain cast, since rectTransform() would throw on an object without a rect.
    if (auto* own = dynamic_cast<engine::RectTransform*>(&transform()))
        engine::Layout::MarkForRebuild(*own);
}

void AspectRatioKeeper::Apply()
{
    if (!IsActiveAndEnabled() || !IsComponentValidOnObject())
        return;
    engine::RectTransform& own = rectTransform();
    const float ratio = std::max(m_AspectRatio, MinimumRatio);
    switch (m_AspectMode) {
    case AspectMode::WidthControlsHeight:
        // At ratio 2, a width of 300 gives a height of 150; the mode below turns a height of 150
        // into a width of 300.
        own.SetSizeKeepingAnchors(engine::Axis::Vertical, own.size().x / ratio);
        return;
    case AspectMode::HeightControlsWidth:
        own.SetSizeKeepingAnchors(engine::Axis::Horizontal, own.size().y * ratio);
        return;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        if (!m_DoesParentExist)
            return;
        // With the anchors stretched over the parent, a size delta of zero means exactly the
        // parent's size, so the deltas below are differences from it.
        own.setAnchors({ 0.0f, 0.0f }, { 1.0f, 1.0f });
        own.setAnchoredPosition({ 0.0f, 0.0f });
        const engine::RectTransform* parent = own.parentRectTransform();
        const engine::Vec2 parentSize = parent ? parent->size() : engine::Vec2 {};
        const engine::Vec2 span = own.anchorMax() - own.anchorMin();
        // True when the parent is wider than the ratio asks for. With a 200 x 100 parent and ratio
        // 1, fitting sets the width delta to 100 - 200 = -100, giving 100 x 100; enveloping sets
        // the height delta to 200 - 100 = 100, giving 200 x 200.
        const bool widthBound = parentSize.y * ratio < parentSize.x;
        if (widthBound == (m_AspectMode == AspectMode::FitInParent))
            own.setSizeDelta({ parentSize.y * ratio - parentSize.x * span.x, 0.0f });
        else
            own.setSizeDelta({ 0.0f, parentSize.x / ratio - parentSize.y * span.y });
        return;
    }
    case AspectMode::None:
        return;
    }
}

} // namespace podium
