#pragma once

#include "engine/math/Vector.h"
#include "toolkit/UiLayoutBase.h"

#include <array>
#include <cstdint>

namespace podium {

// Rewrites its rect's anchor preset, pivot, offset, size (in percent of the parent) and scale for the
// current orientation, from one block of fields per orientation.
class UiLayout : public engine::Cloneable<UiLayout, UiLayoutBase> {
public:
    enum class Anchor : int32_t {
        TopLeft = 0,
        TopCenter = 1,
        TopRight = 2,
        MiddleLeft = 3,
        MiddleCenter = 4,
        MiddleRight = 5,
        BottomLeft = 6,
        BottomCenter = 7,
        BottomRight = 8,
    };

    UiLayout();

    // --- Scene fields, portrait block.
    bool setPortraitAnchor { false };
    Anchor anchorPortrait { Anchor::TopLeft };
    engine::Vec2 pivotPortrait { 0.5f, 0.5f };
    engine::Vec2 offsetPortrait { 0.0f, 0.0f };
    engine::Vec2 offsetPercentPortrait { 0.0f, 0.0f };
    bool setPortraitWidth { false };
    float widthPortraitPercent { 100.0f };
    float widthPortraitMin { 0.0f };
    float widthPortraitMax { 0.0f };
    bool setPortraitHeight { false };
    float heightPortraitPercent { 100.0f };
    float heightPortraitMin { 0.0f };
    float heightPortraitMax { 0.0f };
    bool setPortraitScale { false };
    float scalePortrait { 1.0f };
    // --- Landscape block.
    bool setLandscapeAnchor { false };
    Anchor anchorLandscape { Anchor::TopLeft };
    engine::Vec2 pivotLandscape { 0.5f, 0.5f };
    engine::Vec2 offsetLandscape { 0.0f, 0.0f };
    engine::Vec2 offsetPercentLandscape { 0.0f, 0.0f };
    bool setLandscapeWidth { false };
    float widthLandscapePercent { 100.0f };
    float widthLandscapeMin { 0.0f };
    float widthLandscapeMax { 0.0f };
    bool setLandscapeHeight { false };
    float heightLandscapePercent { 100.0f };
    float heightLandscapeMin { 0.0f };
    float heightLandscapeMax { 0.0f };
    bool setLandscapeScale { false };
    float scaleLandscape { 1.0f };

    void UpdateLayout() override;

private:
    // Min and max anchor of each preset (the same point).
    std::array<std::array<engine::Vec2, 2>, 9> _anchors;
};

} // namespace podium
