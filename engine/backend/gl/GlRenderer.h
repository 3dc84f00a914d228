#pragma once

#include "engine/render/RenderBackend.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::gl {

// The OpenGL 3.3 core renderer. Each frame: every enabled camera by order into its render texture or the
// window (clear, opaque renderers, transparent ones back to front, then the world-space canvases it sees),
// then the screen-space canvases in draw order, in window pixels. While it lives it is also the native
// texture library's uploader, so that library's render events make real textures. Main thread, with the
// GL context current from creation to destruction.
class GlRenderer final : public RenderBackend {
public:
    using Lookup = void* (*)(const char* name);

    // A renderer for the current context; null (Error logged) when the context cannot give GL 3.3 core.
    static std::unique_ptr<GlRenderer> Create(Lookup lookup);
    ~GlRenderer() override;

    void UploadTexture(Texture& texture) override;
    void PrepareRenderTexture(RenderTexture& target) override;
    void DeleteTexture(uint32_t glName) override;
    void DrawFrame() override;

    // The window's pixels as drawn so far this frame (call before the buffers swap): RGBA8, rows bottom
    // first, Render::windowWidth() × Render::windowHeight().
    std::vector<uint8_t> ReadWindowPixels() const;

    struct State;

private:
    explicit GlRenderer(std::unique_ptr<State> state);

    std::unique_ptr<State> _state;
};

} // namespace engine::gl
