/*
 * Forwards each engine callback to a public event of its own and keeps no other state, so code
 * elsewhere can subscribe to this object's touches. Nothing is filtered or delayed here: a
 * callback that arrives is emitted straight away.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"

namespace podium {

// Republishes the pointer and selection callbacks of its object as events, for code that listens to
// a touch surface without being on it.
class UiEvents
    : public engine::Cloneable<UiEvents>
    , public engine::PointerEnterHandler
    , public engine::PointerExitHandler
    , public engine::PointerDownHandler
    , public engine::PointerUpHandler
    , public engine::PointerClickHandler
    , public engine::SelectHandler
    , public engine::DeselectHandler {
public:
    // Listeners get a reference to the caller's own pointer data, not a copy, so a change made by
    // one reaches the caller too.
    engine::Event<engine::PointerData&> onPointerEnter;
    engine::Event<engine::PointerData&> onPointerExit;
    engine::Event<engine::PointerData&> onPointerDown;
    engine::Event<engine::PointerData&> onPointerUp;
    engine::Event<engine::PointerData&> onPointerClick;
    // Selection callbacks bring no pointer, so these two events carry no argument.
    engine::Event<> onSelect;
    engine::Event<> onDeselect;

    void OnPointerEnter(engine::PointerData& pointer) override { onPointerEnter.Emit(pointer); }
    void OnPointerExit(engine::PointerData& pointer) override { onPointerExit.Emit(pointer); }
    void OnPointerDown(engine::PointerData& pointer) override { onPointerDown.Emit(pointer); }
    void OnPointerUp(engine::PointerData& pointer) override { onPointerUp.Emit(pointer); }
    void OnPointerClick(engine::PointerData& pointer) override { onPointerClick.Emit(pointer); }
    void OnSelect() override { onSelect.Emit(); }
    void OnDeselect() override { onDeselect.Emit(); }
};

} // namespace podium
