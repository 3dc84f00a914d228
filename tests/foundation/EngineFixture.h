#pragma once

#include "LogCapture.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "foundation/DelayedCall.h"
#include "foundation/Events.h"
#include "foundation/ThreadDispatcher.h"
#include "support/AppStatics.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <source_location>
#include <thread>

namespace podium::testing {

// The headless engine stepped by hand with a fixed frame time, the dispatcher installed the way
// start-up installs it, and the log captured. Every process-wide holder starts clean and is left clean.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAppStatics();
        _app = std::make_unique<engine::testing::HeadlessApp>();
        ThreadDispatcher::RegisterStartupHook(_app->engine());
    }
    void TearDown() override
    {
        if (engine::FrameLoop::isPaused())
            engine::FrameLoop::Resume();
        _app.reset();
        ResetAppStatics();
    }

    engine::Engine& engine() { return _app->engine(); }
    engine::testing::HeadlessApp& app() { return *_app; }

    void Load(engine::Scene::Builder builder) { _app->LoadScene(std::move(builder)); }
    void StepFrame() { _app->StepFrame(); }
    void RunFrames(int count) { _app->RunFrames(count); }
    // Steps until the predicate holds, checking it before each of maxFrames frames (so after at most
    // maxFrames - 1 of them); fails the test when it never held. For what the frames themselves bring
    // about; what another thread does is awaited with Pump.
    bool RunUntil(const std::function<bool()>& predicate, int maxFrames = 1000)
    {
        return _app->RunUntil(predicate, maxFrames - 1);
    }
    // Steps frames until the predicate holds, bounded in real time: for what runs on other threads
    // (transfers, servers). A wait that gives up fails the test naming the caller's condition.
    bool Pump(const std::function<bool()>& predicate, std::chrono::milliseconds bound = testsupport::WaitBound,
        std::source_location where = std::source_location::current())
    {
        return _app->PumpUntil(testsupport::ConditionAt(where), predicate, bound);
    }
    // The frames stepped so far.
    int frames() const { return _app->frameCount(); }

    LogCapture _log;
    std::unique_ptr<engine::testing::HeadlessApp> _app;
};

} // namespace podium::testing
