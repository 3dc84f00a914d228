#pragma once

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/media/Audio.h"
#include "engine/testing/HeadlessApp.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "foundation/Events.h"
#include "foundation/SmartBehaviour.h"
#include "foundation/ThreadDispatcher.h"
#include "support/AppStatics.h"
#include "toolkit/Message.h"
#include "toolkit/PointerDataInputModule.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiSound.h"
#include "toolkit/UiToggles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace podium::testing {

using engine::Ref;
using engine::Vec2;
using engine::testing::PointerAction;

// A bus subscriber in the scene, for listening to the registries.
class Subscriber : public engine::Cloneable<Subscriber, SmartBehaviour> { };

// Lines in the order things happened.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

inline engine::RectTransform& RectOf(engine::SceneObject& object)
{
    return static_cast<engine::RectTransform&>(object.transform());
}

inline engine::RectTransform& RectOf(const engine::Component& component)
{
    return static_cast<engine::RectTransform&>(component.transform());
}

// A UI object of the given size, placed by its centre in screen pixels, with a hit-testable Image.
inline engine::SceneObject& Box(engine::Transform& parent, std::string name, Vec2 center, Vec2 size)
{
    engine::SceneObject& object = engine::CreateUiObject(std::move(name), &parent);
    engine::RectTransform& rect = RectOf(object);
    rect.setSizeDelta(size);
    rect.setPosition(engine::Vec3(center, 0.0f));
    object.AddComponent<engine::Image>();
    return object;
}

// A panel object: a nested Canvas, a CanvasGroup, a Raycaster and a hit-testable Image.
inline engine::SceneObject& PanelObject(engine::Transform& parent, std::string name, Vec2 center, Vec2 size)
{
    engine::SceneObject& object = Box(parent, std::move(name), center, size);
    object.AddComponent<engine::Canvas>();
    object.AddComponent<engine::CanvasGroup>();
    object.AddComponent<engine::Raycaster>();
    return object;
}

// The headless app at a fixed 60 fps with a screen-space canvas and the scene's event system (a
// PointerRouter with a PointerDataInputModule). Every process-wide holder starts clean and is left clean.
class ToolkitTest : public ::testing::Test {
protected:
    // Builds the canvas, the event system and a subscriber, then the test's objects; runs one frame.
    void Build(const std::function<void(engine::Transform& root)>& build)
    {
        app.LoadScene([&](engine::Scene&) {
            canvas = Ref<engine::Canvas>(engine::Factory::CreateCanvas());
            engine::SceneObject& system = engine::Scene::Current().CreateObject("Event System");
            system.AddComponent<engine::PointerRouter>();
            system.AddComponent<PointerDataInputModule>();
            subscriber = Ref<Subscriber>(system.AddComponent<Subscriber>());
            build(canvas->transform());
        });
        app.StepFrame();
    }

    engine::Transform& root() { return canvas->transform(); }

    void Mouse(PointerAction action, Vec2 position)
    {
        app.InjectPointer(action, position);
        app.StepFrame();
    }
    // Press, then release in the next frame, at one point.
    void Tap(Vec2 position)
    {
        Mouse(PointerAction::Down, position);
        Mouse(PointerAction::Up, position);
    }

    AppStaticsReset statics;
    engine::testing::HeadlessApp app;
    Ref<engine::Canvas> canvas;
    Ref<Subscriber> subscriber;
};

} // namespace podium::testing
