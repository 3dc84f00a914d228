#pragma once

#include "engine/backend/gl/GlFunctions.h"

#include <cstdint>
#include <map>

namespace engine {
class RenderTexture;
class Texture;
} // namespace engine

namespace engine::gl {

// GPU storage for textures and render targets. A texture's pixels go up when its revision differs from
// the uploaded one; a render target is a colour texture (its name is the RenderTexture's glName) with a
// depth renderbuffer on a framebuffer. Main thread, with the context current.
class GlTextures {
public:
    explicit GlTextures(const GlFunctions& gl);
    ~GlTextures();
    GlTextures(const GlTextures&) = delete;
    GlTextures& operator=(const GlTextures&) = delete;

    void Upload(Texture& texture);
    void PrepareTarget(RenderTexture& target);
    void Delete(uint32_t name);

    // Binds the texture's storage to unit 0 (uploading first when needed); without a usable texture the
    // 1 × 1 white one, so untextured draws show their colour.
    void Bind(Texture* texture);
    void BindWhite() const;
    // Binds the target's framebuffer; false when it cannot be drawn into.
    bool BindTarget(RenderTexture& target);

    // For the native texture library's uploader hook: RGBA8 rows bottom first.
    uint32_t UploadRgba(const uint8_t* rgba, int32_t width, int32_t height, bool mipmaps);

private:
    struct Target {
        GLuint framebuffer { 0 };
        GLuint depth { 0 };
    };

    // Filter and wrap of the bound texture from the texture's settings.
    void ApplySampling(const Texture& texture) const;

    const GlFunctions& _gl;
    GLuint _white { 0 };
    // Render targets by their colour texture's name.
    std::map<uint32_t, Target> _targets;
};

} // namespace engine::gl
