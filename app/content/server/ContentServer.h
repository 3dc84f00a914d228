#pragma once

#include "content/model/Fwd.h"
#include "content/server/ContentServerRequest.h"
#include "content/transfer/Fwd.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// A record the server's commands carry as their "data": anything with a Serialize() that gives its JSON.
template <typename Record>
concept SerializableRecord = requires(const Record& record)
{
    {
        record.Serialize()
        } -> std::convertible_to<std::string>;
};

// The server's status words.
struct ApiStatus {
    static constexpr const char* SUCCESS = "SUCCESS";
    static constexpr const char* SERVER_ERROR = "SERVER_ERROR";
    static constexpr const char* PHONE_INCORRECT = "PHONE_INCORRECT";
    static constexpr const char* PHONE_NOT_CONFIRMED = "PHONE_NOT_CONFIRMED";
    static constexpr const char* PHONE_CALL_TIMEOUT = "PHONE_CALL_TIMEOUT";
    static constexpr const char* CODE_SEND_FAILED = "CODE_SEND_FAILED";
    static constexpr const char* LOGIN_FAILED = "LOGIN_FAILED";
    static constexpr const char* TOKEN_FAILED = "TOKEN_FAILED";
    static constexpr const char* TOTP_CODE_REQUEST = "TOTP_CODE_REQUEST";
    static constexpr const char* ACCESS_DENIED = "ACCESS_DENIED";
    static constexpr const char* ALREADY_EXISTS = "ALREADY_EXISTS";
    static constexpr const char* NOT_FOUND = "NOT_FOUND";
    static constexpr const char* DISK_FULL = "DISK_FULL";
    static constexpr const char* INSTALL_FAILED = "INSTALL_FAILED";
};

// The app's only road to the content server: its commands (multipart POSTs to "/v1/<command>.php" with
// {"status","data"} replies) and its file store ("/content/<uri>", resumable GETs into the cache).
// Static: the request list and its lock live for the whole run. The lock is private and guards only the
// list and the requests' scheduling state; no caller's handler ever runs under it, so a handler may post,
// download, abort or wait for another thread. A POST completes on the main thread, a download on its
// worker thread.
class ContentServer {
public:
    using RequestPtr = ContentServerRequest::Ptr;

    // The command names.
    struct Method {
        static constexpr const char* Login = "login";
        static constexpr const char* LoginGetCode = "login-get-code";
        static constexpr const char* LoginCallAdd = "login-call-add";
        static constexpr const char* LoginCallCheck = "login-call-check";
        static constexpr const char* TotpAdd = "totp-add";
        static constexpr const char* TotpRemove = "totp-remove";
        static constexpr const char* GetParams = "get-params";
        static constexpr const char* GetBillingData = "get-billing-data";
        static constexpr const char* GetGroups = "get-groups";
        static constexpr const char* GetUsers = "get-users";
        static constexpr const char* AddGroup = "add-group";
        static constexpr const char* DeleteGroup = "delete-group";
        static constexpr const char* AddUser = "add-user";
        static constexpr const char* DeleteUser = "delete-user";
        static constexpr const char* GetAccessContent = "get-access-content";
        static constexpr const char* GetAccessPlaylist = "get-access-playlist";
        static constexpr const char* SetAccessContent = "set-access-content";
        static constexpr const char* SetAccessPlaylist = "set-access-playlist";
        static constexpr const char* GetGrantedContent = "get-granted-content";
        static constexpr const char* IsContentOwner = "is-content-owner";
        static constexpr const char* IsPlaylistOwner = "is-playlist-owner";
        static constexpr const char* TransferOwnership = "transfer-ownership";
        static constexpr const char* GetTags = "get-tags";
        static constexpr const char* AddTag = "add-tag";
        static constexpr const char* UpdateTag = "update-tag";
        static constexpr const char* DeleteTag = "delete-tag";
        static constexpr const char* DeleteTags = "delete-tags";
        static constexpr const char* GetContent = "get-content";
        static constexpr const char* AddContentItem = "add-content-item";
        static constexpr const char* UpdateContentItem = "update-content-item";
        static constexpr const char* UpdateContentItemTags = "update-content-item-tags";
        static constexpr const char* DeleteContentItem = "delete-content-item";
        static constexpr const char* DeleteContentItems = "delete-content-items";
        static constexpr const char* GetPlaylistsPreview = "get-playlists-preview";
        static constexpr const char* GetPlaylistContentPreview = "get-playlist-content-preview";
        static constexpr const char* GetPlaylists = "get-playlists";
        static constexpr const char* AddPlaylist = "add-playlist";
        static constexpr const char* UpdatePlaylist = "update-playlist";
        static constexpr const char* UpdatePlaylistTags = "update-playlist-tags";
        static constexpr const char* DeletePlaylist = "delete-playlist";
        static constexpr const char* AddPlaylistContentItem = "add-playlist-content-item";
        static constexpr const char* UpdatePlaylistContentItem = "update-playlist-content-item";
        static constexpr const char* DeletePlaylistContentItem = "delete-playlist-content-item";
        static constexpr const char* UpdatePlaylistContentSortOrder = "update-playlist-content-order";
        static constexpr const char* GetGroupContentInfo = "get-group-content-info";
        static constexpr const char* QuizResults = "quiz-results";
        static constexpr const char* GetFreeSpace = "get-free-space";
        static constexpr const char* AddEvents = "add-events";
        static constexpr const char* InstallationGetStatus = "installation-get-status";
        static constexpr const char* InstallationApprove = "installation-approve";
        static constexpr const char* SendLogs = "send-logs";
    };

    // The user's message for a server that cannot be reached, and the transfer layer's text for it.
    static constexpr const char* NoConnectionMessage
        = "Ошибка подключения к серверу!\nПроверьте наличие Интернета.";

    static std::string ApiUrl(std::string_view method);
    // The file's URL; the uri is percent-encoded (a valid %XX is kept as it is).
    static std::string ContentUrl(std::string_view uri);

    // --- Commands. A command not beginning with "login" carries the token of Globals::user, which must
    // be set (std::logic_error otherwise).
    static RequestPtr PostRequest(std::string_view method, const std::optional<std::string>& data,
        std::shared_ptr<MultipartFormDataStream> form, bool showError);
    static void OnRequestComplete(const RequestPtr& request, HttpRequest::CompleteStatus status,
        const std::optional<std::string>& serverResponse);
    static void ProcessResponse(const RequestPtr& request, HttpRequest::CompleteStatus completeStatus,
        const std::string& serverResponse);
    static void ShowError(const std::string& apiStatus, const std::string& error);
    // A command's reply read as {"status", "data"}: complete when it is an object with both members; the
    // members as text (an object or array as its JSON text). Anything else is incomplete.
    struct Reply {
        bool complete { false };
        std::optional<std::string> status;
        std::string data;
    };
    static Reply ReadReply(const std::string& serverResponse);

    // --- Downloads.
    static RequestPtr DownloadFile(const ContentFile& contentFile, bool sequential, bool canResume);
    static RequestPtr DownloadFile(const std::string& url, const std::string& cacheSaveName);
    // The same plain download into a path the caller chose (a scratch file of the cache), so that a file
    // it replaces stays until the new one has arrived whole. An empty path fails one frame later.
    static RequestPtr DownloadFileTo(const std::string& url, const std::string& path);
    static bool IsSequentialRequestInProgress();
    static RequestPtr GetQueuedSequentialRequest();
    static void ProcessSequentialRequests();

    // --- Aborts. An aborted request gets onAbort and never completes.
    static void Abort(const std::vector<RequestPtr>& requests);
    static void AbortAll();
    static void AbortAllDownloads();
    // By owner. A download that several callers joined stops only when its last owner has left; the
    // others' handlers stay.
    static void AbortRequest(const void* objectId);
    static void AbortRequest(const char* stringId) { AbortRequest(std::optional<std::string>(stringId)); }
    static void AbortRequest(const std::optional<std::string>& stringId);
    static void AbortRequest(int32_t intId);

    // Owner tags of a request, which the aborts by owner read; ContentServerRequestExt::SetId calls these.
    static void SetRequestId(const RequestPtr& request, const void* objectId);
    static void SetRequestId(const RequestPtr& request, const std::string& stringId);
    static void SetRequestId(const RequestPtr& request, int32_t intId);

    // Posts `action` to the main thread. Called from a handler of a completion, it is posted once every
    // handler of that completion has run (the aborts a failed download cascades into included), so the
    // action sees the completion's outcome.
    static void RunOnMainThreadAfterCompletion(std::function<void()> action);

    static std::vector<RequestPtr> RequestsForTesting();
    static void ResetForTesting();

    // --- The commands the app uses.
    template <SerializableRecord LoginRecord> static RequestPtr Login(const LoginRecord& login)
    {
        return PostRequest(Method::Login, login.Serialize(), nullptr, true);
    }
    static RequestPtr LoginCallAdd(const std::string& login);
    static RequestPtr LoginCallCheck(const std::string& checkId, const std::string& login);
    static RequestPtr GetParams();
    static RequestPtr GetBillingData();
    static RequestPtr GetTags();
    static RequestPtr GetContent();
    static RequestPtr GetPlaylistsPreview();
    static RequestPtr GetPlaylistContentPreview(int32_t playlistId);
    static RequestPtr GetPlaylists();
    // events: a sequence of SystemEvent records (or pointers to them), sent as one JSON array.
    template <typename Events> static RequestPtr AddEvents(const Events& events, bool showError)
    {
        std::string array = "[";
        for (const auto& event : events) {
            if (array.size() > 1)
                array += ",";
            array += SerializeOne(event);
        }
        return PostRequest(Method::AddEvents, array + "]", nullptr, showError);
    }
    template <typename Event> static RequestPtr AddEvent(const Event& event, bool showError)
    {
        return PostRequest(Method::AddEvents, "[" + SerializeOne(event) + "]", nullptr, showError);
    }

    // --- Administration commands: nothing in the app calls them, but they are part of the API.
    template <SerializableRecord LoginRecord> static RequestPtr LoginGetCode(const LoginRecord& login)
    {
        return PostRequest(Method::LoginGetCode, login.Serialize(), nullptr, true);
    }
    static RequestPtr TotpAdd(int32_t userId);
    static RequestPtr TotpRemove(int32_t userId);
    static RequestPtr GetGroups();
    static RequestPtr GetUsers();
    template <SerializableRecord Group> static RequestPtr AddGroup(const Group& group)
    {
        return PostRequest(Method::AddGroup, group.Serialize(), nullptr, true);
    }
    template <SerializableRecord Group> static RequestPtr DeleteGroup(const Group& group)
    {
        return PostRequest(Method::DeleteGroup, group.Serialize(), nullptr, true);
    }
    template <SerializableRecord User> static RequestPtr AddUser(const User& user)
    {
        return PostRequest(Method::AddUser, user.Serialize(), nullptr, true);
    }
    template <SerializableRecord User> static RequestPtr DeleteUser(const User& user)
    {
        return PostRequest(Method::DeleteUser, user.Serialize(), nullptr, true);
    }
    static RequestPtr GetAccessContent(int32_t id);
    static RequestPtr GetAccessPlaylist(int32_t id);
    template <SerializableRecord ObjectAccessSet>
    static RequestPtr SetAccessContent(const ObjectAccessSet& access)
    {
        return PostRequest(Method::SetAccessContent, access.Serialize(), nullptr, true);
    }
    template <SerializableRecord ObjectAccessSet>
    static RequestPtr SetAccessPlaylist(const ObjectAccessSet& access)
    {
        return PostRequest(Method::SetAccessPlaylist, access.Serialize(), nullptr, true);
    }
    template <SerializableRecord UserGroupId>
    static RequestPtr GetGrantedContent(const UserGroupId& userGroupId)
    {
        return PostRequest(Method::GetGrantedContent, userGroupId.Serialize(), nullptr, true);
    }
    static RequestPtr IsContentOwner(int32_t contentId);
    static RequestPtr IsPlaylistOwner(int32_t playlistId);
    static RequestPtr TransferOwnership(int32_t fromId, int32_t toId);
    template <SerializableRecord Tag> static RequestPtr AddTag(const Tag& tag)
    {
        return PostRequest(Method::AddTag, tag.Serialize(), nullptr, true);
    }
    template <SerializableRecord Tag> static RequestPtr UpdateTag(const Tag& tag)
    {
        return PostRequest(Method::UpdateTag, tag.Serialize(), nullptr, true);
    }
    static RequestPtr DeleteTag(int32_t id);
    static RequestPtr DeleteTags(const std::vector<int32_t>& ids);
    // files: local paths; uris: the names they get on the server. Throws (before anything is listed) when
    // a file is missing.
    static RequestPtr AddContentItem(const ContentItem& item,
        const std::optional<std::vector<std::string>>& files,
        const std::optional<std::vector<std::string>>& uris);
    static RequestPtr UpdateContentItem(const ContentItem& item,
        const std::optional<std::vector<std::string>>& files,
        const std::optional<std::vector<std::string>>& uris);
    // Nothing is posted (and the result is empty) for an entity that is neither a content item nor a
    // playlist.
    static RequestPtr UpdateEntityTags(const std::shared_ptr<Entity>& entity);
    static RequestPtr DeleteContentItem(const ContentItem& item);
    static RequestPtr DeleteContentItems(const std::vector<int32_t>& ids);
    static RequestPtr AddPlaylist(const Playlist& item);
    static RequestPtr UpdatePlaylist(const Playlist& item);
    static RequestPtr DeletePlaylist(const Playlist& item);
    static RequestPtr AddPlaylistContentItem(const PlaylistContentItem& item);
    static RequestPtr UpdatePlaylistContentItem(const PlaylistContentItem& item);
    static RequestPtr DeletePlaylistContentItem(const PlaylistContentItem& item);
    static RequestPtr UpdatePlaylistContentSortOrder(const Playlist& item);
    template <SerializableRecord Group> static RequestPtr GetGroupContentInfo(const Group& group)
    {
        return PostRequest(Method::GetGroupContentInfo, group.Serialize(), nullptr, true);
    }
    // Failures of this one are not shown to the user.
    template <SerializableRecord QuizResultsRecord>
    static RequestPtr QuizResults(const QuizResultsRecord& results)
    {
        return PostRequest(Method::QuizResults, results.Serialize(), nullptr, false);
    }
    static RequestPtr GetFreeSpace();
    static RequestPtr InstallationGetStatus(int32_t userId);
    static RequestPtr InstallationApprove(int32_t userId);
    static RequestPtr SendLogs(const std::string& file);

    static std::string SerializeId(int32_t id);
    static std::string SerializeIds(const std::vector<int32_t>& ids);

private:
    template <typename Event> static std::string SerializeOne(const Event& event)
    {
        if constexpr (SerializableRecord<Event>)
            return event.Serialize();
        else
            return event->Serialize();
    }

    static RequestPtr CompleteLater(
        const RequestPtr& request, bool success, std::string status, std::string data);
    // A download's start: its start handlers, then the transfer unless it was aborted meanwhile. Called
    // without the lock, once the request's scheduling state says it is in progress.
    static void StartDownload(const RequestPtr& request, const std::string& path, bool canResume,
        std::optional<int64_t> expectedSize = std::nullopt);
    // The next queued sequential download, marked in progress, and its parked start step; empty when
    // none waits. Under the lock.
    static std::function<void()> TakeQueuedSequentialStartLocked();
    static bool IsSequentialRequestInProgressLocked();
    static bool IsListedLocked(const RequestPtr& request);

    static inline std::mutex _lock;
    static inline std::vector<RequestPtr> _requests; // guarded by _lock
};

} // namespace podium
