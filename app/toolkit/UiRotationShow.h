#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Fwd.h"

namespace podium {

// Hides its element by turning it edge-on (`axis` × 90 degrees) and switching its Canvas off at the
// end of the turn; shows it by turning it back. It ignores UiAnimationsFactor.
class UiRotationShow : public engine::Cloneable<UiRotationShow> {
public:
    // --- Scene fields.
    engine::Vec3 axis { 0.0f, -1.0f, 0.0f };
    bool showOnStart { false };
    float durationShow { 0.2f };
    float durationHide { 0.2f };
    float delayShow { 0.0f };
    float delayHide { 0.0f };
    engine::Ease easeShow { engine::Ease::Linear };
    engine::Ease easeHide { engine::Ease::Linear };

    void Show();
    void Hide();
    bool isShowed() const { return _isShowed; }

protected:
    void OnStart() override;
    void OnDeactivate() override;

private:
    bool _isShowed { false };
    engine::Ref<engine::Canvas> _canvas;
};

} // namespace podium
