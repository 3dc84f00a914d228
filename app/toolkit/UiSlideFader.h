#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Fwd.h"

#include <cstdint>

namespace podium {

// Slides a centre-anchored child just past an edge of a root rect and deactivates it there, and
// slides it back. It keeps no shown flag: every call runs and takes over from where the child is.
class UiSlideFader : public engine::Cloneable<UiSlideFader> {
public:
    enum class Slide : int32_t {
        Up = 0,
        Down = 1,
        Left = 2,
        Right = 3,
    };

    // --- Scene fields.
    engine::Ref<engine::RectTransform> rectRoot;
    engine::Ref<engine::RectTransform> rectSlide;
    Slide slide { Slide::Up };
    float durationShow { 0.2f };
    float durationHide { 0.2f };
    float delayShow { 0.0f };
    float delayHide { 0.0f };
    engine::Ease easeShow { engine::Ease::OutQuad };
    engine::Ease easeHide { engine::Ease::InQuad };
    bool hideOnStart { false };
    engine::Event<> onShow;
    engine::Event<> onHide;

    void Show();
    void Hide();
    engine::Vec2 GetHidePos() const;

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Vec2 _posDef;
};

} // namespace podium
