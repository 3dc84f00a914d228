#pragma once

#include "ToolkitTestSupport.h"
#include "content/model/ContentItem.h"
#include "content/model/ContentDataModel.h"
#include "content/crypto/Cryptor.h"
#include "engine/core/Transform.h"
#include "engine/testing/FakeModelImporter.h"
#include "foundation/DelayedCall.h"
#include "link/NetMessageSystem.h"
#include "playback/MainCamera.h"
#include "playback/ModelManager.h"
#include "scene/ModelView.h"
#include "scene/SceneKit.h"
#include "toolkit/UiCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace podium::testing {

// A model item with the given start pose and key text.
inline std::shared_ptr<ContentItem> ModelItem(engine::Vec3 position = {}, float rotationX = 0.0f,
    float rotationY = 0.0f, float scale = 1.0f, std::optional<std::string> meta = std::string("key"))
{
    auto item = std::make_shared<ContentItem>();
    item->type = ContentType::Model;
    item->data().model = std::make_unique<ContentDataModel>();
    ContentDataModel& model = *item->data().model;
    model.position = position;
    model.rotationX = rotationX;
    model.rotationY = rotationY;
    model.scale = scale;
    model.meta = std::move(meta);
    return item;
}

// What one load told its caller.
struct LoadJournal {
    std::vector<float> progress;
    std::vector<std::string> completed; // the model's names
    std::vector<std::string> errors;
};

// The content screen's 3D side as the main scene builds it, over the headless app. Link messages the
// view sends are recorded in order as their envelopes.
class ModelViewTest : public ToolkitTest {
protected:
    void BuildView()
    {
        Build([this](engine::Transform& uiRoot) {
            engine::Scene::Current().CreateObject("DelayedCall").AddComponent<DelayedCall>();
            parts = ModelView::Build(engine::Scene::Current(), uiRoot, Look {});
            Events::NetMessages::Message().Listen(
                *subscriber, [this](const std::shared_ptr<NetMessageSystem::INetMessage>& message, const auto&) {
                    sent.push_back(NetMessageSystem::NetMessageWrapper::Serialize(*message));
                });
        });
        // Content shows on the screen panel, as the player shows it.
        parts.contentScreen->Show({}, /*force=*/true);
        app.RunFrames(2);
    }
    ModelManager& view() { return *parts.modelManager.get(); }

    // Starts a load whose results land in `journal`.
    void Load(std::shared_ptr<ContentItem> item, const std::string& path, LoadJournal& journal, bool crypted = true)
    {
        view().Load(
            std::move(item), path, crypted, [&journal](float value) { journal.progress.push_back(value); },
            [&journal](engine::SceneObject& model) { journal.completed.push_back(model.name()); },
            [&journal](const std::string& error) { journal.errors.push_back(error); });
    }
    std::vector<std::string> TakeSent() { return std::exchange(sent, {}); }

    ModelView::Parts parts;
    std::vector<std::string> sent;
};

} // namespace podium::testing
