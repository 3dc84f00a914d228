/*
 * Hands drags that start on an input field over to the scroll view around it. Beginning a drag
 * unfocuses and disables the field, and it stays disabled after the drag until a click enables and
 * focuses it.
 */
#include "toolkit/ScrollInputFieldFixer.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/InputField.h"
// ScrollRect.h needs RectTransform complete.
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace podium {

void ScrollInputFieldFixer::OnStart()
{
    _scrollRect = engine::Ref<engine::ScrollRect>(sceneObject().FindInParents<engine::ScrollRect>());
    _input = engine::Ref<engine::InputField>(GetComponent<engine::InputField>());
    if (Ready())
        _input->Unfocus();
}

void ScrollInputFieldFixer::OnBeginDrag(engine::PointerData& pointer)
{
    if (!Ready())
        return;
    // Set before the forwarding and cleared in OnEndDrag; clicks are ignored in between.
    _isDragging = true;
    _input->Unfocus();
    _input->setEnabled(false);
    _scrollRect->OnBeginDrag(pointer);
}

void ScrollInputFieldFixer::OnDrag(engine::PointerData& pointer)
{
    if (Ready())
        _scrollRect->OnDrag(pointer);
}

void ScrollInputFieldFixer::OnEndDrag(engine::PointerData& pointer)
{
    if (!Ready())
        return;
    _isDragging = false;
    _scrollRect->OnEndDrag(pointer);
}

void ScrollInputFieldFixer::OnPointerClick(engine::PointerData& pointer)
{
    // Either flag marks the press as a drag, which must not focus the field.
    if (!Ready() || _isDragging || pointer.dragging)
        return;
    _input->setEnabled(true);
    _input->Focus();
}

} // namespace podium
