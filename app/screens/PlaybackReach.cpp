#include "screens/PlaybackReach.h"

namespace podium {

bool PlaybackReach::IsPlayerBusy()
{
    if (_hooks.isPlayerBusy)
        return _hooks.isPlayerBusy();
    // FIXME: read ContentPlayer::isBusy once the player is part of the app.
    return false;
}

void PlaybackReach::PlayItem(const ContentItemPtr& visual, const ContentItemPtr& audio,
    const ContentItemPtr& environment, bool sendCloseEvent)
{
    if (_hooks.playItem) {
        _hooks.playItem(visual, audio, environment, sendCloseEvent);
        return;
    }
    // FIXME: hand the items to the scene's ContentPlayer once the player is part of the app.
}

void PlaybackReach::CloseContent(bool sendCloseEvent)
{
    if (_hooks.closeContent) {
        _hooks.closeContent(sendCloseEvent);
        return;
    }
    // FIXME: close through the scene's ContentPlayer once the player is part of the app; until then
    // the close event is all that follows from a close.
    if (sendCloseEvent)
        Events::Session::ContentClosed().Send();
}

bool PlaybackReach::IsFullscreen()
{
    if (_hooks.isFullscreen)
        return _hooks.isFullscreen();
    // FIXME: read the full-screen view once it is part of the app.
    return false;
}

void PlaybackReach::SetForTesting(Hooks hooks) { _hooks = std::move(hooks); }

void PlaybackReach::ResetForTesting() { _hooks = {}; }

} // namespace podium
