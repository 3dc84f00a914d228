/*
 * Creates, refreshes, binds and deletes the GL textures behind engine textures, raw RGBA images
 * and render targets. Bind calls Upload first, so changed pixels reach GL the next time a texture
 * is used, and it falls back to a white pixel when there is nothing to show. Render targets go
 * through PrepareTarget, which records their framebuffer and depth buffer under the colour
 * texture's name; BindTarget and Delete look them up by that name. Texture work happens on unit 0
 * and leaves the texture bound there.
 */
#include "engine/backend/gl/GlTextures.h"

#include "engine/core/LogSink.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

#include <string>

namespace engine::gl {

namespace {

// Mipmapped variants are chosen only when the texture has mip levels, since sampling missing
// levels makes it incomplete. With mipmaps, Trilinear blends two levels, while the other non-Point
// filter takes the nearest level.
GLint MinFilter(FilterMode filter, bool mipmaps)
{
    if (filter == FilterMode::Point)
        return mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    if (!mipmaps)
        return GL_LINEAR;
    return filter == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
}

GLint Wrap(WrapMode wrap)
{
    switch (wrap) {
    case WrapMode::Repeat:
        return GL_REPEAT;
    case WrapMode::Mirror:
        return GL_MIRRORED_REPEAT;
    case WrapMode::Clamp:
        break;
    }
    return GL_CLAMP_TO_EDGE;
}

} // namespace

GlTextures::GlTextures(const GlFunctions& gl)
    : _gl(gl)
{
    const uint8_t white[4] = { 255, 255, 255, 255 };
    _white = UploadRgba(white, 1, 1, false);
}

// Frees only the render targets and the white pixel. Other textures are not tracked here, so their
// holders pass them to Delete while this object is alive.
GlTextures::~GlTextures()
{
    for (auto& [name, target] : _targets) {
        _gl.glDeleteFramebuffers(1, &target.framebuffer);
        _gl.glDeleteRenderbuffers(1, &target.depth);
        const GLuint colour = name;
        _gl.glDeleteTextures(1, &colour);
    }
    _gl.glDeleteTextures(1, &_white);
}

// Returns a new name that the caller owns, or 0 when there are no pixels or no area.
uint32_t GlTextures::UploadRgba(const uint8_t* rgba, int32_t width, int32_t height, bool mipmaps)
{
    if (!rgba || width <= 0 || height <= 0)
        return 0;
    GLuint name = 0;
    _gl.glGenTextures(1, &name);
    _gl.glActiveTexture(GL_TEXTURE0);
    _gl.glBindTexture(GL_TEXTURE_2D, name);
    _gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    _gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (mipmaps)
        _gl.glGenerateMipmap(GL_TEXTURE_2D);
    // GL's default minifying filter expects mipmaps, so a single-level texture needs this set
    // before it can be sampled.
    _gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    _gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    _gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    _gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

// Brings the GL copy up to date, and returns early if the revision last uploaded is still current.
// External textures are left to their owner.
void GlTextures::Upload(Texture& texture)
{
    if (texture.isExternal() || texture.width() == 0 || texture.height() == 0)
        return;
    if (texture.isRenderTexture()) {
        PrepareTarget(static_cast<RenderTexture&>(texture));
        return;
    }
    if (texture.glName() != 0 && texture.uploadedRevision() == texture.revision())
        return;
    const auto pixels = texture.pixels();
    const size_t expected = static_cast<size_t>(texture.width()) * static_cast<size_t>(texture.height())
        * static_cast<size_t>(BytesPerPixel(texture.format()));
    // glTexImage2D reads as many bytes as size and format imply, so a buffer of another length
    // must not reach it.
    if (pixels.size() != expected)
        return;
    // An existing name is reused, so anything holding the name sees the new pixels.
    GLuint name = texture.glName();
    if (name == 0)
        _gl.glGenTextures(1, &name);
    const bool rgb = texture.format() == TextureFormat::RGB8;
    _gl.glActiveTexture(GL_TEXTURE0);
    _gl.glBindTexture(GL_TEXTURE_2D, name);
    // RGB rows need not be multiples of four bytes: at width 3 a row is 9 bytes, and the default
    // alignment of 4 would step 12.
    _gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    _gl.glTexImage2D(GL_TEXTURE_2D, 0, rgb ? GL_RGB8 : GL_RGBA8, texture.width(), texture.height(), 0,
        rgb ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (texture.mipmaps())
        _gl.glGenerateMipmap(GL_TEXTURE_2D);
    ApplySampling(texture);
    texture.setGlName(name, texture.revision());
}

// Allocates storage once; a target that already has a name is left alone. The new pixels are
// undefined until something clears or draws them.
void GlTextures::PrepareTarget(RenderTexture& target)
{
    if (target.glName() != 0 || target.width() == 0 || target.height() == 0)
        return;
    GLuint colour = 0;
    _gl.glGenTextures(1, &colour);
    _gl.glActiveTexture(GL_TEXTURE0);
    _gl.glBindTexture(GL_TEXTURE_2D, colour);
    _gl.glTexImage2D(
        GL_TEXTURE_2D, 0, GL_RGBA8, target.width(), target.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    _gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    _gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    _gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    _gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    Target storage;
    _gl.glGenFramebuffers(1, &storage.framebuffer);
    _gl.glBindFramebuffer(GL_FRAMEBUFFER, storage.framebuffer);
    _gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    // Without depth bits no renderbuffer is attached. More than 16 bits selects the 24-bit format,
    // so 24 and 32 both get 24.
    if (target.depthBits() > 0) {
        _gl.glGenRenderbuffers(1, &storage.depth);
        _gl.glBindRenderbuffer(GL_RENDERBUFFER, storage.depth);
        _gl.glRenderbufferStorage(GL_RENDERBUFFER,
            target.depthBits() > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, target.width(),
            target.height());
        _gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, storage.depth);
    }
    const GLenum status = _gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Leaves the window framebuffer bound, so a caller that wants to draw into the target binds it
    // afterwards, as BindTarget does.
    _gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        LogSink::Error("[GL] render target " + std::to_string(target.width()) + "x"
            + std::to_string(target.height()) + " is incomplete [" + std::to_string(status) + "]");
    _targets[colour] = storage;
    target.setGlName(colour, target.revision());
}

// Handles plain textures and render targets alike. Zero is ignored, so callers may pass a name
// never set, and the shared white pixel is kept.
void GlTextures::Delete(uint32_t name)
{
    if (name == 0 || name == _white)
        return;
    if (auto found = _targets.find(name); found != _targets.end()) {
        _gl.glDeleteFramebuffers(1, &found->second.framebuffer);
        if (found->second.depth)
            _gl.glDeleteRenderbuffers(1, &found->second.depth);
        _targets.erase(found);
    }
    const GLuint texture = name;
    _gl.glDeleteTextures(1, &texture);
}

// Makes the texture current for the next draw, uploading it if needed. Null, or a texture still
// without a name, binds white.
void GlTextures::Bind(Texture* texture)
{
    if (texture)
        Upload(*texture);
    if (!texture || texture->glName() == 0 || texture->width() == 0) {
        BindWhite();
        return;
    }
    _gl.glActiveTexture(GL_TEXTURE0);
    _gl.glBindTexture(GL_TEXTURE_2D, texture->glName());
    // Applied on each bind, so a filter or wrap change takes effect without a new pixel revision.
    if (!texture->isExternal()) // an external texture's owner set its sampling
        ApplySampling(*texture);
}

// Acts on the texture bound to the active unit, so the caller binds it first. Render textures get
// only level 0 here, so their mipmap flag is ignored.
void GlTextures::ApplySampling(const Texture& texture) const
{
    const bool mipmaps = texture.mipmaps() && !texture.isRenderTexture();
    _gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(texture.filter(), mipmaps));
    _gl.glTexParameteri(
        GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.filter() == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
    _gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(texture.wrap()));
    _gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(texture.wrap()));
}

void GlTextures::BindWhite() const
{
    _gl.glActiveTexture(GL_TEXTURE0);
    _gl.glBindTexture(GL_TEXTURE_2D, _white);
}

// Creates the target on first use. A target with no area gets no storage and returns false with
// the framebuffer binding untouched; setting the viewport is left to the caller.
bool GlTextures::BindTarget(RenderTexture& target)
{
    PrepareTarget(target);
    auto found = _targets.find(target.glName());
    if (found == _targets.end())
        return false;
    _gl.glBindFramebuffer(GL_FRAMEBUFFER, found->second.framebuffer);
    return true;
}

} // namespace engine::gl
