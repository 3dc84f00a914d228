#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Fwd.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <functional>

namespace podium {

// Slides an element by its own size toward an edge to hide it and back to show it. Times scale with
// the scene's UiAnimationsFactor; tweens carry the component's instance id as their tag.
class UiAnchorAnimation : public engine::Cloneable<UiAnchorAnimation> {
public:
    enum class Anchor : int32_t {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };

    // --- Scene fields.
    Anchor anchor { Anchor::Left };
    // The element is placed in the scene in its shown position.
    bool startPosShowed { true };
    // An element that starts shown stays shown when the app starts.
    bool showOnStart { false };
    float durationShow { 0.1f };
    float durationHide { 0.1f };
    float delayShow { 0.0f };
    float delayHide { 0.0f };
    engine::Ease easeShow { engine::Ease::OutQuad };
    engine::Ease easeHide { engine::Ease::InQuad };

    // Nothing (and no callback) when already in that state; force makes the slide take no time after
    // its delay.
    void Show(std::function<void()> onComplete = {}, bool force = false);
    void Hide(std::function<void()> onComplete = {}, bool force = false);
    bool isShowed() const { return _isShowed; }
    engine::Vec2 showPosition() const { return _posShow; }
    engine::Vec2 hidePosition() const { return _posHide; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Move(engine::Vec2 target, float duration, float delay, engine::Ease ease,
        std::function<void()> onComplete);

    bool _isShowed { false };
    engine::Ref<engine::RectTransform> _rect;
    engine::Vec2 _posShow;
    engine::Vec2 _posHide;
    engine::Ref<UiAnimationsFactor> _animationsfactor;
};

} // namespace podium
