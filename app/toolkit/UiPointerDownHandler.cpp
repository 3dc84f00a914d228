/*
 * Each late update checks for a new press, takes the object it hit from the input module's pointer
 * data and looks that object up in _insideObjects to choose between the inside and outside events.
 * The list is filled on start from this object and objectParents, and changes later only through
 * AddObjects and RemoveObjects, so graphics created afterwards must be added. _touched carries the
 * press from frame to frame until the touches end or the left button is released.
 */
#include "toolkit/UiPointerDownHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "toolkit/PointerDataInputModule.h"

#include <algorithm>

namespace podium {

namespace {

bool AnyTouchDown()
{
    // A lifted finger can still be listed with phase Up, so a list that isn't empty does not prove
    // that a finger is down.
    const auto& touches = engine::Input::touches();
    return std::any_of(touches.begin(), touches.end(),
        [](const engine::Touch& touch) { return touch.phase != engine::TouchPhase::Up; });
}

} // namespace

void UiPointerDownHandler::OnStart()
{
    if (addChilds)
        AddObjects(sceneObject());
    for (const auto& parent : objectParents) {
        if (auto* object = parent.get())
            AddObjects(*object);
    }
}

void UiPointerDownHandler::AddObjects(engine::SceneObject& parent)
{
    for (engine::Graphic* graphic : parent.FindAllInChildren<engine::Graphic>(engine::Inactive::Include)) {
        if (graphic->hitTestable())
            _insideObjects.emplace_back(graphic->sceneObject());
    }
}

void UiPointerDownHandler::RemoveObjects(engine::SceneObject& parent)
{
    for (engine::Graphic* graphic : parent.FindAllInChildren<engine::Graphic>(engine::Inactive::Include)) {
        const engine::Ref<engine::SceneObject> object(graphic->sceneObject());
        // Hit testing is not checked here, so a graphic that stopped being hit-testable after it
        // was added is still removed. Adding a parent twice stores its objects twice, and one
        // removal takes out one entry per graphic.
        const auto found = std::find(_insideObjects.begin(), _insideObjects.end(), object);
        if (found != _insideObjects.end())
            _insideObjects.erase(found);
    }
}

engine::PointerData* UiPointerDownHandler::PointerData() const
{
    PointerDataInputModule* module = PointerDataInputModule::Current();
    if (!module)
        return nullptr;
    int32_t id = -1;
    if (engine::Input::touchEnabled()) {
        const auto& touches = engine::Input::touches();
        if (touches.empty())
            return nullptr;
        id = touches.front().fingerId;
    }
    return module->GetPointerEventData(id);
}

bool UiPointerDownHandler::IsInside(const engine::SceneObject* object) const
{
    // A press on nothing must stop here: a stored Ref whose object is gone also yields null and
    // would match it.
    if (!object)
        return false;
    return std::any_of(_insideObjects.begin(), _insideObjects.end(),
        [object](const engine::Ref<engine::SceneObject>& inside) { return inside.get() == object; });
}

void UiPointerDownHandler::OnLateUpdate()
{
    const bool touch = engine::Input::touchEnabled();
    const bool newPress
        = touch ? !_touched && AnyTouchDown() : engine::Input::mousePressed(engine::MouseButton::Left);
    if (newPress) {
        if (engine::PointerData* pointer = PointerData()) {
            // Set only once pointer data exists, so a touch without data yet is tried again next
            // frame while the finger stays down. It is set before the events, so listeners see
            // isTouched() as true.
            _touched = true;
            engine::SceneObject* pressed = pointer->hit.object.get();
            if (IsInside(pressed)) {
                onDownInside.Emit();
                onDownInsideEvent(pressed);
            } else {
                onDownOutside.Emit();
                onDownOutsideEvent(pressed);
            }
        }
    }
    if (touch) {
        if (_touched && !AnyTouchDown())
            _touched = false;
    } else if (engine::Input::mouseReleased(engine::MouseButton::Left)) {
        _touched = false;
    }
}

} // namespace podium
