#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "toolkit/UiLayoutBase.h"

#include <cstdint>
#include <vector>

namespace podium {

// Fits its own width and height to the sum, the smallest or the largest of its marked children
// (those with a UiResizerElement) and of `resizerElements`, with extra room and spacing. Fits run on
// the triggers of UiLayoutBase and when a marked child asks, never per frame.
class UiResizer : public engine::Cloneable<UiResizer, UiLayoutBase> {
public:
    enum class Fit : int32_t {
        None = 0,
        Sum = 1,
        Min = 2,
        Max = 3,
    };

    // --- Scene fields.
    Fit horizontalFit { Fit::None };
    Fit verticalFit { Fit::None };
    float addHorizontal { 0.0f };
    float addVertical { 0.0f };
    // Per gap between counted children; inactive marked children count as gaps too.
    float addHorizontalSpacing { 0.0f };
    float addVerticalSpacing { 0.0f };
    // 0 or less means none; the maximum wins over the minimum.
    float horizontalMin { 0.0f };
    float horizontalMax { 0.0f };
    float verticalMin { 0.0f };
    float verticalMax { 0.0f };
    bool refreshLayoutGroupInParent { false };
    std::vector<engine::Ref<engine::RectTransform>> resizerElements;
    engine::Event<> onLayoutUpdated;
    engine::Event<float> setWidth;
    engine::Event<float> setHeight;

    void UpdateLayout() override;

    void RemapRefs(engine::RefRemap& remap) override;

private:
    // A fit changes the rect, whose size change would start the same fit again.
    bool _fitting { false };
};

// Marks a child that its parent's UiResizer measures, and asks for a fit whenever it changes.
class UiResizerElement : public engine::Cloneable<UiResizerElement, UiLayoutBase> {
public:
    // --- Scene field: unset, the UiResizer on the parent, found on first use.
    engine::Ref<UiResizer> resizer;

    void UpdateLayout() override;

    void RemapRefs(engine::RefRemap& remap) override;
};

} // namespace podium
