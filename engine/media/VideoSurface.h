#pragma once

#include "engine/core/Component.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Ref.h"
#include "engine/media/MediaPlayer.h"

namespace engine {

// Shows a player's picture on its object's MeshRenderer: while active and enabled it puts the player's
// video texture on the renderer's first material at phase 0 of every frame and sets that material's UV
// transform for the player's stereo packing (the left eye). Disabling it leaves the material as it was.
class VideoSurface : public Cloneable<VideoSurface> {
public:
    VideoSurface() = default;
    VideoSurface(const VideoSurface& other)
        : Cloneable<VideoSurface>(other)
        , _player(other._player)
    {
    }

    const Ref<MediaPlayer>& player() const { return _player; }
    void setPlayer(Ref<MediaPlayer> player) { _player = std::move(player); }

    // The phase-0 work, also callable directly.
    void Apply();

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

private:
    void RemoveHook();

    Ref<MediaPlayer> _player;
    HookId _hook { 0 };
};

} // namespace engine
