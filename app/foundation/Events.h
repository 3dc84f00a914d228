#pragma once

#include "foundation/MainThreadSmartEvent.h"
#include "foundation/SmartEvent.h"

#include <cstdint>
#include <memory>
#include <string>

namespace podium {

// The records the channels carry, defined by the content and link subsystems. Channels hold and pass
// them as std::shared_ptr; an empty pointer is a null reference and reaches every listener as it is.
class User;
class ContentItem;
class Playlist;
class PlaylistContentItem;
class Tag;
class ClientHandler;
class LinkPeer;

namespace NetMessageSystem {
class INetMessage;
class PlayVideo;
class PlayAudio;
class LoadImage;
class LoadModel;
class ModelTransform;
class ClearScreen;
class ContentFilesDownloadedInfoRequest;
class ContentFilesDownloadedInfo;
class ContentFilesDownload;
class ContentFilesCancelDownload;
} // namespace NetMessageSystem

using UserPtr = std::shared_ptr<User>;
using ContentItemPtr = std::shared_ptr<ContentItem>;
using PlaylistPtr = std::shared_ptr<Playlist>;
using PlaylistContentItemPtr = std::shared_ptr<PlaylistContentItem>;
using TagPtr = std::shared_ptr<Tag>;
using ClientHandlerPtr = std::shared_ptr<ClientHandler>;
using LinkPeerPtr = std::shared_ptr<LinkPeer>;
using NetMessagePtr = std::shared_ptr<NetMessageSystem::INetMessage>;

// The app-wide channels of the event bus, in four groups: Events itself (account, stores, messages,
// download speed), Events::Session (the presenting session), Events::Quiz and Events::NetMessages (the
// presenter-viewer link). Each channel is reached through its function, `Events::LogIn().Send(user)`;
// a group's channels are created together on the group's first use and never destroyed. The channels
// themselves, with what each carries and means, are listed once in EventsChannels.def.
//
// Every channel is sent and heard on the main thread, except Events::DownloadSpeed: download threads
// send it, and it carries the value over to the main thread before any listener runs.
struct Events {
#define PODIUM_EVENTS_CHANNEL(Name, ...) static __VA_ARGS__& Name();
#include "foundation/EventsChannels.def"

    struct Session {
#define PODIUM_SESSION_CHANNEL(Name, ...) static __VA_ARGS__& Name();
#include "foundation/EventsChannels.def"
        static void ResetForTesting();
    };

    struct Quiz {
#define PODIUM_QUIZ_CHANNEL(Name, ...) static __VA_ARGS__& Name();
#include "foundation/EventsChannels.def"
        static void ResetForTesting();
    };

    struct NetMessages {
#define PODIUM_NET_MESSAGES_CHANNEL(Name, ...) static __VA_ARGS__& Name();
#include "foundation/EventsChannels.def"
        static void ResetForTesting();
    };

    // Drops every subscription of every channel in the four groups (tests).
    static void ResetForTesting();
    // The number of channels in the catalogue.
    static constexpr int ChannelCount = 0
#define PODIUM_EVENTS_CHANNEL(Name, ...) +1
#define PODIUM_SESSION_CHANNEL(Name, ...) +1
#define PODIUM_QUIZ_CHANNEL(Name, ...) +1
#define PODIUM_NET_MESSAGES_CHANNEL(Name, ...) +1
#include "foundation/EventsChannels.def"
        ;
};

} // namespace podium
