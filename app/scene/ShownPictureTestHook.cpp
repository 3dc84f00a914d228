/*
 * Logs picture changes by comparing what each screen draws now with what was remembered for it a
 * frame earlier. OnStart opens the file and registers AfterPresent as a render phase hook, and
 * OnDestroy removes it. If the file cannot be opened, no hook is registered and nothing is
 * recorded.
 */
#include "scene/ShownPictureTestHook.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "foundation/Log.h"

#include <chrono>
#include <cstdio>
#include <limits>

namespace podium {

void ShownPictureTestHook::OnStart()
{
    _out = std::make_shared<std::ofstream>(file, std::ios::app);
    if (!*_out) {
        Log::Warning("[ShownPictureTestHook] Cannot write " + file.string());
        return;
    }
    // Last in the render phase: after the swap that presents the frame.
    _hook = engine::FrameLoop::AddPhaseHook(
        engine::Phase::Render, [this] { AfterPresent(); }, std::numeric_limits<int32_t>::max());
}

void ShownPictureTestHook::OnDestroy()
{
    // The hook captures this object, so it must go before the object does. The id is still 0 when
    // opening the file failed.
    if (_hook)
        engine::FrameLoop::RemovePhaseHook(_hook);
    _hook = 0;
}

void ShownPictureTestHook::AfterPresent()
{
    const double now
        = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const engine::MeshRenderer* screens[2] = { flatScreen.get(), sphereScreen.get() };
    const char* names[2] = { "flat", "360" };
    for (size_t index = 0; index < 2; ++index) {
        const engine::MeshRenderer* screen = screens[index];
        const engine::Texture* texture = nullptr;
        if (screen && screen->enabled() && screen->sceneObject().activeInHierarchy() && screen->material())
            texture = screen->material()->texture().get();
        Drawn drawn;
        if (texture && texture->width() > 0)
            drawn = { texture, texture->revision() };
        if (drawn == _drawn[index])
            continue;
        // Remembered before the empty check, so a screen that is hidden and then shows the same
        // texture and revision again gets a new line.
        _drawn[index] = drawn;
        if (!drawn.texture)
            continue;
        char line[160];
        std::snprintf(line, sizeof(line), "shown %s frame %lld at %.6f %dx%d\n", names[index],
            static_cast<long long>(engine::Time::frameCount()), now, texture->width(), texture->height());
        *_out << line << std::flush;
    }
}

} // namespace podium
