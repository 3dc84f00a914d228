#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;
class Transform;

// Names one tween; an id of 0 is the invalid handle.
struct TweenHandle {
    uint64_t id { 0 };
    bool valid() const { return id != 0; }
    friend bool operator==(TweenHandle, TweenHandle) = default;
};

// The options of a tween, chained in the expression that creates it:
//   Tweens::To<float>(target, get, set, 1.0f, 0.3f).After(0.1f).Easing(Ease::OutBack).Tag(id);
// Each call changes the tween it names; none of them runs anything.
class TweenBuilder {
public:
    explicit TweenBuilder(TweenHandle handle)
        : _handle(handle)
    {
    }

    TweenBuilder& After(float delaySeconds);
    TweenBuilder& Easing(Ease ease);
    TweenBuilder& Tag(int32_t tag);
    // Steps with the unscaled delta, so it runs on while the game time is scaled or stopped.
    TweenBuilder& Unscaled();
    // A second object the tween dies with.
    TweenBuilder& BoundTo(Ref<Object> object);
    TweenBuilder& WhenStarted(std::function<void()> callback);
    TweenBuilder& WhenCompleted(std::function<void()> callback);

    TweenHandle handle() const { return _handle; }
    operator TweenHandle() const { return _handle; }

private:
    TweenHandle _handle;
};

// The tween engine, main thread only. Every live tween steps once in phase 4, in creation order.
// Timing:
// - Creating a tween runs nothing: no callback, no write to the property.
// - Its first step has elapsed 0 and comes in phase 4 of the creating frame, or of the next frame
//   when it was made during or after phase 4 (or between frames); later steps add the game delta
//   (the unscaled delta with Unscaled()).
// - At the first step with elapsed ≥ delay the start callback fires and the start value is read.
// - The setter gets lerp(start, end, ease(t)), t = (elapsed − delay) / duration, unclamped; at
//   t ≥ 1 it gets exactly `end`, then the completion callback runs and the tween is gone. A zero
//   duration completes at its first step after the delay.
// - A tween dies without any callback when its target or bound object is destroyed; it runs on
//   while they are inactive.
class Tweens {
public:
    template <typename T>
    static TweenBuilder To(
        Ref<Object> target, std::function<T()> getter, std::function<void(T)> setter, T end, float duration);

    // Runs fn once `delay` seconds have passed; with an owner, not after the owner is destroyed.
    static TweenBuilder Call(float delay, std::function<void()> fn, Ref<Object> owner = {});

    // Euler angles tween each component by the shortest signed difference: 270 → 0 turns 90°.
    static TweenBuilder LocalEuler(Transform& transform, Vec3 endDegrees, float duration);
    static TweenBuilder Scale(Transform& transform, Vec3 endScale, float duration);

    // UI shortcuts (UiTweens.cpp); each dies with the component or rect it moves. Colours lerp RGBA.
    static TweenBuilder FadeAlpha(CanvasGroup& group, float endAlpha, float duration);
    static TweenBuilder AnchorPos(RectTransform& rect, Vec2 endPosition, float duration);
    static TweenBuilder SizeDelta(RectTransform& rect, Vec2 endSize, float duration);
    static TweenBuilder ColorTo(Graphic& graphic, Color endColor, float duration);
    static TweenBuilder GraphicAlpha(Graphic& graphic, float endAlpha, float duration);

    // No callback runs for a stopped tween. Safe inside any tween callback.
    static void Stop(TweenHandle handle);
    static int32_t StopTagged(int32_t tag);
    static int32_t StopOn(const Object& target);
    // From creation until completed or stopped (the delay included).
    static bool IsRunning(TweenHandle handle);
    static int32_t runningCount();

    // Phase 4: steps every tween due this frame. The engine calls it; Install registers the hook.
    static void StepAll();
    static void Install();
    static void ResetForTesting();

    // --- The type-erased record behind To(); public for the template above.
    struct Steps {
        std::function<void()> captureStart;
        std::function<void(float progress)> apply;
        std::function<void()> applyEnd;
    };
    static TweenBuilder Add(Ref<Object> target, float duration, Steps steps);
};

template <typename T>
TweenBuilder Tweens::To(
    Ref<Object> target, std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
{
    auto start = std::make_shared<T>();
    Steps steps;
    steps.captureStart = [getter, start] { *start = getter(); };
    steps.apply = [setter, start, end](float progress) { setter(LerpUnclamped(*start, end, progress)); };
    steps.applyEnd = [setter, end] { setter(end); };
    return Add(std::move(target), duration, std::move(steps));
}

} // namespace engine
