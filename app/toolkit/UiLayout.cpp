/*
 * Applies one orientation's settings to a rect: anchors, pivot and offset first, then size, then
 * scale. UpdateLayout copies the portrait or landscape fields into one Block and works from that,
 * so both orientations share the same steps. A group whose switch is off leaves its part of the
 * rect as it is.
 */
#include "toolkit/UiLayout.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace podium {

namespace {

// The fields of one orientation, read together.
struct Block {
    // Filled by position in UpdateLayout, so the order here must match both initialiser lists; two
    // swapped floats would still compile.
    bool setAnchor;
    UiLayout::Anchor anchor;
    engine::Vec2 pivot;
    engine::Vec2 offset;
    engine::Vec2 offsetPercent;
    bool setWidth;
    float widthPercent;
    float widthMin;
    float widthMax;
    bool setHeight;
    float heightPercent;
    float heightMin;
    float heightMax;
    bool setScale;
    float scale;
};

// The minimum first, then the maximum; a maximum of 0 means none.
float Clamp(float value, float minimum, float maximum)
{
    value = std::max(value, minimum);
    if (maximum != 0.0f)
        value = std::min(value, maximum);
    return value;
}

} // namespace

UiLayout::UiLayout()
{
    // Walks the grid row by row from the top: preset 5, MiddleRight, gives x = 0.5 * 2 = 1 and y =
    // 1 - 0.5 * 1 = 0.5.
    for (int32_t preset = 0; preset < 9; ++preset) {
        const engine::Vec2 point { 0.5f * static_cast<float>(preset % 3),
            1.0f - 0.5f * static_cast<float>(preset / 3) };
        _anchors[static_cast<size_t>(preset)] = { point, point };
    }
}

void UiLayout::UpdateLayout()
{
    const Block block = isPortraitOrientation()
        ? Block { setPortraitAnchor, anchorPortrait, pivotPortrait, offsetPortrait, offsetPercentPortrait,
              setPortraitWidth, widthPortraitPercent, widthPortraitMin, widthPortraitMax, setPortraitHeight,
              heightPortraitPercent, heightPortraitMin, heightPortraitMax, setPortraitScale, scalePortrait }
        : Block { setLandscapeAnchor, anchorLandscape, pivotLandscape, offsetLandscape,
              offsetPercentLandscape, setLandscapeWidth, widthLandscapePercent, widthLandscapeMin,
              widthLandscapeMax, setLandscapeHeight, heightLandscapePercent, heightLandscapeMin,
              heightLandscapeMax, setLandscapeScale, scaleLandscape };

    engine::RectTransform& own = rect();
    const engine::RectTransform* parent = rectParent();
    const engine::Vec2 parentSize = parent ? parent->size() : engine::Vec2 {};

    if (block.setAnchor) {
        const auto index = static_cast<size_t>(block.anchor);
        // A value outside the nine presets falls back to TopLeft.
        const auto& points = index < _anchors.size() ? _anchors[index] : _anchors[0];
        own.setAnchors(points[0], points[1]);
        own.setPivot(block.pivot);
        // Pixels and percent add up: 10 plus 5 percent of a 400 wide parent is 30. Without a
        // parent rect the percent part is 0.
        own.setAnchoredPosition(block.offset
            + engine::Vec2(block.offsetPercent.x * parentSize.x / 100.0f,
                block.offsetPercent.y * parentSize.y / 100.0f));
    }
    if (block.setWidth || block.setHeight) {
        const engine::Vec2 current = own.size();
        // Both axes are written in one call, so an axis switched off gets its current size passed
        // back.
        const float width = block.setWidth
            ? Clamp(block.widthPercent * parentSize.x / 100.0f, block.widthMin, block.widthMax)
            : current.x;
        const float height = block.setHeight
            ? Clamp(block.heightPercent * parentSize.y / 100.0f, block.heightMin, block.heightMax)
            : current.y;
        own.setSizeDelta({ width, height });
    }
    if (block.setScale)
        own.setLocalScale({ block.scale, block.scale, block.scale });
}

} // namespace podium
