#pragma once

#include "engine/core/Event.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Fwd.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartBehaviour.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace podium {

// One panel of the 2D UI (a screen, dialog or overlay): a nested Canvas (drawn or not), a CanvasGroup
// (its opacity) and a Raycaster (its hit-testing) on one object. Show and Hide run a fade, a slide
// from or to an edge, or a plain wait, as tweens tagged with the panel's instance id; every panel
// also counts how many shown panels lie over it, to switch a dimming cover on while it is covered.
// Main thread only; owned by its scene object.
class UiCanvas : public engine::Cloneable<UiCanvas, SmartBehaviour> {
public:
    enum class ShowType : int32_t {
        Fade = 0,
        Slide = 1,
        Delay = 2,
    };
    enum class SlideAnchor : int32_t {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };

    // --- Scene fields, set by the scene builder before the panel is created.
    bool CANVAS_ROW_AFFECT { true };
    std::string id;
    bool hideOnStart { true };
    bool showByButtonId { false };
    float durationShow { 0.1f };
    float durationHide { 0.1f };
    float delayShow { 0.0f };
    float delayHide { 0.0f };
    ShowType showTypeShow { ShowType::Fade };
    ShowType showTypeHide { ShowType::Fade };
    engine::Ref<engine::RectTransform> slideRect;
    SlideAnchor slideAnchorShow { SlideAnchor::Left };
    SlideAnchor slideAnchorHide { SlideAnchor::Left };
    engine::Ease slideEaseShow { engine::Ease::OutQuad };
    engine::Ease slideEaseHide { engine::Ease::InQuad };
    bool setAsLastSibling { false };
    engine::Event<> onShowStart;
    engine::Event<> onShowEnd;
    engine::Event<> onHideStart;
    engine::Event<> onHideEnd;
    std::vector<engine::Ref<UiCanvas>> coverFor;
    bool coverAll { false };
    std::vector<engine::Ref<UiCanvas>> coverExcept;
    engine::Ref<engine::SceneObject> goCover;
    engine::Event<> onCover;
    engine::Event<> onUncover;

    // With force, a fade or slide show runs its delay and then completes at once, and a Delay
    // transition of either direction fires on the next tween step.
    void Show(std::function<void()> onComplete = {}, bool force = false);
    void Hide(std::function<void()> onComplete = {}, bool force = false);

    // True from the start of a show until the start of the next hide.
    bool isShowed() const { return _isShowed; }
    engine::Canvas* canvas() const { return _canvas.get(); }
    engine::CanvasGroup* canvasGroup() const { return _canvasGroup.get(); }
    // The number of shown panels covering this one; it may go below zero (see OnCoverNotice).
    int32_t coverCount() const { return _coverCount; }

    // Every created panel hears every panel that starts a show or a hide, itself included.
    static engine::Event<UiCanvas&>& onShowInternal();
    static engine::Event<UiCanvas&>& onHideInternal();

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    float Factor() const;
    engine::Vec2 SlidePosition(SlideAnchor anchor) const;
    // A show or hide tween: after `delay`, tagged so the next show or hide stops it, gone with the panel.
    void RunPanelTween(engine::TweenBuilder tween, float delay, std::function<void()> started,
        std::function<void()> completed);
    bool Covers(const UiCanvas& panel) const;
    void OnCoverNotice(UiCanvas& other, bool shown);
    void SetDrawn(bool drawn);
    void SetHitTestable(bool hitTestable);
    void MoveToLastSibling();
    // Raises the end event and then calls onComplete at the end of the current frame.
    void FinishAtEndOfFrame(bool shown, std::function<void()> onComplete);
    void Finish(bool shown, const std::function<void()>& onComplete);
    static engine::Routine EndOfFrameRoutine(
        engine::Ref<UiCanvas> panel, bool shown, std::function<void()> onComplete);

    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    engine::Ref<engine::Raycaster> _raycaster;
    engine::Ref<engine::RectTransform> _rectRoot;
    engine::Ref<engine::RectTransform> _rect;
    engine::Ref<UiAnimationsFactor> _animationsfactor;
    bool _isShowed { false };
    // No floor on purpose: a panel that starts shown sent no show notice, so its first hide takes the
    // panels it covers below zero, and only climbing from 0 to 1 covers a panel again.
    int32_t _coverCount { 0 };
};

} // namespace podium
