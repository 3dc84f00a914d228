#pragma once

#include "engine/render/RenderBackend.h"

#include <cstdint>
#include <memory>

namespace engine {

// The render module's per-frame work and its back end. Install (idempotent, main thread, needs a live
// Engine) hooks phase 7: the back end draws after the UI has built its draw list, then RenderEvents drain.
// The hooks and the back end belong to the live Engine and go with it.
class Render {
public:
    static void Install();

    // Installs (and owns) the back end; null removes it. Without one nothing is drawn or uploaded.
    static void SetBackend(std::unique_ptr<RenderBackend> backend);
    static RenderBackend* backend();
    // Changes with every SetBackend, so a GPU name from an earlier back end is never handed to a later one.
    static uint64_t backendGeneration();

    // The window's drawable pixels, which cameras without a target fill (1080 × 1920 until a back end or
    // the screen sets it).
    static int32_t windowWidth();
    static int32_t windowHeight();
    static void SetWindowSize(int32_t width, int32_t height);

    // Hook orders within phase 7 (the UI's draw list is built at order 0).
    static constexpr int32_t DrawOrder = 100;
    static constexpr int32_t EventDrainOrder = 1000;

    static void ResetForTesting();
};

} // namespace engine
