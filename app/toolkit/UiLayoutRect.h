#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/ui/Fwd.h"

#include <cstdint>

namespace podium {

// A full layout profile per orientation (parent, sibling place, anchors, pivot, size, position,
// padding, scale), applied when the component is enabled, when its rect changes size and within one
// frame of the root canvas turning. Portrait here means root height >= root width, so a square root
// is portrait.
class UiLayoutRect : public engine::Cloneable<UiLayoutRect> {
public:
    enum class AnchorPreset : int32_t {
        Default = 0,
        TopLeft = 1,
        TopCenter = 2,
        TopRight = 3,
        MiddleLeft = 4,
        MiddleCenter = 5,
        MiddleRight = 6,
        BottomLeft = 7,
        BottomCenter = 8,
        BottomRight = 9,
        Stretch = 10,
    };
    // Bit flags.
    enum class StretchMode : int32_t {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Both = 3,
    };
    enum class SizeMode : int32_t {
        None = 0,
        Absolute = 1,
        Percent = 2,
    };

    struct LayoutProfile {
        engine::Ref<engine::Transform> parent;
        int32_t siblingIndex { 0 };
        AnchorPreset anchorPreset { AnchorPreset::Default };
        StretchMode stretch { StretchMode::None };
        bool setPivot { false };
        engine::Vec2 pivot { 0.5f, 0.5f };
        SizeMode widthMode { SizeMode::None };
        float widthValue { 0.0f };
        float widthMin { 0.0f };
        float widthMax { 0.0f };
        SizeMode heightMode { SizeMode::None };
        float heightValue { 0.0f };
        float heightMin { 0.0f };
        float heightMax { 0.0f };
        bool setPositionOffset { false };
        engine::Vec2 offsetPixels { 0.0f, 0.0f };
        engine::Vec2 offsetPercent { 0.0f, 0.0f };
        bool setPadding { false };
        engine::Vec2 paddingMin { 0.0f, 0.0f };
        engine::Vec2 paddingMax { 0.0f, 0.0f };
        // Always applied.
        float scale { 1.0f };
    };

    // --- Scene fields.
    LayoutProfile portrait;
    LayoutProfile landscape;

    // Lays the element out now, unless it is inactive or already being laid out.
    void SetDirty();
    void ApplyLayout();
    void ApplyParent(const LayoutProfile& profile);
    void ApplyAnchors(const LayoutProfile& profile);
    void ApplyPivot(const LayoutProfile& profile);
    void ApplySize(const LayoutProfile& profile);
    void ApplyPosition(const LayoutProfile& profile);
    void ApplyPadding(const LayoutProfile& profile);
    void ApplyScale(const LayoutProfile& profile);

    // The point of a preset; (0.5, 0.5) for Default, Stretch and unknown values.
    static engine::Vec2 GetAnchor(AnchorPreset preset);

    // The profile of the current orientation.
    const LayoutProfile& Active() const { return _isPortrait() ? portrait : landscape; }

    void RemapRefs(engine::RefRemap& remap) override
    {
        remap(portrait.parent);
        remap(landscape.parent);
    }

protected:
    void OnActivate() override { SetDirty(); }
    void OnRectSizeChanged() override { SetDirty(); }
    void OnUpdate() override;

private:
    engine::RectTransform& _rect() const;
    engine::Vec2 _rootSize() const;
    bool _isPortrait() const;
    engine::Vec2 ParentSize() const;

    mutable engine::Ref<engine::RectTransform> _rectRoot;
    bool _isPortraitPrev { false };
    bool _updating { false };
};

} // namespace podium
