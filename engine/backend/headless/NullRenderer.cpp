/*
 * Works out what each frame would draw without touching a graphics API. DrawFrame takes the
 * cameras in order, has Collect gather the renderers each one sees, sorts them and stores the
 * result in the frame record, then visits the UI's textures. Textures and render targets draw
 * their names from one shared counter, so the two kinds do not collide.
 */
#include "engine/backend/headless/NullRenderer.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Ui.h"

#include <algorithm>

namespace engine::headless {

namespace {

// Sorting record for one camera; distance runs from the camera's position to the centre of the
// renderer's bounds.
struct Candidate {
    Component* renderer;
    bool transparent;
    float distance;
};

template <typename R>
void Collect(const Camera& camera, std::vector<Candidate>& candidates, NullRenderer& backend)
{
    const Vec3 eye = camera.transform().position();
    for (R* renderer : FindAll<R>(Inactive::Skip)) {
        if (!renderer->IsActiveAndEnabled() || !renderer->mesh())
            continue;
        if (!InLayerMask(camera.layerMask(), renderer->sceneObject().layer()))
            continue;
        bool transparent = false;
        for (const auto& material : renderer->materials()) {
            if (!material)
                continue;
            // One transparent material makes the whole renderer transparent. The loop still runs
            // to the end, because the remaining materials' textures need uploading too.
            transparent = transparent || material->isTransparent();
            if (material->texture())
                backend.UploadTexture(*material->texture());
        }
        candidates.push_back({ renderer, transparent, Distance(renderer->bounds().center, eye) });
    }
}

} // namespace

void NullRenderer::UploadTexture(Texture& texture)
{
    if (texture.isExternal() || texture.width() == 0)
        return;
    // A render target only gets a name and does not count as an upload.
    if (texture.isRenderTexture()) {
        PrepareRenderTexture(static_cast<RenderTexture&>(texture));
        return;
    }
    if (texture.glName() != 0 && texture.uploadedRevision() == texture.revision())
        return;
    // A changed texture keeps its name: name 3 going from revision 1 to 2 stays 3, while the
    // upload count rises by one.
    const uint32_t name = texture.glName() != 0 ? texture.glName() : ++_lastName;
    ++_uploadCount;
    texture.setGlName(name, texture.revision());
}

void NullRenderer::PrepareRenderTexture(RenderTexture& target)
{
    if (target.glName() != 0 || target.width() == 0)
        return;
    target.setGlName(++_lastName, target.revision());
}

void NullRenderer::DeleteTexture(uint32_t glName)
{
    // The name is only noted down; the counter does not go back, so it is not handed out again.
    _deletedNames.push_back(glName);
}

void NullRenderer::DrawFrame()
{
    _lastFrame.clear();
    for (Camera* camera : Camera::AllByOrder()) {
        if (camera->target())
            PrepareRenderTexture(*camera->target());
        std::vector<Candidate> candidates;
        Collect<MeshRenderer>(*camera, candidates, *this);
        Collect<SkinnedRenderer>(*camera, candidates, *this);
        // Stable, so opaque renderers keep the order they were collected in, mesh renderers before
        // skinned ones.
        std::stable_partition(
            candidates.begin(), candidates.end(), [](const Candidate& c) { return !c.transparent; });
        auto firstTransparent = std::find_if(
            candidates.begin(), candidates.end(), [](const Candidate& c) { return c.transparent; });
        // Only the transparent tail is sorted: distances 2, 9, 5 become 9, 5, 2, and equal ones
        // keep their order.
        std::stable_sort(firstTransparent, candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.distance > b.distance; });
        CameraDraw draw;
        draw.camera = Ref<Camera>(*camera);
        for (const Candidate& candidate : candidates)
            draw.renderers.push_back(Ref<Component>(*candidate.renderer));
        _lastFrame.push_back(std::move(draw));
    }
    // The UI's textures get names too, as the GL renderer would give them.
    for (const UiDrawItem& item : Ui::drawList()) {
        Graphic* graphic = item.graphic.get();
        if (auto* image = dynamic_cast<Image*>(graphic); image && image->texture())
            UploadTexture(*image->texture());
        if (auto* raw = dynamic_cast<RawImage*>(graphic); raw && raw->texture())
            UploadTexture(*raw->texture());
    }
}

} // namespace engine::headless
