#pragma once

#include "engine/core/Ref.h"
#include "engine/render/RenderBackend.h"

#include <cstdint>
#include <vector>

namespace engine {
class Camera;
class Component;
} // namespace engine

namespace engine::headless {

// One camera's part of a frame: the renderers it would draw, opaque ones first (in scene order), then
// transparent ones from the farthest to the nearest.
struct CameraDraw {
    Ref<Camera> camera;
    std::vector<Ref<Component>> renderers;
};

// The headless renderer: it draws nothing and keeps no texture storage, but hands out GL names from a
// counter starting at 1 and records what each frame would have drawn, so tests can look. Main thread.
class NullRenderer : public RenderBackend {
public:
    void UploadTexture(Texture& texture) override;
    void PrepareRenderTexture(RenderTexture& target) override;
    void DeleteTexture(uint32_t glName) override;
    void DrawFrame() override;

    const std::vector<CameraDraw>& lastFrame() const { return _lastFrame; }
    // Uploads of new pixels (first ones and changes).
    int32_t uploadCount() const { return _uploadCount; }
    const std::vector<uint32_t>& deletedNames() const { return _deletedNames; }
    uint32_t lastName() const { return _lastName; }

private:
    uint32_t _lastName { 0 };
    int32_t _uploadCount { 0 };
    std::vector<uint32_t> _deletedNames;
    std::vector<CameraDraw> _lastFrame;
};

} // namespace engine::headless
