/*
 * Runs a whole engine inside a test, with time and input under the test's control. The constructor
 * redirects the configuration to a temporary directory and the chosen screen size, resets static
 * state, then starts the engine. The run helpers all go through StepFrame, which moves the fake
 * clock, runs one frame and then queues input held back for the following one. The destructor
 * takes the engine down before the services and statics.
 */
#include "engine/testing/HeadlessApp.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/LogSink.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Screen.h"
#include "engine/testing/ResetStatics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <cstdlib>

namespace engine::testing {

namespace {

bool LogRequestedByEnvironment()
{
    const char* value = std::getenv("PODIUM_TEST_LOG");
    // Only the exact value "1" counts; an unset variable or any other text leaves logging as the
    // options say.
    return value && std::string_view(value) == "1";
}

} // namespace

HeadlessApp::HeadlessApp()
    : HeadlessApp(Options {})
{
}

HeadlessApp::HeadlessApp(Options options)
    : _stderrWas(LogSink::stderrEnabled())
    , _frameTime(options.frameTime)
    , _clock(std::make_shared<FakeClock>())
{
    LogSink::SetStderrEnabled(options.logToStderr || LogRequestedByEnvironment());
    // These three settings replace whatever the caller put in the config.
    options.config.dataDirOverride = _dataDir.path();
    options.config.windowWidth = options.screenWidth;
    options.config.windowHeight = options.screenHeight;
    _engine = std::make_unique<Engine>(options.config, _clock);
    // Facilities that keep state in statics start clean for every test.
    Input::ResetForTesting();
    PlatformServices::ResetForTesting();
    // The services take their configuration from the engine, so it has to be constructed first; it
    // is started last, once screen and input are in place.
    PlatformServices::Start(_engine->config());
    Screen::SetSizeNow(options.screenWidth, options.screenHeight);
    Input::Install();
    _engine->Start();
}

HeadlessApp::~HeadlessApp()
{
    // The engine is destroyed while the services and statics still exist. The data directory is a
    // member, so it outlasts this whole body.
    _engine.reset();
    PlatformServices::Stop();
    ResetEngineStatics();
    LogSink::SetStderrEnabled(_stderrWas);
}

void HeadlessApp::LoadScene(const std::string& registeredName)
{
    if (!_engine->LoadSceneNow(registeredName))
        ADD_FAILURE() << "no scene registered as " << registeredName;
}

void HeadlessApp::LoadScene(Scene::Builder builder, std::string name)
{
    _engine->LoadSceneNow(std::move(builder), std::move(name));
}

void HeadlessApp::StepFrame()
{
    // The clock moves first, so the frame already sees its new time.
    _clock->AdvanceReal(_frameTime);
    FrameLoop::RunFrame(_frameTime);
    ++_frameCount;
    // The list is moved out before it runs, so an injection that adds another leaves it for the
    // next frame. The clear puts the moved-from vector into a known empty state.
    auto pending = std::move(_afterNextFrame);
    _afterNextFrame.clear();
    for (auto& inject : pending)
        inject();
}

void HeadlessApp::RunFrames(int32_t frames)
{
    for (int32_t frame = 0; frame < frames; ++frame)
        StepFrame();
}

void HeadlessApp::RunFor(double seconds)
{
    // The tolerance keeps 0.5 s at 1/60 s from becoming 31 frames through float rounding.
    const auto frames = static_cast<int32_t>(std::ceil(seconds / _frameTime - 1e-4));
    // Part frames round up: at 1/60 s, 0.51 s gives 30.6 and so 31 frames. Zero or negative time
    // runs none.
    RunFrames(frames);
}

bool HeadlessApp::RunUntil(const std::function<bool()>& pred, int32_t maxFrames)
{
    for (int32_t frame = 0; frame < maxFrames; ++frame) {
        if (pred())
            return true;
        StepFrame();
    }
    // One last check covers what the final frame brought about; with maxFrames 0 it is the only
    // check. The failure does not stop the test, so callers should look at the result.
    if (pred())
        return true;
    ADD_FAILURE() << "condition not met within " << maxFrames << " frames";
    return false;
}

bool HeadlessApp::PumpUntil(
    std::string_view what, const std::function<bool()>& pred, std::chrono::milliseconds bound)
{
    return testsupport::PumpFor(
        what,
        [this] {
            StepFrame();
            std::this_thread::yield();
        },
        pred, bound);
}

void HeadlessApp::Pause()
{
    FrameLoop::Pause();
}

void HeadlessApp::Resume()
{
    FrameLoop::Resume();
}

void HeadlessApp::SetScreenSize(int32_t width, int32_t height)
{
    Screen::SetSize(width, height);
}

void HeadlessApp::InjectPointer(PointerAction action, Vec2 position, int32_t id)
{
    // Any negative id takes the mouse path below, not just -1.
    if (id >= 0) {
        const TouchPhase phase = action == PointerAction::Down ? TouchPhase::Down
            : action == PointerAction::Up                      ? TouchPhase::Up
                                                               : TouchPhase::Moved;
        Input::QueueTouch(id, phase, position);
        return;
    }
    // The move is queued ahead of the button, so the press or release follows the pointer's
    // arrival at the position. A Move action queues nothing more.
    Input::QueueMouseMove(position);
    if (action == PointerAction::Down)
        Input::QueueMouseButton(MouseButton::Left, ButtonAction::Down);
    else if (action == PointerAction::Up)
        Input::QueueMouseButton(MouseButton::Left, ButtonAction::Up);
}

void HeadlessApp::InjectTap(Vec2 position)
{
    InjectPointer(PointerAction::Down, position);
    // The release is queued after the next frame has run, so a full tap needs two stepped frames:
    // the first handles the press, the second the release.
    _afterNextFrame.push_back([this, position] { InjectPointer(PointerAction::Up, position); });
}

void HeadlessApp::InjectTouch(int32_t fingerId, TouchPhase phase, Vec2 position)
{
    Input::QueueTouch(fingerId, phase, position);
}

void HeadlessApp::InjectKey(Key key, ButtonAction action)
{
    Input::QueueKey(key, action);
}

void HeadlessApp::InjectText(std::string_view utf8)
{
    Input::QueueText(utf8);
}

void HeadlessApp::InjectWheel(float steps)
{
    Input::QueueWheel({ 0.0f, steps });
}

} // namespace engine::testing
