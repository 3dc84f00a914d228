/*
 * Shows and hides a panel by a fade, a slide or a plain delay, and tells panels when others cover
 * them. Show and Hide flip the shown flag, stop the tweens under the panel's tag, notify the other
 * panels through two shared events and then start a tween. Its completion goes through
 * FinishAtEndOfFrame, which raises the end event and runs the caller's callback. Drawing and hit
 * testing are switched separately, so a panel being shown takes input only after its transition,
 * and one being hidden loses it at once.
 */
#include "toolkit/UiCanvas.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"
#include "toolkit/UiAnimationsFactor.h"
#include "toolkit/UiButtons.h"

#include <algorithm>

namespace podium {

namespace {

bool Contains(const std::vector<engine::Ref<UiCanvas>>& panels, const UiCanvas& panel)
{
    // Compares by address; an empty handle never matches, since the panel is a real object.
    return std::any_of(panels.begin(), panels.end(),
        [&panel](const engine::Ref<UiCanvas>& entry) { return entry.get() == &panel; });
}

} // namespace

engine::Event<UiCanvas&>& UiCanvas::onShowInternal()
{
    // Created on first use and never freed, so it stays valid for panels destroyed while the
    // program shuts down.
    static auto* notice = new engine::Event<UiCanvas&>();
    return *notice;
}

engine::Event<UiCanvas&>& UiCanvas::onHideInternal()
{
    static auto* notice = new engine::Event<UiCanvas&>();
    return *notice;
}

void UiCanvas::OnCreate()
{
    _animationsfactor = UiAnimationsFactor::Find();
    _canvas = engine::Ref<engine::Canvas>(GetComponent<engine::Canvas>());
    _canvasGroup = engine::Ref<engine::CanvasGroup>(GetComponent<engine::CanvasGroup>());
    _raycaster = engine::Ref<engine::Raycaster>(GetComponent<engine::Raycaster>());
    _rect = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(&transform()));
    _rectRoot = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(&transform().root()));
    if ((!_canvas || !_canvasGroup || !_rect) && Log::canError)
        Log::Error("[UiCanvas] Panel [" + sceneObject().name() + "] lacks its Canvas, CanvasGroup or rect");

    // The starting state is set directly, without a tween, a start or end event, or a notice to
    // other panels.
    SetDrawn(!hideOnStart);
    SetHitTestable(!hideOnStart);
    _isShowed = !hideOnStart;

    // Each panel hears every notice, its own included; OnCoverNotice filters out those that do not
    // concern it.
    onShowInternal().Subscribe(*this, [this](UiCanvas& other) { OnCoverNotice(other, true); });
    onHideInternal().Subscribe(*this, [this](UiCanvas& other) { OnCoverNotice(other, false); });

    // The panel's own id doubles as the id of the button that opens it.
    if (showByButtonId)
        UiButtons::OnClick(
            *this, id, [this](const UserValue&) { Show(); }, 0);
}

void UiCanvas::OnDestroy()
{
    SmartBehaviour::OnDestroy();
    // The tween callbacks capture this as a raw pointer, so they must not outlive the panel.
    engine::Tweens::StopTagged(instanceId());
    // Panels this one lies over would otherwise stay covered for good.
    if (_isShowed) {
        // Cleared before the notice, so the panel already counts as hidden for its listeners.
        _isShowed = false;
        onHideInternal().Emit(*this);
    }
}

float UiCanvas::Factor() const
{
    return UiAnimationsFactor::Of(_animationsfactor);
}

void UiCanvas::SetDrawn(bool drawn)
{
    if (auto* canvas = _canvas.get())
        canvas->setEnabled(drawn);
}

void UiCanvas::SetHitTestable(bool hitTestable)
{
    if (auto* raycaster = _raycaster.get())
        raycaster->setEnabled(hitTestable);
}

void UiCanvas::MoveToLastSibling()
{
    if (setAsLastSibling)
        transform().SetAsLastSibling();
}

void UiCanvas::Show(std::function<void()> onComplete, bool force)
{
    // Already shown, perhaps still on its way in: the callback runs at once and no event is
    // raised.
    if (_isShowed) {
        if (onComplete)
            onComplete();
        return;
    }
    // Set before any notice or event goes out, so a listener that calls Show again lands in the
    // early return above.
    _isShowed = true;
    engine::Tweens::StopTagged(instanceId());
    onShowInternal().Emit(*this);

    if (auto* cover = goCover.get())
        cover->setActive(false);
    onUncover.Emit();

    const float factor = Factor();
    // Force removes the motion but not the delay: with durationShow 0.5, delayShow 0.2 and a
    // factor of 2, a forced fade waits 0.4 and then takes 0 instead of 1.
    const float duration = force ? 0.0f : durationShow * factor;
    const float delay = delayShow * factor;
    auto started = [this] { onShowStart.Emit(); };
    auto completed = [this, onComplete] {
        // Input is accepted only now, so a half-shown panel cannot be pressed.
        SetHitTestable(true);
        FinishAtEndOfFrame(true, onComplete);
    };

    switch (showTypeShow) {
    case ShowType::Fade: {
        engine::CanvasGroup* group = _canvasGroup.get();
        if (!group)
            return;
        // Made transparent before drawing is switched on, or the panel could flash at its old
        // alpha.
        group->setAlpha(0.0f);
        SetDrawn(true);
        MoveToLastSibling();
        RunPanelTween(engine::Tweens::FadeAlpha(*group, 1.0f, duration), delay, started, completed);
        return;
    }
    case ShowType::Slide: {
        engine::RectTransform* rect = _rect.get();
        if (!rect)
            return;
        // Moved to its starting edge before it is drawn; the tween then brings it to (0, 0).
        rect->setAnchoredPosition(SlidePosition(slideAnchorShow));
        // An earlier fade-out may have left the alpha at 0.
        if (auto* group = _canvasGroup.get())
            group->setAlpha(1.0f);
        SetDrawn(true);
        MoveToLastSibling();
        RunPanelTween(
            engine::Tweens::AnchorPos(*rect, engine::Vec2(0.0f, 0.0f), duration).Easing(slideEaseShow), delay,
            started, completed);
        return;
    }
    case ShowType::Delay: {
        // Undoes what an earlier hide of another type may have left behind: an offset position or
        // an alpha of 0.
        if (auto* rect = _rect.get())
            rect->setAnchoredPosition({ 0.0f, 0.0f });
        if (auto* group = _canvasGroup.get())
            group->setAlpha(1.0f);
        SetDrawn(false);
        // There is no motion to shorten here, so force drops the delay itself.
        engine::Tweens::Call(
            force ? 0.0f : delay,
            [this, onComplete] {
                SetDrawn(true);
                SetHitTestable(true);
                FinishAtEndOfFrame(true, onComplete);
            },
            engine::Ref<engine::Object>(*this))
            .Unscaled()
            .Tag(instanceId())
            .WhenStarted([this] {
                onShowStart.Emit();
                MoveToLastSibling();
            });
        return;
    }
    }
    // Any other type: the panel counts as shown and nothing moves.
}

void UiCanvas::Hide(std::function<void()> onComplete, bool force)
{
    if (!_isShowed) {
        if (onComplete)
            onComplete();
        return;
    }
    _isShowed = false;
    // Stops a show still in progress, whose completion would otherwise make the leaving panel
    // accept input again.
    engine::Tweens::StopTagged(instanceId());
    onHideInternal().Emit(*this);
    // No input while the panel goes.
    SetHitTestable(false);

    const float factor = Factor();
    const float duration = durationHide * factor;
    const float delay = delayHide * factor;
    auto started = [this] { onHideStart.Emit(); };
    auto completed = [this, onComplete] {
        // Drawing stops only after the transition, so the fade or slide stays visible to its end.
        SetDrawn(false);
        FinishAtEndOfFrame(false, onComplete);
    };

    switch (showTypeHide) {
    case ShowType::Fade: {
        engine::CanvasGroup* group = _canvasGroup.get();
        if (!group)
            return;
        RunPanelTween(engine::Tweens::FadeAlpha(*group, 0.0f, duration), delay, started, completed);
        return;
    }
    case ShowType::Slide: {
        engine::RectTransform* rect = _rect.get();
        if (!rect)
            return;
        RunPanelTween(
            engine::Tweens::AnchorPos(*rect, SlidePosition(slideAnchorHide), duration).Easing(slideEaseHide),
            delay, started, completed);
        return;
    }
    case ShowType::Delay:
        engine::Tweens::Call(force ? 0.0f : delay, completed, engine::Ref<engine::Object>(*this))
            .Unscaled()
            .Tag(instanceId())
            .WhenStarted(started);
        return;
    }
}

void UiCanvas::RunPanelTween(
    engine::TweenBuilder tween, float delay, std::function<void()> started, std::function<void()> completed)
{
    // The instance id as tag is what lets Show, Hide and OnDestroy stop this tween.
    tween.After(delay)
        .Tag(instanceId())
        .BoundTo(engine::Ref<engine::Object>(*this))
        .WhenStarted(std::move(started))
        .WhenCompleted(std::move(completed));
}

// Gives the anchored position that puts the panel out of view on the given side. Without slideRect
// the distance is the panel's full width or height; with it, just enough to carry that inner rect
// past the panel's edge.
engine::Vec2 UiCanvas::SlidePosition(SlideAnchor anchor) const
{
    const engine::RectTransform* rect = _rect.get();
    if (!rect)
        return {};
    const engine::Rect own = rect->rect();
    float distance = 0.0f;
    const engine::RectTransform* slide = slideRect.get();
    if (!slide) {
        distance = anchor == SlideAnchor::Left || anchor == SlideAnchor::Right ? own.width : own.height;
    } else {
        const engine::RectTransform* root = _rectRoot.get();
        // World corners include the root's scale while anchored positions do not, so distances are
        // divided by it. A missing root or a zero scale counts as 1, which avoids a division by
        // zero.
        const float scale = root && root->localScale().x != 0.0f ? root->localScale().x : 1.0f;
        // Bottom-left, top-left, top-right, bottom-right.
        const auto panel = rect->WorldCorners();
        const auto moving = slide->WorldCorners();
        switch (anchor) {
        case SlideAnchor::Left:
            // From the panel's left edge to the inner rect's right edge. With the panel's left at
            // 100, the inner right at 700 and a scale of 2, the distance is 300 and the result
            // (-300, 0).
            distance = (moving[2].x - panel[0].x) / scale;
            break;
        case SlideAnchor::Right:
            // From the inner rect's left edge to the panel's right edge. With a width of 400, the
            // panel's left at 100, the inner left at 300 and a scale of 2, this is 400 - 100 =
            // 300.
            distance = own.width - (moving[0].x - panel[0].x) / scale;
            break;
        case SlideAnchor::Top:
            distance = own.height - (moving[0].y - panel[0].y) / scale;
            break;
        case SlideAnchor::Bottom:
            distance = (moving[1].y - panel[0].y) / scale;
            break;
        }
    }
    switch (anchor) {
    case SlideAnchor::Left:
        return { -distance, 0.0f };
    case SlideAnchor::Right:
        return { distance, 0.0f };
    case SlideAnchor::Top:
        return { 0.0f, distance };
    case SlideAnchor::Bottom:
        return { 0.0f, -distance };
    }
    return {};
}

bool UiCanvas::Covers(const UiCanvas& panel) const
{
    // The exceptions limit only coverAll; a panel listed in both coverExcept and coverFor is still
    // covered.
    return (coverAll && !Contains(coverExcept, panel)) || Contains(coverFor, panel);
}

void UiCanvas::OnCoverNotice(UiCanvas& other, bool shown)
{
    if (&other == this || !other.Covers(*this))
        return;
    if (shown) {
        // Counts the panels lying over this one, so only the first raises onCover and only the
        // last to go raises onUncover. Two covers shown and then hidden take the count 0, 1, 2, 1,
        // 0 with one event each way.
        if (_coverCount++ == 0) {
            if (auto* cover = goCover.get())
                cover->setActive(true);
            onCover.Emit();
        }
        return;
    }
    if (--_coverCount == 0) {
        if (auto* cover = goCover.get())
            cover->setActive(false);
        onUncover.Emit();
    }
}

void UiCanvas::FinishAtEndOfFrame(bool shown, std::function<void()> onComplete)
{
    // A routine runs only on a host active in hierarchy: a panel under an inactive parent lends its
    // end-of-frame step to the dispatcher's persistent host, so it ends like every other panel.
    engine::Component* host = this;
    if (!sceneObject().activeInHierarchy())
        host = ThreadDispatcher::hostComponent().get();
    if (!host) {
        // Only a bare engine without the dispatcher gets here.
        Finish(shown, onComplete);
        return;
    }
    // The routine gets a handle instead of this, because on the dispatcher's host it can outlast
    // the panel.
    host->StartRoutine(EndOfFrameRoutine(engine::Ref<UiCanvas>(*this), shown, std::move(onComplete)));
}

void UiCanvas::Finish(bool shown, const std::function<void()>& onComplete)
{
    (shown ? onShowEnd : onHideEnd).Emit();
    if (onComplete)
        onComplete();
}

engine::Routine UiCanvas::EndOfFrameRoutine(
    engine::Ref<UiCanvas> panel, bool shown, std::function<void()> onComplete)
{
    co_await engine::WaitEndOfFrame {};
    // A panel destroyed before the frame ended gets neither its end event nor its callback.
    if (UiCanvas* alive = panel.get())
        alive->Finish(shown, onComplete);
}

void UiCanvas::RemapRefs(engine::RefRemap& remap)
{
    // Only references set from outside are remapped; the component handles are looked up by
    // OnCreate itself.
    remap(slideRect);
    remap(goCover);
    for (auto& panel : coverFor)
        remap(panel);
    for (auto& panel : coverExcept)
        remap(panel);
}

} // namespace podium
