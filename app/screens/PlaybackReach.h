#pragma once

#include "foundation/Events.h"
#include "playback/Fwd.h"

#include <functional>

namespace podium {

// The screens' direct calls into playback, in one place: the content player's busy state, playing a
// quiz question's items and closing what it shows, and whether the content is full screen. Everything
// else between the screens and playback travels on the Events channels. Screen tests stand in for the
// player here, so their frames stay exact. Main thread only.
class PlaybackReach {
public:
    // True while the player still loads the images of the entry it was last given.
    static bool IsPlayerBusy();
    static void PlayItem(ContentPlayer* player, const ContentItemPtr& visual, const ContentItemPtr& audio,
        const ContentItemPtr& environment, bool sendCloseEvent);
    static void CloseContent(ContentPlayer* player, bool sendCloseEvent);
    static bool IsFullscreen(const FullscreenHandler* handler);

    // Stand-ins for the player and the full-screen view in screen tests; an empty member keeps the
    // real one.
    struct Hooks {
        std::function<bool()> isPlayerBusy;
        std::function<void(const ContentItemPtr&, const ContentItemPtr&, const ContentItemPtr&, bool)> playItem;
        std::function<void(bool)> closeContent;
        std::function<bool()> isFullscreen;
    };
    static void SetForTesting(Hooks hooks);
    static void ResetForTesting();

private:
    static inline Hooks _hooks;
};

} // namespace podium
