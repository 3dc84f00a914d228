/*
 * Plays the viewer's part towards a presenter, driven by link events: it answers a new connection
 * with its id, confirms once it is accepted, and prints arriving messages as text. Questions about
 * the cache are answered by measuring the files in a local folder at that moment. OnCreate makes
 * the subscriptions and the static helpers keep no state, so what is remembered between events is
 * whether the current acceptance has been confirmed.
 */
#include "ViewerApp.h"

#include "foundation/Events.h"
#include "link/ContentViewerClient.h"
#include "link/ContentWebServer.h"

#include <system_error>

namespace podium::viewer {

using namespace NetMessageSystem;

// A missing folder gives 0, because the iterator then starts at its end. An error later in the
// walk ends it and the sum so far is returned; increment takes the error code where ++ would
// throw.
int64_t ViewerApp::FolderSize(const std::filesystem::path& folder)
{
    int64_t total = 0;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        // Kept apart from the walk's own error, so a file that cannot be measured is left out
        // without ending the loop.
        std::error_code sizeError;
        if (entry->is_regular_file(sizeError)) {
            const auto size = entry->file_size(sizeError);
            if (!sizeError)
                total += static_cast<int64_t>(size);
        }
    }
    return total;
}

// Files listed at 100 and 50 bytes, with 100 and 20 on disk, add 150 to sizeFiles and 100 to
// sizeDownloaded. An entry without a uri counts in the first sum only, and a request without a
// list adds nothing to either.
ContentFilesDownloadedInfo ViewerApp::DownloadedInfo(
    const std::filesystem::path& folder, const ContentFilesDownloadedInfoRequest& request)
{
    ContentFilesDownloadedInfo info;
    info.requestId = request.requestId;
    for (const auto& file : request.files.value_or(std::vector<ContentFile> {})) {
        info.sizeFiles += file.size;
        if (!file.uri)
            continue;
        // The presenter's paths are resolved strictly inside the folder, as the file server does.
        const auto path = ContentWebServer::ResolveFile(folder, *file.uri);
        // Held only at exactly its listed size: a partial file is not held, and neither is a larger one.
        std::error_code error;
        const auto size = path ? std::filesystem::file_size(*path, error) : 0;
        // An unresolved path leaves size at 0, so path is tested as well, or it would match a file
        // listed with 0 bytes.
        if (path && !error && static_cast<int64_t>(size) == file.size)
            info.sizeDownloaded += file.size;
    }
    return info;
}

std::string ViewerApp::Describe(const INetMessage& message)
{
    std::string line = message.TypeName();
    // Kept in a variable because items() refers to the object it is called on, which has to
    // outlive the loop. The replace handler below substitutes invalid UTF-8, where the default one
    // would throw.
    const Json fields = message.ToJson();
    for (const auto& [key, value] : fields.items())
        line += " " + key + "=" + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return line;
}

void ViewerApp::Print(const std::string& line) const
{
    if (print)
        print(line);
}

void ViewerApp::OnCreate()
{
    using Net = Events::NetMessages;
    // The event does not say which connection is new, so the id goes to each one that is
    // connected; one that was already there gets it again.
    Net::ClientConnected().Listen(*this, [this] {
        if (!ContentViewerClient::Instance)
            return;
        for (const auto& connection : ContentViewerClient::Instance->connections()) {
            if (connection->IsConnected())
                NetMessage::Send(std::make_shared<RequestConnection>(viewerId), connection);
        }
    });
    Net::ViewerConnected().Listen(*this, [this] {
        const auto accepted
            = ContentViewerClient::Instance ? ContentViewerClient::Instance->acceptedConnection() : nullptr;
        // A repeated event for the same acceptance must not send a second confirmation. The flag
        // is cleared when the presenter is lost, so the next acceptance is confirmed again.
        if (!accepted || _confirmed)
            return;
        _confirmed = true;
        Print("connected to presenter " + accepted->ServerIp());
        NetMessage::Send(std::make_shared<ConfirmConnection>(viewerId), accepted);
    });
    Net::ViewerDisconnected().Listen(*this, [this] {
        _confirmed = false;
        Print("presenter lost");
    });

    // One line per arriving message, whatever its channel carries.
    Net::AcceptConnection().Listen(
        *this, [this](const std::string& ip) { Print(Describe(AcceptConnection(ip))); });
    // Net:: names the event and the bare name the message type. Events that carry plain values, or
    // none, have their message rebuilt just for Describe.
    Net::ServerUrl().Listen(*this, [this](const std::string& url) { Print(Describe(ServerUrl(url))); });
    Net::PlayVideo().Listen(
        *this, [this](const std::shared_ptr<PlayVideo>& message) { Print(Describe(*message)); });
    Net::StopVideo().Listen(*this, [this] { Print(Describe(StopVideo())); });
    Net::SeekVideo().Listen(*this, [this](float seek) { Print(Describe(SeekVideo(seek))); });
    Net::PlayAudio().Listen(
        *this, [this](const std::shared_ptr<PlayAudio>& message) { Print(Describe(*message)); });
    Net::StopAudio().Listen(*this, [this] { Print(Describe(StopAudio())); });
    Net::SeekAudio().Listen(*this, [this](float seek) { Print(Describe(SeekAudio(seek))); });
    Net::PauseMedia().Listen(*this, [this](bool pause) { Print(Describe(PauseMedia(pause))); });
    Net::LoadImage().Listen(
        *this, [this](const std::shared_ptr<LoadImage>& message) { Print(Describe(*message)); });
    Net::LoadModel().Listen(
        *this, [this](const std::shared_ptr<LoadModel>& message) { Print(Describe(*message)); });
    Net::ModelAnimation().Listen(*this, [this](int32_t index) { Print(Describe(ModelAnimation(index))); });
    Net::ModelTransform().Listen(
        *this, [this](const std::shared_ptr<ModelTransform>& message) { Print(Describe(*message)); });
    Net::ModelResetView().Listen(*this, [this] { Print(Describe(ModelResetView())); });
    Net::CloseContent().Listen(*this, [this] { Print(Describe(CloseContent())); });
    Net::ClearScreen().Listen(
        *this, [this](const std::shared_ptr<ClearScreen>& message) { Print(Describe(*message)); });
    Net::ContentFilesDownload().Listen(
        *this, [this](const std::shared_ptr<ContentFilesDownload>& message) { Print(Describe(*message)); });
    Net::ContentFilesCancelDownload().Listen(*this,
        [this](const std::shared_ptr<ContentFilesCancelDownload>& message) { Print(Describe(*message)); });
    Net::ClearCache().Listen(*this, [this] { Print(Describe(ClearCache())); });
    Net::GetCacheSize().Listen(*this, [this] {
        Print(Describe(GetCacheSize()));
        NetMessage::Send(std::make_shared<CacheSize>(FolderSize(cacheFolder)));
    });
    Net::ContentFilesDownloadedInfoRequest().Listen(
        *this, [this](const std::shared_ptr<ContentFilesDownloadedInfoRequest>& message) {
            Print(Describe(*message));
            NetMessage::Send(
                std::make_shared<ContentFilesDownloadedInfo>(DownloadedInfo(cacheFolder, *message)));
        });

    // The address is handed over as if an announcement had been heard, at once and then every
    // second; any existing connection holds the attempt back. It is tested only here, so it has to
    // be set before this runs and stay set.
    if (presenterAddress) {
        InvokeRepeating("ConnectToPresenter", 0.0f, 1.0f, [this] {
            if (ContentViewerClient::Instance && ContentViewerClient::Instance->connectionsCount() == 0)
                ContentViewerClient::Instance->HearAnnouncement(*presenterAddress);
        });
    }
}

} // namespace podium::viewer
