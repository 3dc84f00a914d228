/*
 * Keeps one process-wide render state and ties it to the running engine: installing adds two
 * render-phase hooks, one drawing through the current back end and one draining the render events,
 * plus a shutdown hook that undoes both. Setting a back end installs first, then swaps it in and
 * moves the generation on, which textures compare before freeing a GPU name. The window size sits
 * in the same state but survives shutdown.
 */
#include "engine/render/Render.h"

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/render/RenderEvents.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

constexpr int32_t DefaultWindowWidth = 1080;
constexpr int32_t DefaultWindowHeight = 1920;

struct RenderState {
    bool installed { false };
    std::vector<HookId> hooks;
    std::unique_ptr<RenderBackend> backend;
    // Starts at 1, so a texture whose name generation is still 0 never matches.
    uint64_t generation { 1 };
    int32_t windowWidth { DefaultWindowWidth };
    int32_t windowHeight { DefaultWindowHeight };
};

RenderState& State()
{
    static RenderState state;
    return state;
}

void Uninstall()
{
    RenderState& state = State();
    for (HookId hook : state.hooks)
        FrameLoop::RemovePhaseHook(hook);
    state.hooks.clear();
    state.installed = false;
    state.backend.reset();
    // Events still queued belong to the engine (and GL context) that is going.
    RenderEvents::DiscardPending();
    // GPU names given out before this point no longer match, so textures that outlive the engine
    // drop them without a delete call.
    ++state.generation;
}

} // namespace

void Render::Install()
{
    RenderState& state = State();
    if (state.installed || !Engine::instance() || !IsMainThread())
        return;
    state.installed = true;
    state.hooks.push_back(FrameLoop::AddPhaseHook(
        Phase::Render,
        [] {
            // Looked up on each draw, so swapping or removing the back end needs no new hook.
            if (RenderBackend* current = Render::backend())
                current->DrawFrame();
        },
        DrawOrder));
    state.hooks.push_back(FrameLoop::AddPhaseHook(
        Phase::Render, [] { RenderEvents::Drain(); }, EventDrainOrder));
    // The hooks and the back end belong to this engine; the next one installs afresh.
    Engine::instance()->AddShutdownHook([] { Uninstall(); });
}

void Render::SetBackend(std::unique_ptr<RenderBackend> backend)
{
    if (!CheckMainThread("Render::SetBackend"))
        return;
    Install();
    RenderState& state = State();
    state.backend = std::move(backend);
    ++state.generation;
}

RenderBackend* Render::backend()
{
    return State().backend.get();
}

uint64_t Render::backendGeneration()
{
    return State().generation;
}

int32_t Render::windowWidth()
{
    return State().windowWidth;
}

int32_t Render::windowHeight()
{
    return State().windowHeight;
}

void Render::SetWindowSize(int32_t width, int32_t height)
{
    RenderState& state = State();
    state.windowWidth = std::max(width, 0);
    state.windowHeight = std::max(height, 0);
}

void Render::ResetForTesting()
{
    Uninstall();
    State().windowWidth = DefaultWindowWidth;
    State().windowHeight = DefaultWindowHeight;
}

} // namespace engine
