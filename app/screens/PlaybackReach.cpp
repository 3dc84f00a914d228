/*
 * Sends each call to its test hook when one is set, and otherwise to the real player or
 * full-screen handler; each hook is decided on its own.
 */
#include "screens/PlaybackReach.h"

#include "playback/ContentPlayer.h"
#include "playback/FullscreenHandler.h"

namespace podium {

bool PlaybackReach::IsPlayerBusy()
{
    if (_hooks.isPlayerBusy)
        return _hooks.isPlayerBusy();
    return ContentPlayer::isBusy();
}

void PlaybackReach::PlayItem(ContentPlayer* player, const ContentItemPtr& visual, const ContentItemPtr& audio,
    const ContentItemPtr& environment, bool sendCloseEvent)
{
    if (_hooks.playItem) {
        _hooks.playItem(visual, audio, environment, sendCloseEvent);
        return;
    }
    // Without a player the request is dropped silently.
    if (player)
        player->PlayItem(visual, audio, environment, sendCloseEvent);
}

void PlaybackReach::CloseContent(ContentPlayer* player, bool sendCloseEvent)
{
    if (_hooks.closeContent) {
        _hooks.closeContent(sendCloseEvent);
        return;
    }
    if (player)
        player->CloseContent(sendCloseEvent);
}

bool PlaybackReach::IsFullscreen(const FullscreenHandler* handler)
{
    if (_hooks.isFullscreen)
        return _hooks.isFullscreen();
    // No handler counts as not full screen.
    return handler && handler->isFullScreen();
}

// Replaces the whole set, so a hook absent from the new one falls back to the real call.
void PlaybackReach::SetForTesting(Hooks hooks) { _hooks = std::move(hooks); }

void PlaybackReach::ResetForTesting() { _hooks = {}; }

} // namespace podium
