/*
 * Shared helpers for UI tests: components that write the events they get into a journal, and
 * functions that build and reach UI objects. A test makes a Journal, attaches recorders with
 * Record, injects input and compares what Take returns. Record sets the pointer through which a
 * recorder reaches the journal; until then its events are dropped.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"

#include <string>
#include <vector>

namespace engine::uitest {

// The shared record of what handlers saw, as "<object> <event>".
struct Journal {
    std::vector<std::string> lines;
    void Add(const Component& component, const char* event)
    {
        lines.push_back(component.sceneObject().name() + " " + event);
    }
    // Hands over the lines and leaves the journal empty, so a check sees only what came after the
    // one before it.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

class JournalComponent : public Component {
public:
    // Not owned: the journal has to live as long as events can still reach this component.
    Journal* journal { nullptr };

protected:
    void Note(const char* event)
    {
        if (journal)
            journal->Add(*this, event);
    }
};

// Hover only.
class HoverRecorder
    : public JournalComponent
    , public PointerEnterHandler
    , public PointerExitHandler {
public:
    void OnPointerEnter(PointerData&) override { Note("enter"); }
    void OnPointerExit(PointerData&) override { Note("exit"); }
};

// Like a button: hover, down, up, click.
class ButtonRecorder
    : public HoverRecorder
    , public PointerDownHandler
    , public PointerUpHandler
    , public PointerClickHandler {
public:
    void OnPointerDown(PointerData&) override { Note("down"); }
    void OnPointerUp(PointerData&) override { Note("up"); }
    void OnPointerClick(PointerData&) override { Note("click"); }
};

// Click only (no Down handler): it becomes the press target itself.
class ClickRecorder
    : public JournalComponent
    , public PointerClickHandler
    , public PointerUpHandler {
public:
    void OnPointerClick(PointerData&) override { Note("click"); }
    void OnPointerUp(PointerData&) override { Note("up"); }
};

// Like a scroll view: takes drags.
class DragRecorder
    : public JournalComponent
    , public PotentialDragHandler
    , public BeginDragHandler
    , public DragHandler
    , public EndDragHandler
    , public ScrollHandler {
public:
    // The handlers leave the pointer data alone, so nothing scrolls or moves by way of this
    // recorder.
    void OnPotentialDrag(PointerData&) override { Note("potential drag"); }
    void OnBeginDrag(PointerData&) override { Note("begin drag"); }
    void OnDrag(PointerData&) override { Note("drag"); }
    void OnEndDrag(PointerData&) override { Note("end drag"); }
    void OnScroll(PointerData&) override { Note("scroll"); }
};

// The cast is unchecked: the object must have a RectTransform as its transform, as those from
// CreateUiObject do.
inline RectTransform& RectOf(SceneObject& object)
{
    return static_cast<RectTransform&>(object.transform());
}

// A UI object with a hit-testable Image, placed by its centre in canvas (= screen) pixels.
inline SceneObject& Box(Transform& parent, std::string name, Vec2 center, Vec2 size)
{
    SceneObject& object = CreateUiObject(std::move(name), &parent);
    RectTransform& rect = RectOf(object);
    rect.setSizeDelta(size);
    // This is a world position, so the centre means the same screen pixel under a nested parent as
    // under the canvas, as long as the canvas scale is 1.
    rect.setPosition(Vec3(center, 0.0f));
    object.AddComponent<Image>();
    return object;
}

template <typename T> T& Record(SceneObject& object, Journal& journal)
{
    // The journal is set after the component is added, so whatever it hears while being added is
    // not recorded.
    T& recorder = object.AddComponent<T>();
    recorder.journal = &journal;
    return recorder;
}

} // namespace engine::uitest
