#pragma once

#include "engine/core/Component.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

#include <string_view>

namespace engine {

class InputField;
class InputModule;

// The scene's pointer event system (one per scene): at phase 2 its input module routes the frame's
// pointers, then the focused field gets the frame's text and editing keys. Keeps the selection.
// App code may subclass it.
class PointerRouter : public Cloneable<PointerRouter> {
public:
    static constexpr float DefaultDragThreshold = 10.0f;

    // The first enabled InputModule on this object, or null.
    InputModule* inputModule() const;

    float dragThreshold() const { return _dragThreshold; }
    void setDragThreshold(float pixels) { _dragThreshold = pixels; }

    SceneObject* selected() const { return _selected.get(); }
    // Deselect to the old selection, then Select to the new (null clears).
    void SetSelected(SceneObject* object);

    // The topmost hit object under a screen point, or null.
    SceneObject* RaycastTop(Vec2 screenPosition) const;

    // Phase 2.
    virtual void Dispatch();

    // Sends the event of kind H to each active-and-enabled component of that kind on the object, in
    // add order, each in the frame loop's guard. Components are read afresh per call, so a handler
    // that destroys its object ends the sending.
    template <typename H, typename F> static void Send(SceneObject* object, F&& call, std::string_view what)
    {
        if (!object)
            return;
        std::vector<std::pair<H*, std::weak_ptr<const void>>> targets;
        for (int32_t index = 0; index < object->componentCount(); ++index) {
            Component& component = object->GetComponentAt(index);
            if (auto* handler = dynamic_cast<H*>(&component); handler && component.IsActiveAndEnabled())
                targets.emplace_back(handler, component.Liveness());
        }
        for (auto& [handler, alive] : targets) {
            if (alive.expired())
                continue;
            auto* component = dynamic_cast<Component*>(handler);
            if (!component || !component->IsActiveAndEnabled())
                continue;
            auto* target = handler; // clang 14 cannot capture a structured binding
            FrameLoop::RunGuarded(what, [&] { call(*target); });
        }
    }

    // --- For InputField: the field that gets text and keys.
    void SetFocusedField(InputField* field);
    InputField* focusedField() const { return _focused.get(); }

protected:
    void OnCreate() override;
    void OnActivate() override;

private:
    float _dragThreshold { DefaultDragThreshold };
    Ref<SceneObject> _selected;
    Ref<InputField> _focused;
};

} // namespace engine
