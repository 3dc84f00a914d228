#include "support/AppStatics.h"

#include "content/accounts/Billing.h"
#include "content/accounts/ServerParams.h"
#include "content/accounts/SystemEventDB.h"
#include "content/cache/Cache.h"
#include "content/crypto/Cryptor.h"
#include "content/server/ContentServer.h"
#include "content/stores/ContentDB.h"
#include "content/stores/PlaylistDB.h"
#include "content/stores/TagDB.h"
#include "engine/testing/ResetStatics.h"
#include "foundation/DelayedCall.h"
#include "foundation/Events.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/LogHandler.h"
#include "foundation/Settings.h"
#include "foundation/ThreadDispatcher.h"
#include "link/ContentWebServer.h"
#include "link/ServerIpBroadcaster.h"
#include "playback/AndroidNativeTextureLoader.h"
#include "playback/ImageLoader.h"
#include "playback/MainCamera.h"
#include "screens/PlaybackReach.h"
#include "screens/PlaylistListItem.h"
#include "toolkit/Message.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiSound.h"
#include "toolkit/UiToggles.h"

namespace podium::testing {

void ResetAppStatics()
{
    // What runs on threads of its own stops first, so nothing it does lands in state reset below:
    // the server client's requests, the file server and the announcer's sockets.
    ContentServer::ResetForTesting();
    ContentWebServer::ResetForTesting();
    ServerIpBroadcaster::ResetForTesting();

    // The layers from the top down, each before the ones it uses.
    PlaybackReach::ResetForTesting();
    PlaylistListItem::ResetForTesting();
    ImageLoader::ResetForTesting();
    AndroidNativeTextureLoader::SetApiForTesting(nullptr);
    MainCamera::ResetForTesting();
    UiButtons::ResetForTesting();
    UiToggles::ResetForTesting();
    Message::ResetForTesting();
    UiSound::ResetForTesting();

    ContentDB::ResetForTesting();
    PlaylistDB::ResetForTesting();
    TagDB::ResetForTesting();
    Billing::ResetForTesting();
    ServerParams::ResetForTesting();
    SystemEventDB::ResetForTesting();
    Cache::ResetForTesting();
    Cryptor::ClearMasterKey();

    Globals::ResetForTesting();
    Settings::ResetForTesting();
    LogHandler::ResetForTesting();
    Log::ResetForTesting();
    ThreadDispatcher::ResetForTesting();
    DelayedCall::ResetForTesting();
    Events::ResetForTesting();

    engine::testing::ResetEngineStatics();
}

} // namespace podium::testing
