/*
 * Checks that list rows built on SmartScrollerBehaviour hear a channel from creation to
 * destruction, whether active or not, and that a copied row subscribes separately. Rows append
 * label and text to a shared list as "label:text". Channel and list are file-wide, so SetUp
 * empties both before a test runs.
 */
#include "foundation/SmartScrollerBehaviour.h"

#include "EngineFixture.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "foundation/SmartEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace podium {
namespace {

std::vector<std::string> heard;
SmartEvent<std::string> rowChannel;

// A list row that listens from its creation, as the playlist rows do.
class Row : public engine::Cloneable<Row, SmartScrollerBehaviour> {
public:
    std::string label { "row" };

protected:
    void OnCreate() override
    {
        // The callback looks up the label when it is called, so a row renamed after its creation
        // reports its new name.
        rowChannel.Listen(*this, [this](const std::string& text) { heard.push_back(label + ":" + text); });
    }
};

class SmartScrollerBehaviourTest : public testing::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        heard.clear();
        rowChannel.ResetForTesting();
    }
};

TEST_F(SmartScrollerBehaviourTest, ARowHearsUntilItIsDestroyedAndACopyListensOnItsOwn)
{
    engine::Ref<Row> first;
    Load([&](engine::Scene& scene) {
        auto& row = scene.CreateObject("row").AddComponent<Row>();
        row.label = "first";
        first = row;
        EXPECT_EQ(row.instanceID(), row.instanceId());
        EXPECT_EQ(&row.Transform(), &row.transform());
    });
    // The copy has a subscription of its own, so destroying the original below must leave exactly
    // one.
    auto& copy = engine::Instantiate(*first, nullptr);
    copy.label = "copy";
    rowChannel.Send("a");
    EXPECT_EQ(heard, (std::vector<std::string> { "first:a", "copy:a" }));

    engine::DestroyImmediate(first->sceneObject());
    heard.clear();
    rowChannel.Send("b");
    EXPECT_EQ(heard, (std::vector<std::string> { "copy:b" }));
    EXPECT_EQ(rowChannel.subscriberCount(), 1u);
}

TEST_F(SmartScrollerBehaviourTest, ADeactivatedRowKeepsItsSubscription)
{
    engine::Ref<Row> pooled;
    Load([&](engine::Scene& scene) { pooled = scene.CreateObject("row").AddComponent<Row>(); });
    // Inactive is not destroyed: the row can be used again later, and nothing here would subscribe
    // it a second time, so it has to keep listening.
    pooled->sceneObject().setActive(false); // what the list does to a released row
    rowChannel.Send("x");
    EXPECT_EQ(heard, (std::vector<std::string> { "row:x" }));
}

} // namespace
} // namespace podium
