/*
 * Copies a player's picture onto a mesh material once per frame, through a frame-loop hook held
 * from activation until deactivation or destruction.
 */
#include "engine/media/VideoSurface.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void VideoSurface::Apply()
{
    MediaPlayer* player = _player.get();
    if (!player)
        return;
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer)
        return;
    const std::shared_ptr<Material> material = renderer->material();
    if (!material)
        return;
    // Compared each frame, so a texture the player has swapped is picked up and an unchanged one
    // is not set again.
    if (material->texture() != player->videoTexture())
        material->setTexture(player->videoTexture());
    player->SetupMaterial(*material);
}

void VideoSurface::OnActivate()
{
    RemoveHook();
    _hook = FrameLoop::AddPhaseHook(Phase::Begin, [self = Ref<VideoSurface>(*this)] {
        if (VideoSurface* surface = self.get(); surface && surface->IsActiveAndEnabled())
            surface->Apply();
    });
}

void VideoSurface::OnDeactivate()
{
    RemoveHook();
}

void VideoSurface::OnDestroy()
{
    RemoveHook();
}

void VideoSurface::RemoveHook()
{
    // Zero means no hook, so deactivation followed by destruction removes it only once.
    if (_hook == 0)
        return;
    FrameLoop::RemovePhaseHook(_hook);
    _hook = 0;
}

} // namespace engine
