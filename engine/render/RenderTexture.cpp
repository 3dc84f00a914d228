/*
 * Builds render targets that carry a size and depth but no pixels.
 */
#include "engine/render/RenderTexture.h"

namespace engine {

std::shared_ptr<RenderTexture> RenderTexture::Create(int32_t width, int32_t height, int32_t depthBits)
{
    auto target = std::make_shared<RenderTexture>();
    target->_renderTarget = true;
    target->_format = TextureFormat::RGBA8;
    // 0 or less gives 0, 1 to 16 gives 16, and larger values give 24, so 32 becomes 24.
    target->_depthBits = depthBits <= 0 ? 0 : depthBits <= 16 ? 16 : 24;
    if (width > 0 && height > 0 && width <= MaxSide && height <= MaxSide
        && static_cast<int64_t>(width) * height <= MaxPixels) {
        target->_width = width;
        target->_height = height;
    }
    target->_revision = 1;
    return target;
}

} // namespace engine
