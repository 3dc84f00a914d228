#pragma once

#include <cstdint>

namespace engine {

class RenderTexture;
class Texture;

// What draws: the OpenGL back end on the desktop, the null renderer in headless runs. Main thread only
// (on the desktop the main thread holds the GL context). Render owns the installed one.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Gives the texture a GPU name when it has none and uploads its pixels when its revision differs from
    // the uploaded one; both go back through Texture::setGlName. External textures are left alone.
    virtual void UploadTexture(Texture& texture) = 0;
    // Colour and depth storage of the target's size, named through Texture::setGlName.
    virtual void PrepareRenderTexture(RenderTexture& target) = 0;
    // Frees a name this back end gave out (a texture or a render target).
    virtual void DeleteTexture(uint32_t glName) = 0;
    // Phase 7, after the UI has built its draw list: every enabled camera by order into its target or the
    // window, then the screen-space UI. The render-event queue drains after this returns.
    virtual void DrawFrame() = 0;
};

} // namespace engine
