/*
 * Posts commands as multipart forms, downloads files into the cache, and reports outcomes through
 * each request's handlers. A started request is listed in _requests under _lock; its completion
 * takes it out again, reads the result, tells the handlers and then starts the next queued
 * sequential download. An abort removes it under the same lock, so a completion that comes later
 * finds nothing to report. The lock is released before handlers run, since they may call back into
 * this class. Downloads answered without a transfer, such as a cached file or a refused path, are
 * not listed and complete one frame later.
 */
#include "content/server/ContentServer.h"

#include "content/cache/Cache.h"
#include "content/model/ContentFile.h"
#include "content/model/User.h"
#include "content/transfer/HttpRequestThreads.h"
#include "content/transfer/MultipartFormDataStream.h"
#include "engine/text/Ascii.h"
#include "foundation/DelayedCall.h"
#include "foundation/Events.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/ThreadDispatcher.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>

namespace podium {

namespace {

using Guard = std::lock_guard<std::mutex>;

// The message shown for each status that has one; an empty one for the statuses whose screens say
// what happened themselves.
constexpr std::pair<const char*, const char*> StatusMessages[] {
    { ApiStatus::NOT_FOUND, "Объект не найден!" },
    { ApiStatus::DISK_FULL, "Превышен допустимый размер загруженного контента!" },
    { ApiStatus::PHONE_CALL_TIMEOUT, "Время ожидания звонка истекло.\n" },
    { ApiStatus::INSTALL_FAILED, "Необходимо привязать приложение!\nОбратитесь к администратору." },
    { ApiStatus::CODE_SEND_FAILED, "Ошибка отправки кода!\nПроверьте номер телефона." },
    { ApiStatus::PHONE_INCORRECT, "Номер телефона указан неверно." },
    { ApiStatus::ACCESS_DENIED, "Доступ запрещён!" },
    { ApiStatus::TOKEN_FAILED, "Сессия устарела, необходимо заново войти в приложение." },
    { ApiStatus::PHONE_NOT_CONFIRMED, "" },
    { ApiStatus::ALREADY_EXISTS, "" },
    { ApiStatus::LOGIN_FAILED, "" },
};

using RequestPtr = ContentServer::RequestPtr;

bool IsLoginCommand(std::string_view method)
{
    // With position 0, rfind can match only at the start, so this is a prefix test:
    // "login-call-add" passes, "get-login" would not. The result decides both whether a token is
    // sent and whether texts may be logged.
    return method.rfind("login", 0) == 0;
}

// Bodies of these commands carry an account with its token and code: never logged.
bool CarriesAccount(std::string_view method)
{
    return method == ContentServer::Method::AddUser || method == ContentServer::Method::DeleteUser;
}

std::string UserToken()
{
    // Globals::user belongs to the main thread and is read here without a lock, so commands that
    // need a token are to be posted from there.
    if (!Globals::user)
        throw std::logic_error("A command that needs a token was posted while nobody is signed in");
    return Globals::user->SerializeToken();
}

const char* StatusName(HttpRequest::CompleteStatus status)
{
    switch (status) {
    case HttpRequest::CompleteStatus::Success:
        return "Success";
    case HttpRequest::CompleteStatus::Error:
        return "Error";
    case HttpRequest::CompleteStatus::Aborted:
        return "Aborted";
    }
    // Reached only by a value without a case above; with no default label, the compiler can warn
    // when an enumerator is added.
    return "Unknown";
}

// The text of a reply member: a string as its characters, a number as its digits, a bool as
// True/False, null as "", an object or array as its JSON text.
std::string MemberText(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "True" : "False";
    if (value.is_null())
        return "";
    // dump() would put quotes and escapes around a string, which is why strings leave first. Here
    // 12 gives 12 and an object gives its compact JSON, ready for a caller to parse again.
    return value.dump();
}

void SendOnMainThread(std::function<void()> send)
{
    ThreadDispatcher::RunOnMainThread(std::move(send), /*addIfAppPaused=*/true);
}

// The actions handlers of the completion running on this thread asked to post once it is over; null
// while no completion runs here.
thread_local std::vector<std::function<void()>>* afterCompletion = nullptr;

// Collects the actions posted by the handlers of one completion and posts them when it ends.
class CompletionScope {
public:
    // The previous collector is remembered, so a scope opened inside another on the same thread
    // gathers its own actions and leaves the outer list alone.
    CompletionScope()
        : _outer(afterCompletion)
    {
        afterCompletion = &_actions;
    }
    ~CompletionScope()
    {
        // Restored before the loop, so that nothing can add to _actions while it is being walked
        // and moved from.
        afterCompletion = _outer;
        for (auto& action : _actions)
            SendOnMainThread(std::move(action));
    }
    // A copy would post the same actions twice and restore the thread's pointer a second time.
    CompletionScope(const CompletionScope&) = delete;
    CompletionScope& operator=(const CompletionScope&) = delete;

private:
    std::vector<std::function<void()>>* _outer;
    std::vector<std::function<void()>> _actions;
};

} // namespace

std::string ContentServer::ApiUrl(std::string_view method)
{
    return Settings::serverUrl() + "/v1/" + std::string(method) + ".php";
}

// Encodes byte by byte. Slashes stay, so the directories of the uri survive in the URL, and a
// Cyrillic letter becomes one %XX for each of its UTF-8 bytes.
std::string ContentServer::ContentUrl(std::string_view uri)
{
    static const char* digits = "0123456789ABCDEF";
    std::string encoded;
    for (size_t index = 0; index < uri.size(); ++index) {
        // A plain char may be negative, which isalnum does not accept and which would give a wrong
        // index into the digits below.
        const auto character = static_cast<unsigned char>(uri[index]);
        const bool unreserved = std::isalnum(character) || character == '-' || character == '.'
            || character == '_' || character == '~' || character == '/';
        if (unreserved) {
            encoded += static_cast<char>(character);
            continue;
        }
        // A uri that is already encoded stays as it is.
        if (character == '%' && index + 2 < uri.size() && engine::IsHexDigit(uri[index + 1])
            && engine::IsHexDigit(uri[index + 2])) {
            // Only the percent sign is copied; its two hex digits pass as unreserved characters in
            // the next rounds. So "a%20b" stays as it is, while "50% off" becomes "50%25%20off".
            encoded += '%';
            continue;
        }
        // The high four bits give the first digit and the low four the second: a space, 0x20,
        // becomes "%20".
        encoded += '%';
        encoded += digits[character >> 4];
        encoded += digits[character & 15];
    }
    return Settings::serverUrl() + "/content/" + encoded;
}

// Fields are added to the caller's form when there is one, so file parts it already holds travel
// with app, token and data.
RequestPtr ContentServer::PostRequest(std::string_view method, const std::optional<std::string>& data,
    std::shared_ptr<MultipartFormDataStream> form, bool showError)
{
    const std::string url = ApiUrl(method);
    auto request
        = ContentServerRequest::Create(url, ContentServerRequest::RequestType::Post, OnRequestComplete);
    request->showError = showError;
    const bool login = IsLoginCommand(method);
    // The token is taken before anything is listed, so a failure leaves no request behind.
    const std::string token = login ? std::string() : UserToken();

    // Held until Post has returned: a completion arriving on another thread waits for this lock
    // and then finds the request listed, where otherwise it would be dropped as aborted. Post must
    // not complete on this thread before returning, because OnRequestComplete takes the same
    // non-recursive lock.
    Guard lock(_lock);
    if (!form)
        form = std::make_shared<MultipartFormDataStream>();
    form->AddField("app", Settings::APP_ID);
    if (!login)
        form->AddField("token", token);
    // Empty text counts as no data, and the field is then left out instead of being sent empty.
    const bool hasData = data && !data->empty();
    if (hasData)
        form->AddField("data", *data);
    if (Log::canDebug) {
        if (login || CarriesAccount(method))
            Log::Debug("[ContentServer] Post [" + std::string(method) + "]");
        else
            Log::Debug("[ContentServer] Post [" + std::string(method) + "], data ["
                + (hasData ? *data : std::string()) + "]");
    }
    _requests.push_back(request);
    request->inProgress = true;
    request->httpRequest->Post(url, std::move(form));
    return request;
}

void ContentServer::OnRequestComplete(const RequestPtr& request, HttpRequest::CompleteStatus status,
    const std::optional<std::string>& serverResponse)
{
    {
        Guard lock(_lock);
        request->inProgress = false;
        if (Log::canDebug)
            Log::Debug("[ContentServer] Request complete [" + request->url + "], status ["
                + StatusName(status) + "], is sequential ["
                + (request->isSequentialRequest ? "True" : "False") + "]");
        // Search and removal happen in one hold of the lock, so an abort's removal on another
        // thread falls either wholly before them, and the completion ends here, or wholly after.
        auto listed = std::find(_requests.begin(), _requests.end(), request);
        if (listed == _requests.end())
            return; // An abort took it out while its completion was on its way: it never completes.
        _requests.erase(listed);
    }
    // Lives to the end of the function, so the collected actions are posted only after the
    // handlers and the queue step below, including what the start handlers of the next download
    // ask for.
    CompletionScope scope;
    try {
        // A missing response is passed on as empty text, which for a successful command reads as
        // an incomplete reply.
        ProcessResponse(request, status, serverResponse.value_or(std::string()));
    } catch (const std::exception& error) {
        // A caller's handler failed; the queue must still move on.
        if (Log::canError)
            Log::Error("[ContentServer] Completion of [" + request->url + "] failed [" + error.what() + "]");
    }
    // Comes after the handlers, so the next queued download starts only when this one has been
    // reported.
    if (request->isSequentialRequest)
        ProcessSequentialRequests();
}

// Text that is not JSON parses to a discarded value instead of throwing, and that is no object: an
// HTML error page gives a reply with no status. {"status":"NOT_FOUND"} keeps its status but stays
// incomplete, and "data":null counts as present with empty text.
ContentServer::Reply ContentServer::ReadReply(const std::string& serverResponse)
{
    Reply result;
    const auto reply = nlohmann::json::parse(serverResponse, nullptr, /*allow_exceptions=*/false);
    if (!reply.is_object() || !reply.contains("status"))
        return result;
    result.status = MemberText(reply["status"]);
    if (reply.contains("data")) {
        result.data = MemberText(reply["data"]);
        result.complete = true;
    }
    return result;
}

void ContentServer::ProcessResponse(
    const RequestPtr& request, HttpRequest::CompleteStatus completeStatus, const std::string& serverResponse)
{
    using Status = HttpRequest::CompleteStatus;
    // A failed download takes the other listed downloads with it, queued ones included.
    // OnRequestComplete has already removed this request from the list, so it is not among them
    // and is told of a failure, not of an abort.
    if (completeStatus == Status::Error) {
        if (request->requestType == ContentServerRequest::RequestType::Download)
            AbortAllDownloads();
        if (request->showError)
            ShowError(ApiStatus::SERVER_ERROR, serverResponse);
        request->InvokeComplete(false, ApiStatus::SERVER_ERROR, serverResponse);
        return;
    }
    if (completeStatus == Status::Aborted) {
        // Never reported as success: the owners hear of an abort.
        request->InvokeAbort();
        return;
    }
    // A download's body went to its file, so there is no status and data to read; a finished
    // transfer is all the success there is.
    if (request->requestType == ContentServerRequest::RequestType::Download) {
        request->InvokeComplete(true, ApiStatus::SUCCESS, "");
        return;
    }

    const Reply reply = ReadReply(serverResponse);
    // A reply without a readable status is handled as SERVER_ERROR.
    const std::string status = reply.status.value_or(ApiStatus::SERVER_ERROR);
    std::string data = reply.data;
    // Both parts are needed: {"status":"SUCCESS"} without data goes on below as a failure that
    // still carries the word SUCCESS, so handlers must go by the success flag and not by the
    // status text.
    if (reply.complete && status == ApiStatus::SUCCESS) {
        request->InvokeComplete(true, status, data);
        return;
    }
    // When the reply brings no data, its whole text stands in as the error, so the handler and the
    // message still have something to show.
    if (data.empty())
        data = serverResponse;
    // The command is recovered from the URL: ".../v1/login-call-add.php" leaves
    // "login-call-add.php", which the prefix test still recognises despite the extension.
    if (Log::canError) {
        // A login reply may hold a token or a code; its text stays out of the log.
        const bool secret = IsLoginCommand(request->url.substr(request->url.rfind('/') + 1));
        Log::Error("[ContentServer] Server error [" + (secret ? status : data) + "]");
    }
    if (request->showError)
        ShowError(status, data);
    request->InvokeComplete(false, status, data);
}

// The status table decides first. Only a status outside it, such as SERVER_ERROR, is compared with
// the transfer layer's connection text, and what remains gets the general message with the error
// attached. Events are posted, not sent directly, because a download completes on its worker
// thread.
void ContentServer::ShowError(const std::string& apiStatus, const std::string& error)
{
    std::string message;
    bool noInternet = false;
    const auto known = std::find_if(std::begin(StatusMessages), std::end(StatusMessages),
        [&apiStatus](const auto& entry) { return apiStatus == entry.first; });
    if (known != std::end(StatusMessages)) {
        message = known->second;
    } else if (error == SendFailureText) {
        message = NoConnectionMessage;
        noInternet = true;
    } else {
        message = "Ошибка сервера!\n\n" + error;
    }
    const bool tokenFailed = apiStatus == ApiStatus::TOKEN_FAILED;

    // TOKEN_FAILED has a table entry as well, so it posts this event and then its message.
    if (tokenFailed)
        SendOnMainThread([] { Events::UserTokenFailed().Send(); });
    if (noInternet)
        SendOnMainThread([] { Events::NoInternet().Send(); });
    // The empty table entries end here: LOGIN_FAILED, for example, shows nothing.
    if (!message.empty())
        SendOnMainThread([message] { Events::Message().Send(message); });
}

void ContentServer::Abort(const std::vector<RequestPtr>& requests)
{
    if (requests.empty())
        return;
    bool lastWasSequential = false;
    {
        Guard lock(_lock);
        for (const auto& request : requests) {
            if (Log::canDebug)
                Log::Debug("[ContentServer] Abort [" + request->url + "]");
            _requests.erase(std::remove(_requests.begin(), _requests.end(), request), _requests.end());
            lastWasSequential = request->isSequentialRequest;
            // Dropping the parked start step means a queued download that is aborted cannot be
            // started afterwards.
            request->sequentialRequest = nullptr;
        }
    }
    // Out of the list, the transfers can no longer complete; they are stopped and their owners told
    // without the lock.
    for (const auto& request : requests) {
        if (request->httpRequest) {
            request->httpRequest->DetachCompletion();
            request->httpRequest->Abort();
        }
        // The abort handlers run on the thread that called Abort; in the cascade from a failed
        // download that is the thread its completion arrived on.
        request->InvokeAbort();
    }
    if (lastWasSequential)
        ProcessSequentialRequests();
}

void ContentServer::AbortAll()
{
    // A copy is needed because Abort takes the same non-recursive lock and erases from _requests
    // while walking the list it was given.
    std::vector<RequestPtr> requests;
    {
        Guard lock(_lock);
        requests = _requests;
    }
    Abort(requests);
}

// Commands in flight are left alone. Queued sequential downloads are listed too, so they are
// aborted before they ever start.
void ContentServer::AbortAllDownloads()
{
    std::vector<RequestPtr> downloads;
    {
        Guard lock(_lock);
        for (const auto& request : _requests) {
            if (request->requestType == ContentServerRequest::RequestType::Download)
                downloads.push_back(request);
        }
    }
    Abort(downloads);
}

namespace {

// What an abort by owner stops: whole transfers, and single parties of transfers others still follow.
struct AbortPlan {
    std::vector<RequestPtr> whole;
    std::vector<RequestPtr> parties;

    // Called after the lock that covered the planning is released, since Abort takes that lock
    // itself and runs handlers.
    void Run() const
    {
        for (const auto& party : parties)
            party->AbortParty();
        ContentServer::Abort(whole);
    }
};

// For every listed request, the parties the owner test selects: the whole transfer when no other party
// is left, else only the selected parties. Reads the owner tags, so it runs under the lock.
template <typename Selects> AbortPlan PlanAbort(const std::vector<RequestPtr>& listed, Selects selects)
{
    AbortPlan plan;
    for (const auto& request : listed) {
        // The listed request is itself a party beside those that joined it. With A listed and B
        // joined, selecting only A or only B plans that one party and the transfer goes on;
        // selecting both plans A as a whole transfer.
        std::vector<RequestPtr> parties { request };
        const auto joined = request->JoinedRequests();
        parties.insert(parties.end(), joined.begin(), joined.end());
        std::vector<RequestPtr> selected;
        bool othersRemain = false;
        for (const auto& party : parties) {
            // A detached party counts on neither side: with A detached and B selected, nobody else
            // remains and the whole transfer stops.
            if (party->isDetached())
                continue;
            if (selects(*party))
                selected.push_back(party);
            else
                othersRemain = true;
        }
        if (selected.empty())
            continue;
        if (!othersRemain) {
            plan.whole.push_back(request);
            continue;
        }
        plan.parties.insert(plan.parties.end(), selected.begin(), selected.end());
    }
    return plan;
}

} // namespace

void ContentServer::AbortRequest(const void* objectId)
{
    // A null id names no owner; compared as it is, it would select the parties whose objectId is
    // null.
    if (!objectId)
        return;
    AbortPlan plan;
    {
        Guard lock(_lock);
        plan = PlanAbort(
            _requests, [objectId](const ContentServerRequest& party) { return party.objectId == objectId; });
    }
    plan.Run();
}

void ContentServer::AbortRequest(const std::optional<std::string>& stringId)
{
    // A missing or empty id names no owner and must not match parties whose own tag is just as
    // empty.
    if (!stringId || stringId->empty())
        return;
    AbortPlan plan;
    {
        Guard lock(_lock);
        plan = PlanAbort(
            _requests, [&](const ContentServerRequest& party) { return party.stringId == stringId; });
    }
    plan.Run();
}

// No number is set aside as "no owner": 0 selects the parties whose intId is 0.
void ContentServer::AbortRequest(int32_t intId)
{
    AbortPlan plan;
    {
        Guard lock(_lock);
        plan = PlanAbort(
            _requests, [intId](const ContentServerRequest& party) { return party.intId == intId; });
    }
    plan.Run();
}

// The frame's delay lets the caller attach handlers to the returned request before it completes.
// The request is not listed, so aborts by owner do not find it; the waiting lambda keeps it alive.
RequestPtr ContentServer::CompleteLater(
    const RequestPtr& request, bool success, std::string status, std::string data)
{
    DelayedCall::SkipFrame([request, success, status = std::move(status),
                               data = std::move(data)] { request->InvokeComplete(success, status, data); },
        1);
    return request;
}

// The cheap answers come first: an empty uri, a refused path and a cached file settle without the
// list. After them a listed transfer of the same URL is joined, and only then is a new one listed
// and either started or queued.
RequestPtr ContentServer::DownloadFile(const ContentFile& contentFile, bool sequential, bool canResume)
{
    const std::string uri = contentFile.uri.value_or(std::string());
    const std::string url = ContentUrl(uri);
    auto request
        = ContentServerRequest::Create(url, ContentServerRequest::RequestType::Download, OnRequestComplete);
    request->showError = true;

    if (uri.empty())
        return CompleteLater(
            request, true, ApiStatus::SUCCESS, ""); // A file with no uri is nothing to fetch.
    const std::string path = Cache::ContentFilePath(uri);
    if (path.empty()) {
        // The uri leads outside the content directory: nothing is fetched, created or deleted for it, and
        // the other downloads go on.
        if (Log::canError)
            Log::Error("[ContentServer] Refused file path [" + uri + "]");
        return CompleteLater(request, false, ApiStatus::SERVER_ERROR, "Invalid file path [" + uri + "]");
    }
    if (Cache::ContentFileExists(contentFile)) {
        DelayedCall::SkipFrame(
            [request] {
                if (Log::canDebug)
                    Log::Debug("[ContentServer] File in cache [" + request->url + "]");
                request->InvokeComplete(true, ApiStatus::SUCCESS, "");
            },
            1);
        return request;
    }

    // The catalogue's size is what the file must end as; a size of 0 is taken as not given.
    const std::optional<int64_t> expectedSize
        = contentFile.size > 0 ? std::optional<int64_t>(contentFile.size) : std::nullopt;
    bool startNow = true;
    {
        // Looking for the URL, clearing the path and listing the request share one hold of the
        // lock. Two callers asking for the same file at once therefore get one transfer, the
        // second joining the first.
        Guard lock(_lock);
        for (const auto& listed : _requests) {
            if (listed->url != url)
                continue;
            if (Log::canDebug)
                Log::Debug("[ContentServer] File [" + url + "] already downloading, attach callbacks");
            return ContentServerRequest::CreateJoined(listed);
        }

        // Without resuming, the download must begin from nothing. This waits until after the join
        // check, because an earlier delete could remove the target of a transfer already running.
        if (!canResume)
            Cache::Delete(path);
        Cache::CreateDirs(uri);
        if (Log::canDebug)
            Log::Debug("[ContentServer] Download file [" + url + "]");
        if (sequential) {
            request->isSequentialRequest = true;
            if (IsSequentialRequestInProgressLocked()) {
                // The function is stored in the request itself, so a strong pointer here would
                // form a cycle and keep the request alive for as long as the step is parked.
                std::weak_ptr<ContentServerRequest> weak = request;
                request->sequentialRequest = [weak, path, canResume, expectedSize] {
                    if (auto self = weak.lock())
                        StartDownload(self, path, canResume, expectedSize);
                };
                startNow = false;
            }
        }
        // Set in the same hold of the lock as the check above, so a sequential download requested
        // right afterwards sees this one in progress and queues.
        if (startNow)
            request->inProgress = true;
        _requests.push_back(request);
    }
    if (startNow)
        StartDownload(request, path, canResume, expectedSize);
    return request;
}

RequestPtr ContentServer::DownloadFile(const std::string& url, const std::string& cacheSaveName)
{
    const std::string path = Cache::ContentFilePath(cacheSaveName);
    // DownloadFileTo turns away an empty path too, but only here is the refused name still known
    // for the error text.
    if (path.empty()) {
        auto request = ContentServerRequest::Create(
            url, ContentServerRequest::RequestType::Download, OnRequestComplete);
        request->showError = true;
        if (Log::canDebug)
            Log::Debug("[ContentServer] Download file [" + url + "]");
        return CompleteLater(
            request, false, ApiStatus::SERVER_ERROR, "Invalid file path [" + cacheSaveName + "]");
    }
    return DownloadFileTo(url, path);
}

RequestPtr ContentServer::DownloadFileTo(const std::string& url, const std::string& path)
{
    auto request
        = ContentServerRequest::Create(url, ContentServerRequest::RequestType::Download, OnRequestComplete);
    request->showError = true;
    if (Log::canDebug)
        Log::Debug("[ContentServer] Download file [" + url + "]");
    if (path.empty())
        return CompleteLater(request, false, ApiStatus::SERVER_ERROR, "Invalid file path []");
    {
        // Unlike the catalogue download, this one does not join a listed transfer of the same URL.
        // It clears the path and fetches from the beginning, so overlapping calls need paths of
        // their own.
        Guard lock(_lock);
        Cache::Delete(path);
        request->inProgress = true;
        _requests.push_back(request);
    }
    StartDownload(request, path, false);
    return request;
}

void ContentServer::StartDownload(
    const RequestPtr& request, const std::string& path, bool canResume, std::optional<int64_t> expectedSize)
{
    request->InvokeStartDownload();
    // Taken only after the start handlers, which may abort the request. Holding it over both the
    // check and the start means an abort's removal comes either before, and nothing is fetched, or
    // after, when there is a transfer to stop.
    Guard lock(_lock);
    // An owner that aborted it meanwhile took it out of the list: it is not fetched.
    if (IsListedLocked(request))
        request->httpRequest->DownloadFile(request->url, path, canResume, expectedSize);
}

// Locked in a name means that the caller already holds _lock; such a method must not take it
// again, as std::mutex is not recursive.
bool ContentServer::IsListedLocked(const RequestPtr& request)
{
    return std::find(_requests.begin(), _requests.end(), request) != _requests.end();
}

bool ContentServer::IsSequentialRequestInProgressLocked()
{
    return std::any_of(_requests.begin(), _requests.end(),
        [](const RequestPtr& request) { return request->isSequentialRequest && request->inProgress; });
}

// The answer can be out of date once the lock is released, so DownloadFile uses the Locked form
// inside its own hold.
bool ContentServer::IsSequentialRequestInProgress()
{
    Guard lock(_lock);
    return IsSequentialRequestInProgressLocked();
}

// Only looks: the first waiting download in listing order is returned without being marked or
// started.
RequestPtr ContentServer::GetQueuedSequentialRequest()
{
    Guard lock(_lock);
    for (const auto& request : _requests) {
        if (request->isSequentialRequest && !request->inProgress)
            return request;
    }
    return nullptr;
}

std::function<void()> ContentServer::TakeQueuedSequentialStartLocked()
{
    if (IsSequentialRequestInProgressLocked())
        return nullptr;
    // Listing order is the queue order. With A running and B and C waiting, A's completion removes
    // A, this loop takes B, and C stays until B has left.
    for (const auto& request : _requests) {
        if (!request->isSequentialRequest || request->inProgress)
            continue;
        if (!request->sequentialRequest)
            return nullptr;
        // Marked before the lock is released, so two threads ending requests at the same moment
        // cannot both take a download. The exchange empties the parked step, so it is handed out
        // once.
        request->inProgress = true;
        return std::exchange(request->sequentialRequest, nullptr);
    }
    return nullptr;
}

void ContentServer::ProcessSequentialRequests()
{
    std::function<void()> start;
    {
        Guard lock(_lock);
        start = TakeQueuedSequentialStartLocked();
    }
    // Run without the lock, because the step leads to StartDownload, which calls handlers and
    // takes the lock itself.
    if (start)
        start();
}

// Tags are written under the lock because PlanAbort reads them under it, possibly for an abort on
// another thread. The three kinds are separate fields: setting one leaves the others as they were.
void ContentServer::SetRequestId(const RequestPtr& request, const void* objectId)
{
    Guard lock(_lock);
    request->objectId = objectId;
}

void ContentServer::SetRequestId(const RequestPtr& request, const std::string& stringId)
{
    Guard lock(_lock);
    request->stringId = stringId;
}

void ContentServer::SetRequestId(const RequestPtr& request, int32_t intId)
{
    Guard lock(_lock);
    request->intId = intId;
}

void ContentServer::RunOnMainThreadAfterCompletion(std::function<void()> action)
{
    // The collector is thread-local, so only a call on the completion's own thread is held back; a
    // call from another thread is posted at once.
    if (afterCompletion) {
        afterCompletion->push_back(std::move(action));
        return;
    }
    SendOnMainThread(std::move(action));
}

std::vector<RequestPtr> ContentServer::RequestsForTesting()
{
    Guard lock(_lock);
    return _requests;
}

void ContentServer::ResetForTesting()
{
    // Comes before the lock, which it takes itself. Its abort handlers may list new requests; the
    // clear below drops those, and their completions are then ignored.
    AbortAll();
    Guard lock(_lock);
    _requests.clear();
}

} // namespace podium
