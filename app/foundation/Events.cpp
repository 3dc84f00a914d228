#include "foundation/Events.h"

namespace podium {

namespace {

// The channels of Events, created together in declaration order.
struct EventsChannels {
    SmartEvent<> SettingsSaved;
    SmartEvent<std::string> Message;
    SmartEvent<> NoInternet;
    SmartEvent<> LocalizationChanged;
    SmartEvent<UserPtr> LogIn;
    SmartEvent<> LogOut;
    SmartEvent<> ForceLogOut;
    SmartEvent<> UserTokenFailed;
    SmartEvent<> ShowServerModeSelector;
    SmartEvent<> TagsLoaded;
    SmartEvent<> ContentLoaded;
    SmartEvent<> ContentLoadedFromServer;
    SmartEvent<> ContentLoadedFromUrl;
    SmartEvent<> ContentLoadedFromCache;
    SmartEvent<> ContentCleared;
    SmartEvent<ContentItemPtr> ContentItemAdded;
    SmartEvent<ContentItemPtr> ContentItemUpdated;
    SmartEvent<ContentItemPtr> ContentItemDeleted;
    SmartEvent<> PlaylistLoaded;
    SmartEvent<> PlaylistCleared;
    SmartEvent<PlaylistPtr> PlaylistAdded;
    SmartEvent<PlaylistPtr> PlaylistUpdated;
    SmartEvent<PlaylistPtr> PlaylistDeleted;
    SmartEvent<PlaylistPtr> PlaylistContentDownloaded;
    SmartEvent<PlaylistPtr> PlaylistContentCleared;
    SmartEvent<PlaylistContentItemPtr> PlaylistContentItemAdded;
    SmartEvent<PlaylistContentItemPtr> PlaylistContentItemUpdated;
    SmartEvent<PlaylistContentItemPtr> PlaylistContentItemDeleted;
    SmartEvent<TagPtr> TagUpdated;
    SmartEvent<TagPtr> TagDeleted;
    MainThreadSmartEvent<float> DownloadSpeed;

    void Reset()
    {
        SettingsSaved.ResetForTesting();
        Message.ResetForTesting();
        NoInternet.ResetForTesting();
        LocalizationChanged.ResetForTesting();
        LogIn.ResetForTesting();
        LogOut.ResetForTesting();
        ForceLogOut.ResetForTesting();
        UserTokenFailed.ResetForTesting();
        ShowServerModeSelector.ResetForTesting();
        TagsLoaded.ResetForTesting();
        ContentLoaded.ResetForTesting();
        ContentLoadedFromServer.ResetForTesting();
        ContentLoadedFromUrl.ResetForTesting();
        ContentLoadedFromCache.ResetForTesting();
        ContentCleared.ResetForTesting();
        ContentItemAdded.ResetForTesting();
        ContentItemUpdated.ResetForTesting();
        ContentItemDeleted.ResetForTesting();
        PlaylistLoaded.ResetForTesting();
        PlaylistCleared.ResetForTesting();
        PlaylistAdded.ResetForTesting();
        PlaylistUpdated.ResetForTesting();
        PlaylistDeleted.ResetForTesting();
        PlaylistContentDownloaded.ResetForTesting();
        PlaylistContentCleared.ResetForTesting();
        PlaylistContentItemAdded.ResetForTesting();
        PlaylistContentItemUpdated.ResetForTesting();
        PlaylistContentItemDeleted.ResetForTesting();
        TagUpdated.ResetForTesting();
        TagDeleted.ResetForTesting();
        DownloadSpeed.ResetForTesting();
    }
};

EventsChannels& EventsGroup()
{
    // Never destroyed: a listener may still send while other statics are being torn down.
    static EventsChannels* channels = new EventsChannels();
    return *channels;
}

// The channels of Events::Session, created together in declaration order.
struct SessionChannels {
    SmartEvent<PlaylistPtr> LoadPlaylist;
    SmartEvent<PlaylistPtr> LoadPlaylistPreview;
    SmartEvent<> StopPlaylist;
    SmartEvent<PlaylistContentItemPtr> PlayContent;
    SmartEvent<> StopContent;
    SmartEvent<> ContentClosed;
    SmartEvent<> ImagesLoaded;

    void Reset()
    {
        LoadPlaylist.ResetForTesting();
        LoadPlaylistPreview.ResetForTesting();
        StopPlaylist.ResetForTesting();
        PlayContent.ResetForTesting();
        StopContent.ResetForTesting();
        ContentClosed.ResetForTesting();
        ImagesLoaded.ResetForTesting();
    }
};

SessionChannels& SessionGroup()
{
    // Never destroyed: a listener may still send while other statics are being torn down.
    static SessionChannels* channels = new SessionChannels();
    return *channels;
}

// The channels of Events::Quiz, created together in declaration order.
struct QuizChannels {
    SmartEvent<PlaylistPtr, ContentItemPtr> Play;

    void Reset() { Play.ResetForTesting(); }
};

QuizChannels& QuizGroup()
{
    // Never destroyed: a listener may still send while other statics are being torn down.
    static QuizChannels* channels = new QuizChannels();
    return *channels;
}

// The channels of Events::NetMessages, created together in declaration order.
struct NetMessagesChannels {
    SmartEvent<> ClientConnected;
    SmartEvent<> ClientDisconnected;
    SmartEvent<> ViewerConnected;
    SmartEvent<> ViewerDisconnected;
    SmartEvent<ClientHandlerPtr, int32_t> RequestConnection;
    SmartEvent<std::string> AcceptConnection;
    SmartEvent<ClientHandlerPtr, int32_t> ConfirmConnection;
    SmartEvent<NetMessagePtr, LinkPeerPtr> Message;
    SmartEvent<NetMessagePtr> MessageBroadcast;
    SmartEvent<std::string> ServerUrl;
    SmartEvent<std::shared_ptr<NetMessageSystem::PlayVideo>> PlayVideo;
    SmartEvent<> StopVideo;
    SmartEvent<float> SeekVideo;
    SmartEvent<std::shared_ptr<NetMessageSystem::PlayAudio>> PlayAudio;
    SmartEvent<> StopAudio;
    SmartEvent<float> SeekAudio;
    SmartEvent<bool> PauseMedia;
    SmartEvent<std::shared_ptr<NetMessageSystem::LoadImage>> LoadImage;
    SmartEvent<std::shared_ptr<NetMessageSystem::LoadModel>> LoadModel;
    SmartEvent<int32_t> ModelAnimation;
    SmartEvent<std::shared_ptr<NetMessageSystem::ModelTransform>> ModelTransform;
    SmartEvent<> ModelResetView;
    SmartEvent<> CloseContent;
    SmartEvent<std::shared_ptr<NetMessageSystem::ClearScreen>> ClearScreen;
    SmartEvent<std::shared_ptr<NetMessageSystem::ContentFilesDownloadedInfoRequest>>
        ContentFilesDownloadedInfoRequest;
    SmartEvent<std::shared_ptr<NetMessageSystem::ContentFilesDownloadedInfo>> ContentFilesDownloadedInfo;
    SmartEvent<std::shared_ptr<NetMessageSystem::ContentFilesDownload>> ContentFilesDownload;
    SmartEvent<std::shared_ptr<NetMessageSystem::ContentFilesCancelDownload>> ContentFilesCancelDownload;
    SmartEvent<> GetCacheSize;
    SmartEvent<int64_t> CacheSize;
    SmartEvent<> ClearCache;

    void Reset()
    {
        ClientConnected.ResetForTesting();
        ClientDisconnected.ResetForTesting();
        ViewerConnected.ResetForTesting();
        ViewerDisconnected.ResetForTesting();
        RequestConnection.ResetForTesting();
        AcceptConnection.ResetForTesting();
        ConfirmConnection.ResetForTesting();
        Message.ResetForTesting();
        MessageBroadcast.ResetForTesting();
        ServerUrl.ResetForTesting();
        PlayVideo.ResetForTesting();
        StopVideo.ResetForTesting();
        SeekVideo.ResetForTesting();
        PlayAudio.ResetForTesting();
        StopAudio.ResetForTesting();
        SeekAudio.ResetForTesting();
        PauseMedia.ResetForTesting();
        LoadImage.ResetForTesting();
        LoadModel.ResetForTesting();
        ModelAnimation.ResetForTesting();
        ModelTransform.ResetForTesting();
        ModelResetView.ResetForTesting();
        CloseContent.ResetForTesting();
        ClearScreen.ResetForTesting();
        ContentFilesDownloadedInfoRequest.ResetForTesting();
        ContentFilesDownloadedInfo.ResetForTesting();
        ContentFilesDownload.ResetForTesting();
        ContentFilesCancelDownload.ResetForTesting();
        GetCacheSize.ResetForTesting();
        CacheSize.ResetForTesting();
        ClearCache.ResetForTesting();
    }
};

NetMessagesChannels& NetMessagesGroup()
{
    // Never destroyed: a listener may still send while other statics are being torn down.
    static NetMessagesChannels* channels = new NetMessagesChannels();
    return *channels;
}

} // namespace

SmartEvent<>& Events::SettingsSaved()
{
    return EventsGroup().SettingsSaved;
}
SmartEvent<std::string>& Events::Message()
{
    return EventsGroup().Message;
}
SmartEvent<>& Events::NoInternet()
{
    return EventsGroup().NoInternet;
}
SmartEvent<>& Events::LocalizationChanged()
{
    return EventsGroup().LocalizationChanged;
}
SmartEvent<UserPtr>& Events::LogIn()
{
    return EventsGroup().LogIn;
}
SmartEvent<>& Events::LogOut()
{
    return EventsGroup().LogOut;
}
SmartEvent<>& Events::ForceLogOut()
{
    return EventsGroup().ForceLogOut;
}
SmartEvent<>& Events::UserTokenFailed()
{
    return EventsGroup().UserTokenFailed;
}
SmartEvent<>& Events::ShowServerModeSelector()
{
    return EventsGroup().ShowServerModeSelector;
}
SmartEvent<>& Events::TagsLoaded()
{
    return EventsGroup().TagsLoaded;
}
SmartEvent<>& Events::ContentLoaded()
{
    return EventsGroup().ContentLoaded;
}
SmartEvent<>& Events::ContentLoadedFromServer()
{
    return EventsGroup().ContentLoadedFromServer;
}
SmartEvent<>& Events::ContentLoadedFromUrl()
{
    return EventsGroup().ContentLoadedFromUrl;
}
SmartEvent<>& Events::ContentLoadedFromCache()
{
    return EventsGroup().ContentLoadedFromCache;
}
SmartEvent<>& Events::ContentCleared()
{
    return EventsGroup().ContentCleared;
}
SmartEvent<ContentItemPtr>& Events::ContentItemAdded()
{
    return EventsGroup().ContentItemAdded;
}
SmartEvent<ContentItemPtr>& Events::ContentItemUpdated()
{
    return EventsGroup().ContentItemUpdated;
}
SmartEvent<ContentItemPtr>& Events::ContentItemDeleted()
{
    return EventsGroup().ContentItemDeleted;
}
SmartEvent<>& Events::PlaylistLoaded()
{
    return EventsGroup().PlaylistLoaded;
}
SmartEvent<>& Events::PlaylistCleared()
{
    return EventsGroup().PlaylistCleared;
}
SmartEvent<PlaylistPtr>& Events::PlaylistAdded()
{
    return EventsGroup().PlaylistAdded;
}
SmartEvent<PlaylistPtr>& Events::PlaylistUpdated()
{
    return EventsGroup().PlaylistUpdated;
}
SmartEvent<PlaylistPtr>& Events::PlaylistDeleted()
{
    return EventsGroup().PlaylistDeleted;
}
SmartEvent<PlaylistPtr>& Events::PlaylistContentDownloaded()
{
    return EventsGroup().PlaylistContentDownloaded;
}
SmartEvent<PlaylistPtr>& Events::PlaylistContentCleared()
{
    return EventsGroup().PlaylistContentCleared;
}
SmartEvent<PlaylistContentItemPtr>& Events::PlaylistContentItemAdded()
{
    return EventsGroup().PlaylistContentItemAdded;
}
SmartEvent<PlaylistContentItemPtr>& Events::PlaylistContentItemUpdated()
{
    return EventsGroup().PlaylistContentItemUpdated;
}
SmartEvent<PlaylistContentItemPtr>& Events::PlaylistContentItemDeleted()
{
    return EventsGroup().PlaylistContentItemDeleted;
}
SmartEvent<TagPtr>& Events::TagUpdated()
{
    return EventsGroup().TagUpdated;
}
SmartEvent<TagPtr>& Events::TagDeleted()
{
    return EventsGroup().TagDeleted;
}
MainThreadSmartEvent<float>& Events::DownloadSpeed()
{
    return EventsGroup().DownloadSpeed;
}

SmartEvent<PlaylistPtr>& Events::Session::LoadPlaylist()
{
    return SessionGroup().LoadPlaylist;
}
SmartEvent<PlaylistPtr>& Events::Session::LoadPlaylistPreview()
{
    return SessionGroup().LoadPlaylistPreview;
}
SmartEvent<>& Events::Session::StopPlaylist()
{
    return SessionGroup().StopPlaylist;
}
SmartEvent<PlaylistContentItemPtr>& Events::Session::PlayContent()
{
    return SessionGroup().PlayContent;
}
SmartEvent<>& Events::Session::StopContent()
{
    return SessionGroup().StopContent;
}
SmartEvent<>& Events::Session::ContentClosed()
{
    return SessionGroup().ContentClosed;
}
SmartEvent<>& Events::Session::ImagesLoaded()
{
    return SessionGroup().ImagesLoaded;
}

void Events::Session::ResetForTesting()
{
    SessionGroup().Reset();
}

SmartEvent<PlaylistPtr, ContentItemPtr>& Events::Quiz::Play()
{
    return QuizGroup().Play;
}

void Events::Quiz::ResetForTesting()
{
    QuizGroup().Reset();
}

SmartEvent<>& Events::NetMessages::ClientConnected()
{
    return NetMessagesGroup().ClientConnected;
}
SmartEvent<>& Events::NetMessages::ClientDisconnected()
{
    return NetMessagesGroup().ClientDisconnected;
}
SmartEvent<>& Events::NetMessages::ViewerConnected()
{
    return NetMessagesGroup().ViewerConnected;
}
SmartEvent<>& Events::NetMessages::ViewerDisconnected()
{
    return NetMessagesGroup().ViewerDisconnected;
}
SmartEvent<ClientHandlerPtr, int32_t>& Events::NetMessages::RequestConnection()
{
    return NetMessagesGroup().RequestConnection;
}
SmartEvent<std::string>& Events::NetMessages::AcceptConnection()
{
    return NetMessagesGroup().AcceptConnection;
}
SmartEvent<ClientHandlerPtr, int32_t>& Events::NetMessages::ConfirmConnection()
{
    return NetMessagesGroup().ConfirmConnection;
}
SmartEvent<NetMessagePtr, LinkPeerPtr>& Events::NetMessages::Message()
{
    return NetMessagesGroup().Message;
}
SmartEvent<NetMessagePtr>& Events::NetMessages::MessageBroadcast()
{
    return NetMessagesGroup().MessageBroadcast;
}
SmartEvent<std::string>& Events::NetMessages::ServerUrl()
{
    return NetMessagesGroup().ServerUrl;
}
SmartEvent<std::shared_ptr<NetMessageSystem::PlayVideo>>& Events::NetMessages::PlayVideo()
{
    return NetMessagesGroup().PlayVideo;
}
SmartEvent<>& Events::NetMessages::StopVideo()
{
    return NetMessagesGroup().StopVideo;
}
SmartEvent<float>& Events::NetMessages::SeekVideo()
{
    return NetMessagesGroup().SeekVideo;
}
SmartEvent<std::shared_ptr<NetMessageSystem::PlayAudio>>& Events::NetMessages::PlayAudio()
{
    return NetMessagesGroup().PlayAudio;
}
SmartEvent<>& Events::NetMessages::StopAudio()
{
    return NetMessagesGroup().StopAudio;
}
SmartEvent<float>& Events::NetMessages::SeekAudio()
{
    return NetMessagesGroup().SeekAudio;
}
SmartEvent<bool>& Events::NetMessages::PauseMedia()
{
    return NetMessagesGroup().PauseMedia;
}
SmartEvent<std::shared_ptr<NetMessageSystem::LoadImage>>& Events::NetMessages::LoadImage()
{
    return NetMessagesGroup().LoadImage;
}
SmartEvent<std::shared_ptr<NetMessageSystem::LoadModel>>& Events::NetMessages::LoadModel()
{
    return NetMessagesGroup().LoadModel;
}
SmartEvent<int32_t>& Events::NetMessages::ModelAnimation()
{
    return NetMessagesGroup().ModelAnimation;
}
SmartEvent<std::shared_ptr<NetMessageSystem::ModelTransform>>& Events::NetMessages::ModelTransform()
{
    return NetMessagesGroup().ModelTransform;
}
SmartEvent<>& Events::NetMessages::ModelResetView()
{
    return NetMessagesGroup().ModelResetView;
}
SmartEvent<>& Events::NetMessages::CloseContent()
{
    return NetMessagesGroup().CloseContent;
}
SmartEvent<std::shared_ptr<NetMessageSystem::ClearScreen>>& Events::NetMessages::ClearScreen()
{
    return NetMessagesGroup().ClearScreen;
}
SmartEvent<std::shared_ptr<NetMessageSystem::ContentFilesDownloadedInfoRequest>>&
Events::NetMessages::ContentFilesDownloadedInfoRequest()
{
    return NetMessagesGroup().ContentFilesDownloadedInfoRequest;
}
SmartEvent<std::shared_ptr<NetMessageSystem::ContentFilesDownloadedInfo>>&
Events::NetMessages::ContentFilesDownloadedInfo()
{
    return NetMessagesGroup().ContentFilesDownloadedInfo;
}
SmartEvent<std::shared_ptr<NetMessageSystem::ContentFilesDownload>>&
Events::NetMessages::ContentFilesDownload()
{
    return NetMessagesGroup().ContentFilesDownload;
}
SmartEvent<std::shared_ptr<NetMessageSystem::ContentFilesCancelDownload>>&
Events::NetMessages::ContentFilesCancelDownload()
{
    return NetMessagesGroup().ContentFilesCancelDownload;
}
SmartEvent<>& Events::NetMessages::GetCacheSize()
{
    return NetMessagesGroup().GetCacheSize;
}
SmartEvent<int64_t>& Events::NetMessages::CacheSize()
{
    return NetMessagesGroup().CacheSize;
}
SmartEvent<>& Events::NetMessages::ClearCache()
{
    return NetMessagesGroup().ClearCache;
}

void Events::NetMessages::ResetForTesting()
{
    NetMessagesGroup().Reset();
}

void Events::ResetForTesting()
{
    EventsGroup().Reset();
    Session::ResetForTesting();
    Quiz::ResetForTesting();
    NetMessages::ResetForTesting();
}

} // namespace podium
