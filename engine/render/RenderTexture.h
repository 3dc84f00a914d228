#pragma once

#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>

namespace engine {

// A texture a camera draws into (the 360° and flat views, the model view) and a RawImage shows. The back
// end makes its colour and depth storage on first use; it has no CPU pixels. Main thread only.
class RenderTexture : public Texture {
public:
    // depthBits: 0, 16 or 24 (other values round up to the next of these). Sizes outside the texture caps
    // give an empty (0 × 0) target.
    static std::shared_ptr<RenderTexture> Create(int32_t width, int32_t height, int32_t depthBits = 16);

    int32_t depthBits() const { return _depthBits; }

private:
    int32_t _depthBits { 16 };
};

} // namespace engine
