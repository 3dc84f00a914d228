#pragma once

#include "LogCapture.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "foundation/DelayedCall.h"
#include "foundation/Events.h"
#include "foundation/ThreadDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace podium::testing {

// A live engine stepped by hand with a fixed frame time, the dispatcher installed the way start-up
// installs it, and the log captured. Every static holder of the foundation starts clean.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThreadDispatcher::ResetForTesting();
        DelayedCall::ResetForTesting();
        Events::ResetForTesting();
        _engine = std::make_unique<engine::Engine>(
            engine::EngineConfig {}, std::make_shared<engine::FakeClock>());
        ThreadDispatcher::RegisterStartupHook(*_engine);
    }
    void TearDown() override
    {
        if (engine::FrameLoop::isPaused())
            engine::FrameLoop::Resume();
        _engine.reset();
        ThreadDispatcher::ResetForTesting();
        DelayedCall::ResetForTesting();
        Events::ResetForTesting();
    }

    void Load(engine::Scene::Builder builder) { _engine->LoadSceneNow(std::move(builder)); }
    void StepFrame()
    {
        engine::FrameLoop::RunFrame(engine::FrameLoop::NominalDelta);
        ++_frames;
    }
    void RunFrames(int count)
    {
        for (int index = 0; index < count; ++index)
            StepFrame();
    }
    // Steps until the predicate holds; fails the test after maxFrames.
    bool RunUntil(const std::function<bool()>& predicate, int maxFrames = 1000)
    {
        for (int index = 0; index < maxFrames; ++index) {
            if (predicate())
                return true;
            StepFrame();
        }
        ADD_FAILURE() << "condition not met after " << maxFrames << " frames";
        return false;
    }
    int frames() const { return _frames; }

    LogCapture _log;
    std::unique_ptr<engine::Engine> _engine;
    int _frames { 0 };
};

} // namespace podium::testing
