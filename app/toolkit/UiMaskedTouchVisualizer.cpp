/*
 * Each press copies the ripple template under this transform, places the copy at the pointer and
 * starts two tweens of equal length on it: one grows it to m_size, the other fades it to
 * transparent and destroys it when done. m_size comes from the rect, first at the end of the
 * starting frame and then again on each rect size change.
 */
#include "toolkit/UiMaskedTouchVisualizer.h"

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Log.h"

#include <algorithm>

namespace podium {

void UiMaskedTouchVisualizer::OnStart()
{
    if (!GetComponent<engine::Mask>())
        sceneObject().AddComponent<engine::Mask>();
    // The rect may still be laid out this frame.
    StartRoutine(SizeAtEndOfFrame(engine::Ref<UiMaskedTouchVisualizer>(*this)));
}

engine::Routine UiMaskedTouchVisualizer::SizeAtEndOfFrame(engine::Ref<UiMaskedTouchVisualizer> visualizer)
{
    // The routine outlives this call, so it holds a Ref and looks the component up after the wait;
    // one destroyed meanwhile is skipped.
    co_await engine::WaitEndOfFrame {};
    if (auto* alive = visualizer.get())
        alive->ComputeSize();
}

void UiMaskedTouchVisualizer::ComputeSize()
{
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&transform())) {
        const engine::Vec2 size = rect->size();
        // A 300 by 100 rect gives 600, so a centred ripple reaches 300 to each side and spans the
        // width even from a press on the left edge.
        m_size = 2.0f * std::max(size.x, size.y);
    }
}

void UiMaskedTouchVisualizer::OnPointerDown(engine::PointerData& pointer)
{
    const engine::SceneObject* source = rippleTemplate.get();
    if (!source) {
        if (Log::canWarning)
            Log::Warning("[UiMaskedTouchVisualizer] No ripple template on [" + sceneObject().name() + "]");
        return;
    }
    engine::SceneObject& ripple = engine::Instantiate(*source, &transform());
    ripple.transform().SetSiblingIndex(siblingIndex);
    ripple.transform().setPosition({ pointer.position.x, pointer.position.y, 0.0f });
    if (!ripple.activeSelf())
        ripple.setActive(true);
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&ripple.transform()))
        m_tweenerSize = engine::Tweens::SizeDelta(*rect, { m_size, m_size }, duration).Unscaled();
    auto* graphic = ripple.GetComponent<engine::Graphic>();
    if (!graphic)
        return;
    graphic->setColor(color);
    // The callback runs after this method has returned, when the ripple may already be gone, so it
    // keeps a Ref and not the reference.
    engine::Ref<engine::SceneObject> rippleRef(ripple);
    m_tweenerFade
        = engine::Tweens::GraphicAlpha(*graphic, 0.0f, duration).Unscaled().WhenCompleted([rippleRef] {
              if (auto* done = rippleRef.get())
                  engine::Destroy(*done);
          });
}

void UiMaskedTouchVisualizer::OnDestroy()
{
    engine::Tweens::Stop(m_tweenerSize);
    engine::Tweens::Stop(m_tweenerFade);
}

} // namespace podium
