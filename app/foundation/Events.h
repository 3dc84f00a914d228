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
// a group's channels are created together on the group's first use and never destroyed.
//
// Every channel is sent and heard on the main thread, except Events::DownloadSpeed: download threads
// send it, and it carries the value over to the main thread before any listener runs.
struct Events {
    // The settings screen stored its settings.
    static SmartEvent<>& SettingsSaved();
    // A text to show the user.
    static SmartEvent<std::string>& Message();
    // A server request could not reach the server.
    static SmartEvent<>& NoInternet();
    // The user chose another interface language.
    static SmartEvent<>& LocalizationChanged();
    // A user signed in (server account or guest); the argument is Globals::user.
    static SmartEvent<UserPtr>& LogIn();
    // The user signed out.
    static SmartEvent<>& LogOut();
    // Kept in the catalogue; nothing sends or hears it.
    static SmartEvent<>& ForceLogOut();
    // A server request failed with the status "TOKEN_FAILED".
    static SmartEvent<>& UserTokenFailed();
    // Kept in the catalogue; nothing sends or hears it.
    static SmartEvent<>& ShowServerModeSelector();
    // The tag list arrived from the server.
    static SmartEvent<>& TagsLoaded();
    // The content list was replaced from JSON.
    static SmartEvent<>& ContentLoaded();
    // The content list came from the server.
    static SmartEvent<>& ContentLoadedFromServer();
    // The content list came from a URL.
    static SmartEvent<>& ContentLoadedFromUrl();
    // The content list came from the local cache file.
    static SmartEvent<>& ContentLoadedFromCache();
    // The content list was emptied.
    static SmartEvent<>& ContentCleared();
    // An item was added to the content list.
    static SmartEvent<ContentItemPtr>& ContentItemAdded();
    // An item of the content list was replaced.
    static SmartEvent<ContentItemPtr>& ContentItemUpdated();
    // An item was removed from the content list.
    static SmartEvent<ContentItemPtr>& ContentItemDeleted();
    // A playlist list (the full list or the preview list) was loaded.
    static SmartEvent<>& PlaylistLoaded();
    // The playlist list was emptied.
    static SmartEvent<>& PlaylistCleared();
    // A playlist was added.
    static SmartEvent<PlaylistPtr>& PlaylistAdded();
    // A playlist was changed.
    static SmartEvent<PlaylistPtr>& PlaylistUpdated();
    // A playlist was removed.
    static SmartEvent<PlaylistPtr>& PlaylistDeleted();
    // Every file of the playlist is in the cache.
    static SmartEvent<PlaylistPtr>& PlaylistContentDownloaded();
    // Cached files of a playlist were deleted; empty: of every playlist.
    static SmartEvent<PlaylistPtr>& PlaylistContentCleared();
    // An entry was added to a playlist.
    static SmartEvent<PlaylistContentItemPtr>& PlaylistContentItemAdded();
    // A playlist entry was changed.
    static SmartEvent<PlaylistContentItemPtr>& PlaylistContentItemUpdated();
    // An entry was removed from a playlist.
    static SmartEvent<PlaylistContentItemPtr>& PlaylistContentItemDeleted();
    // Kept in the catalogue; nothing sends or hears it.
    static SmartEvent<TagPtr>& TagUpdated();
    // Kept in the catalogue; nothing sends or hears it.
    static SmartEvent<TagPtr>& TagDeleted();
    // MiB received since the previous report, about once a second while a file downloads.
    static MainThreadSmartEvent<float>& DownloadSpeed();

    struct Session {
        // Open a playlist for presenting.
        static SmartEvent<PlaylistPtr>& LoadPlaylist();
        // Show the content preview of a playlist the user does not have.
        static SmartEvent<PlaylistPtr>& LoadPlaylistPreview();
        // The open playlist is closed.
        static SmartEvent<>& StopPlaylist();
        // Play this entry of the open playlist.
        static SmartEvent<PlaylistContentItemPtr>& PlayContent();
        // Stop the entry and show the playlist's pause item.
        static SmartEvent<>& StopContent();
        // The shown content was closed.
        static SmartEvent<>& ContentClosed();
        // The last pending image of the shown entry is on screen.
        static SmartEvent<>& ImagesLoaded();

        static void ResetForTesting();
    };

    struct Quiz {
        // A quiz entry is played: the playlist and the quiz's content item.
        static SmartEvent<PlaylistPtr, ContentItemPtr>& Play();

        static void ResetForTesting();
    };

    struct NetMessages {
        // A TCP peer connected (presenter) or a connection to a presenter opened (viewer).
        static SmartEvent<>& ClientConnected();
        // Such a peer or connection was lost.
        static SmartEvent<>& ClientDisconnected();
        // The link to the chosen viewer (presenter) or to the accepting presenter (viewer) is up.
        static SmartEvent<>& ViewerConnected();
        // That link was lost.
        static SmartEvent<>& ViewerDisconnected();
        // A peer announced its viewer id (peer, id).
        static SmartEvent<ClientHandlerPtr, int32_t>& RequestConnection();
        // A presenter accepted this viewer (presenter address).
        static SmartEvent<std::string>& AcceptConnection();
        // The viewer confirmed the acceptance (peer, id).
        static SmartEvent<ClientHandlerPtr, int32_t>& ConfirmConnection();
        // A link message to send to one connection (empty peer: the accepted one).
        static SmartEvent<NetMessagePtr, LinkPeerPtr>& Message();
        // A link message to send to every peer.
        static SmartEvent<NetMessagePtr>& MessageBroadcast();
        // Incoming ServerUrl.
        static SmartEvent<std::string>& ServerUrl();
        // Incoming PlayVideo.
        static SmartEvent<std::shared_ptr<NetMessageSystem::PlayVideo>>& PlayVideo();
        // Incoming StopVideo.
        static SmartEvent<>& StopVideo();
        // Incoming SeekVideo (seconds).
        static SmartEvent<float>& SeekVideo();
        // Incoming PlayAudio.
        static SmartEvent<std::shared_ptr<NetMessageSystem::PlayAudio>>& PlayAudio();
        // Incoming StopAudio.
        static SmartEvent<>& StopAudio();
        // Incoming SeekAudio (seconds).
        static SmartEvent<float>& SeekAudio();
        // Incoming PauseMedia (true pauses).
        static SmartEvent<bool>& PauseMedia();
        // Incoming LoadImage.
        static SmartEvent<std::shared_ptr<NetMessageSystem::LoadImage>>& LoadImage();
        // Incoming LoadModel.
        static SmartEvent<std::shared_ptr<NetMessageSystem::LoadModel>>& LoadModel();
        // Incoming ModelAnimation (animation index, -1 stops).
        static SmartEvent<int32_t>& ModelAnimation();
        // Incoming ModelTransform.
        static SmartEvent<std::shared_ptr<NetMessageSystem::ModelTransform>>& ModelTransform();
        // Incoming ModelResetView.
        static SmartEvent<>& ModelResetView();
        // Incoming CloseContent.
        static SmartEvent<>& CloseContent();
        // Incoming ClearScreen.
        static SmartEvent<std::shared_ptr<NetMessageSystem::ClearScreen>>& ClearScreen();
        // Incoming ContentFilesDownloadedInfoRequest.
        static SmartEvent<std::shared_ptr<NetMessageSystem::ContentFilesDownloadedInfoRequest>>&
        ContentFilesDownloadedInfoRequest();
        // The viewer reports which files it holds.
        static SmartEvent<std::shared_ptr<NetMessageSystem::ContentFilesDownloadedInfo>>&
        ContentFilesDownloadedInfo();
        // Incoming ContentFilesDownload.
        static SmartEvent<std::shared_ptr<NetMessageSystem::ContentFilesDownload>>& ContentFilesDownload();
        // Incoming ContentFilesCancelDownload.
        static SmartEvent<std::shared_ptr<NetMessageSystem::ContentFilesCancelDownload>>&
        ContentFilesCancelDownload();
        // Incoming GetCacheSize.
        static SmartEvent<>& GetCacheSize();
        // The viewer's cache size in bytes.
        static SmartEvent<int64_t>& CacheSize();
        // Incoming ClearCache.
        static SmartEvent<>& ClearCache();

        static void ResetForTesting();
    };

    // Drops every subscription of every channel in the four groups (tests).
    static void ResetForTesting();
    // The number of channels in the catalogue.
    static constexpr int ChannelCount = 70;
};

} // namespace podium
