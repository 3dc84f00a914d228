#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "engine/ui/PointerEvents.h"

namespace podium {

// Lets a drag that starts on an input field scroll the surrounding scroll view instead of opening the
// keyboard: the field is switched off for the drag and only a plain tap focuses it again.
class ScrollInputFieldFixer
    : public engine::Cloneable<ScrollInputFieldFixer>
    , public engine::BeginDragHandler
    , public engine::DragHandler
    , public engine::EndDragHandler
    , public engine::PointerClickHandler {
public:
    void OnBeginDrag(engine::PointerData& pointer) override;
    void OnDrag(engine::PointerData& pointer) override;
    void OnEndDrag(engine::PointerData& pointer) override;
    void OnPointerClick(engine::PointerData& pointer) override;

protected:
    void OnStart() override;

private:
    bool Ready() const { return _scrollRect && _input; }

    engine::Ref<engine::ScrollRect> _scrollRect;
    engine::Ref<engine::InputField> _input;
    bool _isDragging { false };
};

} // namespace podium
