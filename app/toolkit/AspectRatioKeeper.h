#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Fwd.h"
#include "engine/ui/Layout.h"

#include <cstdint>

namespace podium {

// Keeps its element at a fixed width / height ratio: one side from the other, or fitted into (or
// around) its parent. Parent-based modes take effect from the frame after it is enabled.
class AspectRatioKeeper
    : public engine::Cloneable<AspectRatioKeeper>
    , public engine::LayoutController {
public:
    enum class AspectMode : int32_t {
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4,
    };

    static constexpr float MinimumRatio = 0.001f;

    AspectMode aspectMode() const { return m_AspectMode; }
    void setAspectMode(AspectMode mode);
    float aspectRatio() const { return m_AspectRatio; }
    // Never below MinimumRatio: a zero ratio would divide the height by zero.
    void setAspectRatio(float ratio);
    engine::RectTransform& rectTransform() const;

    // Re-applies at once.
    void SetDirty() { Apply(); }
    // False when its object carries a Canvas that is not placed in world space.
    bool IsComponentValidOnObject() const;
    // True with a parent, or with a mode that does not need one.
    bool IsAspectModeValid() const;
    bool DoesParentExists() const { return m_DoesParentExist; }

    // The layout pass does nothing here: the keeper applies on its own triggers.
    void ApplyHorizontal() override { }
    void ApplyVertical() override { }

protected:
    void OnActivate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnRectSizeChanged() override { Apply(); }
    void OnParentChanged() override;
    void OnDeactivate() override;

private:
    void Apply();
    bool IsParentMode() const
    {
        return m_AspectMode == AspectMode::FitInParent || m_AspectMode == AspectMode::EnvelopeParent;
    }

    AspectMode m_AspectMode { AspectMode::None };
    float m_AspectRatio { 1.0f };
    bool m_DelayedSetDirty { false };
    bool m_DoesParentExist { false };
};

} // namespace podium
