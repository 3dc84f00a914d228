#include "Probe.h"
#include "engine/core/Event.h"
#include "engine/core/Objects.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::Ref;
using engine::testing::HeadlessApp;
using probe::Journal;
using probe::Probe;
using ::testing::ElementsAre;

namespace {

// A row template: a Ref to a child's label, one to an object outside the template, and an event.
class Row : public engine::Cloneable<Row> {
public:
    Ref<Probe> label;
    Ref<engine::SceneObject> outside;
    Ref<engine::Transform> selfTransform;
    engine::Event<> clicked;
    int32_t value { 0 };

    void RemapRefs(engine::RefRemap& remap) override
    {
        remap(label);
        remap(outside);
        remap(selfTransform);
    }
};

class NotCopyable : public engine::Component { };

} // namespace

TEST(Instantiate, CopiesTheSubtreeAndRemapsRefsIntoTheCopy)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Row* templateRow = nullptr;
    engine::SceneObject* container = nullptr;
    engine::SceneObject* outsider = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        outsider = &scene.CreateObject("outsider");
        container = &scene.CreateObject("container");
        auto& templateObject = scene.CreateObject("row");
        templateObject.setLayer(5);
        templateObject.transform().setLocalPosition({ 1.0f, 2.0f, 3.0f });
        templateRow = &templateObject.AddComponent<Row>();
        templateRow->value = 7;
        auto& labelObject = scene.CreateObject("label", &templateObject.transform());
        templateRow->label = labelObject.AddComponent<Probe>(journal, "label");
        auto& hiddenChild = scene.CreateObject("hidden", &templateObject.transform());
        hiddenChild.setActive(false);
        templateRow->outside = *outsider;
        templateRow->selfTransform = templateObject.transform();
        templateObject.AddComponent<NotCopyable>();
    });
    int templateClicks = 0;
    templateRow->clicked.Subscribe([&templateClicks] { ++templateClicks; });
    journal.Clear();

    Row& copy = engine::Instantiate(*templateRow, &container->transform());

    EXPECT_NE(&copy, templateRow);
    EXPECT_EQ(copy.value, 7);
    EXPECT_EQ(&copy.sceneObject().parent()->transform(), &container->transform());
    EXPECT_EQ(copy.sceneObject().name(), "row");
    EXPECT_EQ(copy.sceneObject().layer(), 5);
    EXPECT_EQ(copy.transform().localPosition(), (engine::Vec3 { 1.0f, 2.0f, 3.0f }));
    ASSERT_EQ(copy.sceneObject().childCount(), 2);
    EXPECT_FALSE(copy.sceneObject().GetChild(1).activeSelf());
    // Refs into the template now point into the copy; refs outside stay.
    ASSERT_TRUE(copy.label);
    EXPECT_NE(copy.label.get(), templateRow->label.get());
    EXPECT_EQ(&copy.label->sceneObject(), &copy.sceneObject().GetChild(0));
    EXPECT_EQ(copy.outside.get(), outsider);
    EXPECT_EQ(copy.selfTransform.get(), &copy.transform());
    // The copied label was created and activated before Instantiate returned.
    EXPECT_THAT(journal.entries, ElementsAre("label:create", "label:activate"));
    // Copied events start empty.
    copy.clicked.Emit();
    EXPECT_EQ(templateClicks, 0);
    // A component type without Clone is left out, with a Warning.
    EXPECT_EQ(copy.GetComponent<NotCopyable>(), nullptr);
    EXPECT_TRUE(app.log().Contains(engine::LogKind::Warning, "cannot be copied"));
    EXPECT_GT(copy.instanceId(), templateRow->instanceId());
}

TEST(Instantiate, InactiveTemplateGivesAnInactiveCopyThatIsCreatedOnActivation)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    engine::SceneObject* templateObject = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        templateObject = &scene.CreateObject("template");
        templateObject->AddComponent<Probe>(journal, "p");
        templateObject->setActive(false);
    });
    auto& copy = engine::Instantiate(*templateObject);
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(&copy.scene(), &engine::Scene::Current());
    copy.setActive(true);
    EXPECT_THAT(journal.entries, ElementsAre("p:create", "p:activate"));
    // The template itself was never active and never created.
    engine::DestroyImmediate(*templateObject);
    EXPECT_THAT(journal.entries, ElementsAre("p:create", "p:activate"));
}
