#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/media/Fwd.h"

#include <memory>

namespace podium {

using UiSoundClipPtr = std::shared_ptr<const engine::SoundClip>;

// The one-shot sounds of the controls (hover, press, click, on, off). Main thread only.
class UiSound {
public:
    // Plays the clip at the point 0.01 units from the listener toward the source. Without a listener
    // in the scene it plays at the source position: one-shots are not positioned, so it is heard at
    // its volume either way (the missing listener is logged once). A null clip does nothing.
    static void PlayOneShot(const UiSoundClipPtr& clip, const engine::Ref<engine::Transform>& listener,
        engine::Vec3 sourcePosition, float volume);

    // The transform of the scene's first SoundListener, or an empty handle.
    static engine::Ref<engine::Transform> FindListener();

    static void ResetForTesting();
};

} // namespace podium
