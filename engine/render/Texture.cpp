/*
 * Holds CPU pixels with a revision counter and manages the life of the matching GPU name. Content
 * changes raise the revision, which the back end compares with the uploaded one. A name is stored
 * with the back end generation that gave it; releasing it goes straight to the back end on the
 * main thread and through the render events from elsewhere. External and render-target textures
 * refuse decoding, pixel replacement and resizing.
 */
#include "engine/render/Texture.h"

#include "engine/core/Thread.h"
#include "engine/render/Render.h"
#include "engine/render/RenderEvents.h"
#include "native-texture-loader/ImageDecoder.h"

#include <algorithm>

namespace engine {

namespace {

bool FitsCaps(int32_t width, int32_t height)
{
    // The product is taken in 64 bits and checked apart from the sides: 16384 × 16384 passes the
    // side limit, but its 268435456 pixels exceed the 67108864 allowed.
    return width > 0 && height > 0 && width <= Texture::MaxSide && height <= Texture::MaxSide
        && static_cast<int64_t>(width) * height <= Texture::MaxPixels;
}

size_t ByteSize(int32_t width, int32_t height, TextureFormat format)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height)
        * static_cast<size_t>(BytesPerPixel(format));
}

// A texture dropped off the main thread gives its name back on the render thread instead.
void DeleteNameOnRenderThread(int32_t name)
{
    if (RenderBackend* backend = Render::backend())
        backend->DeleteTexture(static_cast<uint32_t>(name));
}

} // namespace

std::shared_ptr<Texture> Texture::Create(int32_t width, int32_t height, TextureFormat format, Mipmaps mips)
{
    auto texture = std::make_shared<Texture>();
    texture->_format = format;
    texture->_mips = mips;
    if (FitsCaps(width, height)) {
        texture->_width = width;
        texture->_height = height;
        texture->_pixels.assign(ByteSize(width, height, format), 0);
    }
    // The uploaded revision starts at 0, so a new texture already counts as needing an upload.
    texture->_revision = 1;
    return texture;
}

std::shared_ptr<Texture> Texture::WrapExternal(
    uint32_t glName, int32_t width, int32_t height, TextureFormat format, Mipmaps mips, bool linear)
{
    auto texture = std::make_shared<Texture>();
    texture->_external = true;
    texture->_glName = glName;
    texture->_width = std::max(width, 0);
    texture->_height = std::max(height, 0);
    texture->_format = format;
    texture->_mips = mips;
    texture->_linear = linear;
    return texture;
}

Texture::~Texture()
{
    ReleaseGpuName();
}

bool Texture::Decode(std::span<const uint8_t> bytes)
{
    if (_external || _renderTarget)
        return false;
    ntl::DecodeOptions options;
    options.caps = { MaxSide, MaxPixels };
    options.channels = BytesPerPixel(_format);
    ntl::DecodeResult result = ntl::DecodeImage(bytes.data(), bytes.size(), options);
    // No member has changed yet, so a failed decode keeps the old picture and revision.
    if (!result.ok)
        return false;
    _width = result.image.width;
    _height = result.image.height;
    _pixels.assign(result.image.pixels.begin(), result.image.pixels.end());
    ++_revision;
    return true;
}

bool Texture::SetPixels(std::span<const uint8_t> pixels)
{
    // The copy below writes into the existing buffer, so the byte counts must agree exactly: a 2 ×
    // 2 RGB8 texture takes 12 bytes.
    if (_external || _renderTarget || pixels.size() != ByteSize(_width, _height, _format))
        return false;
    std::copy(pixels.begin(), pixels.end(), _pixels.begin());
    ++_revision;
    return true;
}

bool Texture::ExchangePixels(std::vector<uint8_t>& pixels)
{
    if (_external || _renderTarget || pixels.size() != ByteSize(_width, _height, _format))
        return false;
    _pixels.swap(pixels);
    ++_revision;
    return true;
}

void Texture::Resize(int32_t width, int32_t height)
{
    if (_external || _renderTarget)
        return;
    if (!FitsCaps(width, height)) {
        width = 0;
        height = 0;
    }
    _width = width;
    _height = height;
    _pixels.assign(ByteSize(width, height, _format), 0);
    ++_revision;
}

std::span<uint8_t> Texture::mutablePixels()
{
    return _pixels;
}

void Texture::Release()
{
    ReleaseGpuName();
    // ReleaseGpuName leaves an external name in place, so it is cleared here too.
    _glName = 0;
    _width = 0;
    _height = 0;
    _pixels.clear();
    _pixels.shrink_to_fit();
    ++_revision;
}

void Texture::setGlName(uint32_t name, uint64_t uploadedRevision)
{
    _glName = name;
    _uploadedRevision = uploadedRevision;
    _nameGeneration = Render::backendGeneration();
}

void Texture::ReleaseGpuName()
{
    if (_external || _glName == 0)
        return;
    const uint32_t name = _glName;
    // Cleared before the early returns below, so a second release cannot free the same name again.
    _glName = 0;
    if (_nameGeneration != Render::backendGeneration())
        return;
    if (!IsMainThread()) {
        // The texture may be gone when the event runs, so only the number travels, as the event
        // id.
        RenderEvents::Issue(DeleteNameOnRenderThread, static_cast<int32_t>(name));
        return;
    }
    if (RenderBackend* backend = Render::backend())
        backend->DeleteTexture(name);
}

} // namespace engine
