#pragma once

#include "engine/core/SceneObject.h"
#include "engine/model/ModelImporter.h"
#include "engine/testing/HeadlessApp.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// Records an import's callbacks in order, as the tests compare sequences.
struct ImportRecorder {
    std::vector<std::string> events;
    std::vector<float> progress;
    std::vector<ImportContext> contexts;
    std::optional<ImportError> error;
    Ref<SceneObject> root;

    ImportCallbacks Callbacks()
    {
        ImportCallbacks callbacks;
        callbacks.progress = [this](const ImportContext&, float value) {
            if (events.empty() || events.back() != "progress")
                events.push_back("progress");
            progress.push_back(value);
        };
        callbacks.loaded = [this](const ImportContext& context) {
            events.push_back("loaded");
            contexts.push_back(context);
            root = context.root;
        };
        callbacks.materialsReady = [this](const ImportContext& context) {
            events.push_back("materialsReady");
            contexts.push_back(context);
        };
        callbacks.failed = [this](const ImportError& failure) {
            events.push_back("failed");
            error = failure;
        };
        return callbacks;
    }

    bool finished() const
    {
        return !events.empty() && (events.back() == "materialsReady" || events.back() == "failed");
    }
};

// Steps frames until pred holds, for loads that finish on a real worker thread: the bound is generous
// wall time, so a load that never reports fails the test instead of hanging it.
inline bool StepUntil(testing::HeadlessApp& app, const std::function<bool()>& pred)
{
    return testsupport::PumpFor("the load to report its end",
        [&] {
            app.StepFrame();
            std::this_thread::yield();
        },
        pred, std::chrono::seconds(60));
}

} // namespace engine
