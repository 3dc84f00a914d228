#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"

#include <memory>
#include <string>

namespace engine {
class Transform;
}

namespace podium {

// A sound a control plays once (hover, press, click, on, off), named by its file.
struct UiSoundClip {
    std::string path;
};
using UiSoundClipPtr = std::shared_ptr<const UiSoundClip>;

// Marks where the scene hears from. Controls take the first one in the scene when they are created.
class UiAudioListener : public engine::Cloneable<UiAudioListener> { };

// The road from the controls to the audio output. The engine has no one-shot player yet, so the
// app installs one here; with none installed, sounds are skipped (logged once). Main thread only.
class UiSound {
public:
    class Player {
    public:
        virtual ~Player() = default;
        virtual void PlayOneShotAt(const UiSoundClip& clip, engine::Vec3 point, float volume) = 0;
    };

    static void SetPlayer(std::shared_ptr<Player> player);
    static Player* player();

    // Plays the clip just in front of the listener toward the source, so it is heard at full
    // volume from the source's side. Without a listener it plays at the source position, which the
    // one-shot player does not attenuate: the sound is heard at its volume either way.
    static void PlayOneShot(const UiSoundClipPtr& clip, const engine::Ref<engine::Transform>& listener,
        engine::Vec3 sourcePosition, float volume);

    // The first UiAudioListener's transform in the scene, or an empty handle.
    static engine::Ref<engine::Transform> FindListener();

    static void ResetForTesting();
};

} // namespace podium
