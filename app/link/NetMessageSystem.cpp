#include "link/NetMessageSystem.h"

#include "content/model/ContentItem.h"
#include "foundation/Events.h"
#include "link/ClientHandler.h"
#include "link/LinkPeer.h"

#include <functional>
#include <limits>
#include <map>

namespace podium::NetMessageSystem {

namespace {

// --- Writing: declared keys only, in order; null texts, files and lists left out.

void Put(Json& object, const char* key, const std::optional<std::string>& value)
{
    if (value)
        object[key] = *value;
}

void Put(Json& object, const char* key, int32_t value)
{
    object[key] = value;
}

void Put(Json& object, const char* key, int64_t value)
{
    object[key] = value;
}

void Put(Json& object, const char* key, bool value)
{
    object[key] = value;
}

void Put(Json& object, const char* key, float value)
{
    object[key] = JsonFloat(value);
}

template <typename E>
requires std::is_enum_v<E>
void Put(Json& object, const char* key, E value)
{
    if (const auto name = EnumName(value))
        object[key] = std::string(*name);
    else
        object[key] = static_cast<int32_t>(value); // A value this build does not know keeps its number.
}

void Put(Json& object, const char* key, const std::optional<ContentFile>& value)
{
    if (value)
        object[key] = value->ToJson();
}

void Put(Json& object, const char* key, const Files& value)
{
    if (!value)
        return;
    Json list = Json::array();
    for (const auto& file : *value)
        list.push_back(file.ToJson());
    object[key] = std::move(list);
}

// --- Reading: a missing key or a null keeps the default; a value of the wrong kind fails.

[[noreturn]] void Fail(const char* key, const char* expected)
{
    throw NetMessageError(std::string("\"") + key + "\" is not " + expected);
}

const Json* Find(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

int64_t ReadInteger(const Json& value, const char* key, int64_t lowest, int64_t highest)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(highest))
            Fail(key, "in range");
        return static_cast<int64_t>(number);
    }
    if (!value.is_number_integer())
        Fail(key, "an integer");
    const auto number = value.get<int64_t>();
    if (number < lowest || number > highest)
        Fail(key, "in range");
    return number;
}

void Get(const Json& object, const char* key, std::optional<std::string>& field)
{
    if (const auto* value = Find(object, key)) {
        if (!value->is_string())
            Fail(key, "a string");
        field = value->get<std::string>();
    }
}

void Get(const Json& object, const char* key, int32_t& field)
{
    if (const auto* value = Find(object, key))
        field = static_cast<int32_t>(ReadInteger(
            *value, key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void Get(const Json& object, const char* key, int64_t& field)
{
    if (const auto* value = Find(object, key))
        field = ReadInteger(
            *value, key, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

void Get(const Json& object, const char* key, bool& field)
{
    if (const auto* value = Find(object, key)) {
        if (!value->is_boolean())
            Fail(key, "a bool");
        field = value->get<bool>();
    }
}

void Get(const Json& object, const char* key, float& field)
{
    if (const auto* value = Find(object, key)) {
        if (!value->is_number())
            Fail(key, "a number");
        field = value->get<float>();
    }
}

template <typename E>
requires std::is_enum_v<E>
void Get(const Json& object, const char* key, E& field)
{
    const auto* value = Find(object, key);
    if (!value)
        return;
    if (value->is_string()) {
        const auto member = EnumFromName<E>(value->get<std::string>());
        if (!member)
            Fail(key, "a known name");
        field = *member;
        return;
    }
    field = static_cast<E>(
        ReadInteger(*value, key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

ContentFile ReadFile(const Json& value, const char* key)
{
    if (!value.is_object())
        Fail(key, "a file object");
    ContentFile file;
    Get(value, "uri", file.uri);
    Get(value, "size", file.size);
    return file;
}

void Get(const Json& object, const char* key, std::optional<ContentFile>& field)
{
    if (const auto* value = Find(object, key))
        field = ReadFile(*value, key);
}

void Get(const Json& object, const char* key, Files& field)
{
    const auto* value = Find(object, key);
    if (!value)
        return;
    if (!value->is_array())
        Fail(key, "a file list");
    std::vector<ContentFile> files;
    files.reserve(value->size());
    for (const auto& entry : *value)
        files.push_back(ReadFile(entry, key));
    field = std::move(files);
}

template <typename T> std::shared_ptr<T> Self(T& message)
{
    return std::static_pointer_cast<T>(message.shared_from_this());
}

std::shared_ptr<ClientHandler> PeerOf(const std::shared_ptr<LinkPeer>& connection)
{
    return std::dynamic_pointer_cast<ClientHandler>(connection);
}

using Factory = std::function<std::shared_ptr<INetMessage>()>;

template <typename T> std::pair<const std::string, Factory> Entry()
{
    return { T().TypeName(), [] { return std::make_shared<T>(); } };
}

const std::map<std::string, Factory>& Factories()
{
    static const std::map<std::string, Factory> factories {
        Entry<AcceptConnection>(),
        Entry<CacheSize>(),
        Entry<ClearCache>(),
        Entry<ClearScreen>(),
        Entry<CloseContent>(),
        Entry<ConfirmConnection>(),
        Entry<ContentFilesCancelDownload>(),
        Entry<ContentFilesDownload>(),
        Entry<ContentFilesDownloadedInfo>(),
        Entry<ContentFilesDownloadedInfoRequest>(),
        Entry<GetCacheSize>(),
        Entry<LoadImage>(),
        Entry<LoadModel>(),
        Entry<ModelAnimation>(),
        Entry<ModelResetView>(),
        Entry<ModelTransform>(),
        Entry<PauseMedia>(),
        Entry<PlayAudio>(),
        Entry<PlayVideo>(),
        Entry<RequestConnection>(),
        Entry<SeekAudio>(),
        Entry<SeekVideo>(),
        Entry<ServerUrl>(),
        Entry<StopAudio>(),
        Entry<StopVideo>(),
    };
    return factories;
}

Json ParseEnvelope(const std::string& envelope)
{
    Json parsed = Json::parse(envelope, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object())
        throw NetMessageError("the text is not a link message envelope");
    return parsed;
}

std::optional<std::string> TypeOf(const Json& envelope)
{
    const auto type = envelope.find("type");
    if (type == envelope.end() || !type->is_string())
        return std::nullopt;
    return type->get<std::string>();
}

} // namespace

// --- Constructors.

AcceptConnection::AcceptConnection(std::optional<std::string> serverIpValue)
    : serverIp(std::move(serverIpValue))
{
}

CacheSize::CacheSize(int64_t sizeValue)
    : size(sizeValue)
{
}

ClearScreen::ClearScreen(VisualMode visualModeValue)
    : visualMode(visualModeValue)
{
}

ConfirmConnection::ConfirmConnection(int32_t clientIdValue)
    : clientId(clientIdValue)
{
}

ContentFilesCancelDownload::ContentFilesCancelDownload(std::optional<std::string> requestIdValue)
    : requestId(std::move(requestIdValue))
{
}

ContentFilesDownload::ContentFilesDownload(std::optional<std::string> requestIdValue, Files filesValue)
    : requestId(std::move(requestIdValue))
    , files(std::move(filesValue))
{
}

ContentFilesDownloadedInfo::ContentFilesDownloadedInfo(
    std::optional<std::string> requestIdValue, int64_t sizeFilesValue, int64_t sizeDownloadedValue)
    : requestId(std::move(requestIdValue))
    , sizeFiles(sizeFilesValue)
    , sizeDownloaded(sizeDownloadedValue)
{
}

ContentFilesDownloadedInfoRequest::ContentFilesDownloadedInfoRequest(
    std::optional<std::string> requestIdValue, Files filesValue)
    : requestId(std::move(requestIdValue))
    , files(std::move(filesValue))
{
}

LoadImage::LoadImage(std::optional<ContentFile> fileValue, std::optional<std::string> metaValue,
    VisualMode visualModeValue, StereoMode stereoModeValue)
    : file(std::move(fileValue))
    , meta(std::move(metaValue))
    , visualMode(visualModeValue)
    , stereoMode(stereoModeValue)
{
}

LoadImage::LoadImage(const ContentItem& item)
    : visualMode(item.visualMode())
    , stereoMode(item.stereoMode())
{
    if (const auto* image = item.image()) {
        file = image->file;
        meta = image->meta;
    }
}

LoadModel::LoadModel(std::optional<ContentFile> fileValue, std::optional<std::string> metaValue)
    : file(std::move(fileValue))
    , meta(std::move(metaValue))
{
}

LoadModel::LoadModel(const ContentItem& item)
{
    if (const auto* model = item.model()) {
        file = model->file;
        meta = model->meta;
    }
}

ModelAnimation::ModelAnimation(int32_t indexValue)
    : index(indexValue)
{
}

ModelTransform::ModelTransform(
    float rotXValue, float rotYValue, float moveXValue, float moveYValue, float scaleValue)
    : rotX(rotXValue)
    , rotY(rotYValue)
    , moveX(moveXValue)
    , moveY(moveYValue)
    , scale(scaleValue)
{
}

PauseMedia::PauseMedia(bool pauseValue)
    : pause(pauseValue)
{
}

PlayAudio::PlayAudio(
    Files filesValue, std::optional<ContentFile> playFileValue, std::optional<std::string> metaValue)
    : files(std::move(filesValue))
    , playFile(std::move(playFileValue))
    , meta(std::move(metaValue))
{
}

PlayAudio::PlayAudio(const ContentItem& item)
{
    if (const auto* audio = item.audio()) {
        files = audio->files;
        playFile = audio->playFile();
        meta = audio->meta;
    }
}

PlayVideo::PlayVideo(Files filesValue, std::optional<ContentFile> playFileValue, VisualMode visualModeValue,
    StereoMode stereoModeValue, std::optional<std::string> metaValue, bool autoPlayValue)
    : files(std::move(filesValue))
    , playFile(std::move(playFileValue))
    , visualMode(visualModeValue)
    , stereoMode(stereoModeValue)
    , meta(std::move(metaValue))
    , autoPlay(autoPlayValue)
{
}

PlayVideo::PlayVideo(const ContentItem& item, VideoQuality quality, bool autoPlayValue)
    : visualMode(item.visualMode())
    , stereoMode(item.stereoMode())
    , autoPlay(autoPlayValue)
{
    const auto* video = item.video();
    if (!video)
        return;
    meta = video->meta;
    if (video->streams.empty() || (quality != VideoQuality::High && quality != VideoQuality::Low))
        return;
    const auto& stream = quality == VideoQuality::High ? video->streams.back() : video->streams.front();
    files = stream.files;
    if (!stream.files.empty())
        playFile = stream.files.front();
}

RequestConnection::RequestConnection(int32_t clientIdValue)
    : clientId(clientIdValue)
{
}

SeekAudio::SeekAudio(float seekValue)
    : seek(seekValue)
{
}

SeekVideo::SeekVideo(float seekValue)
    : seek(seekValue)
{
}

ServerUrl::ServerUrl(std::optional<std::string> urlValue)
    : url(std::move(urlValue))
{
}

// --- JSON.

Json AcceptConnection::ToJson() const
{
    Json object = Json::object();
    Put(object, "serverIp", serverIp);
    return object;
}

void AcceptConnection::ReadJson(const Json& object)
{
    Get(object, "serverIp", serverIp);
}

Json CacheSize::ToJson() const
{
    Json object = Json::object();
    Put(object, "size", size);
    return object;
}

void CacheSize::ReadJson(const Json& object)
{
    Get(object, "size", size);
}

Json ClearScreen::ToJson() const
{
    Json object = Json::object();
    Put(object, "visualMode", visualMode);
    return object;
}

void ClearScreen::ReadJson(const Json& object)
{
    Get(object, "visualMode", visualMode);
}

Json ConfirmConnection::ToJson() const
{
    Json object = Json::object();
    Put(object, "clientId", clientId);
    return object;
}

void ConfirmConnection::ReadJson(const Json& object)
{
    Get(object, "clientId", clientId);
}

Json ContentFilesCancelDownload::ToJson() const
{
    Json object = Json::object();
    Put(object, "requestId", requestId);
    return object;
}

void ContentFilesCancelDownload::ReadJson(const Json& object)
{
    Get(object, "requestId", requestId);
}

Json ContentFilesDownload::ToJson() const
{
    Json object = Json::object();
    Put(object, "requestId", requestId);
    Put(object, "files", files);
    return object;
}

void ContentFilesDownload::ReadJson(const Json& object)
{
    Get(object, "requestId", requestId);
    Get(object, "files", files);
}

Json ContentFilesDownloadedInfo::ToJson() const
{
    Json object = Json::object();
    Put(object, "requestId", requestId);
    Put(object, "sizeFiles", sizeFiles);
    Put(object, "sizeDownloaded", sizeDownloaded);
    return object;
}

void ContentFilesDownloadedInfo::ReadJson(const Json& object)
{
    Get(object, "requestId", requestId);
    Get(object, "sizeFiles", sizeFiles);
    Get(object, "sizeDownloaded", sizeDownloaded);
}

Json ContentFilesDownloadedInfoRequest::ToJson() const
{
    Json object = Json::object();
    Put(object, "requestId", requestId);
    Put(object, "files", files);
    return object;
}

void ContentFilesDownloadedInfoRequest::ReadJson(const Json& object)
{
    Get(object, "requestId", requestId);
    Get(object, "files", files);
}

Json LoadImage::ToJson() const
{
    Json object = Json::object();
    Put(object, "file", file);
    Put(object, "meta", meta);
    Put(object, "visualMode", visualMode);
    Put(object, "stereoMode", stereoMode);
    return object;
}

void LoadImage::ReadJson(const Json& object)
{
    Get(object, "file", file);
    Get(object, "meta", meta);
    Get(object, "visualMode", visualMode);
    Get(object, "stereoMode", stereoMode);
}

Json LoadModel::ToJson() const
{
    Json object = Json::object();
    Put(object, "file", file);
    Put(object, "meta", meta);
    return object;
}

void LoadModel::ReadJson(const Json& object)
{
    Get(object, "file", file);
    Get(object, "meta", meta);
}

Json ModelAnimation::ToJson() const
{
    Json object = Json::object();
    Put(object, "index", index);
    return object;
}

void ModelAnimation::ReadJson(const Json& object)
{
    Get(object, "index", index);
}

Json ModelTransform::ToJson() const
{
    Json object = Json::object();
    Put(object, "rotX", rotX);
    Put(object, "rotY", rotY);
    Put(object, "moveX", moveX);
    Put(object, "moveY", moveY);
    Put(object, "scale", scale);
    return object;
}

void ModelTransform::ReadJson(const Json& object)
{
    Get(object, "rotX", rotX);
    Get(object, "rotY", rotY);
    Get(object, "moveX", moveX);
    Get(object, "moveY", moveY);
    Get(object, "scale", scale);
}

Json PauseMedia::ToJson() const
{
    Json object = Json::object();
    Put(object, "pause", pause);
    return object;
}

void PauseMedia::ReadJson(const Json& object)
{
    Get(object, "pause", pause);
}

Json PlayAudio::ToJson() const
{
    Json object = Json::object();
    Put(object, "files", files);
    Put(object, "playFile", playFile);
    Put(object, "meta", meta);
    return object;
}

void PlayAudio::ReadJson(const Json& object)
{
    Get(object, "files", files);
    Get(object, "playFile", playFile);
    Get(object, "meta", meta);
}

Json PlayVideo::ToJson() const
{
    Json object = Json::object();
    Put(object, "files", files);
    Put(object, "playFile", playFile);
    Put(object, "visualMode", visualMode);
    Put(object, "stereoMode", stereoMode);
    Put(object, "meta", meta);
    Put(object, "autoPlay", autoPlay);
    return object;
}

void PlayVideo::ReadJson(const Json& object)
{
    Get(object, "files", files);
    Get(object, "playFile", playFile);
    Get(object, "visualMode", visualMode);
    Get(object, "stereoMode", stereoMode);
    Get(object, "meta", meta);
    Get(object, "autoPlay", autoPlay);
}

Json RequestConnection::ToJson() const
{
    Json object = Json::object();
    Put(object, "clientId", clientId);
    return object;
}

void RequestConnection::ReadJson(const Json& object)
{
    Get(object, "clientId", clientId);
}

Json SeekAudio::ToJson() const
{
    Json object = Json::object();
    Put(object, "seek", seek);
    return object;
}

void SeekAudio::ReadJson(const Json& object)
{
    Get(object, "seek", seek);
}

Json SeekVideo::ToJson() const
{
    Json object = Json::object();
    Put(object, "seek", seek);
    return object;
}

void SeekVideo::ReadJson(const Json& object)
{
    Get(object, "seek", seek);
}

Json ServerUrl::ToJson() const
{
    Json object = Json::object();
    Put(object, "url", url);
    return object;
}

void ServerUrl::ReadJson(const Json& object)
{
    Get(object, "url", url);
}

// --- Process: each message becomes a send on the channel of its name.

void AcceptConnection::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::AcceptConnection().Send(serverIp.value_or(std::string()));
}

void CacheSize::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::CacheSize().Send(size);
}

void ClearCache::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::ClearCache().Send();
}

void ClearScreen::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::ClearScreen().Send(Self(*this));
}

void CloseContent::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::CloseContent().Send();
}

void ConfirmConnection::Process(const std::shared_ptr<LinkPeer>& connection)
{
    Events::NetMessages::ConfirmConnection().Send(PeerOf(connection), clientId);
}

void ContentFilesCancelDownload::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::ContentFilesCancelDownload().Send(Self(*this));
}

void ContentFilesDownload::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::ContentFilesDownload().Send(Self(*this));
}

void ContentFilesDownloadedInfo::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::ContentFilesDownloadedInfo().Send(Self(*this));
}

void ContentFilesDownloadedInfoRequest::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::ContentFilesDownloadedInfoRequest().Send(Self(*this));
}

void GetCacheSize::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::GetCacheSize().Send();
}

void LoadImage::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::LoadImage().Send(Self(*this));
}

void LoadModel::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::LoadModel().Send(Self(*this));
}

void ModelAnimation::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::ModelAnimation().Send(index);
}

void ModelResetView::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::ModelResetView().Send();
}

void ModelTransform::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::ModelTransform().Send(Self(*this));
}

void PauseMedia::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::PauseMedia().Send(pause);
}

void PlayAudio::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::PlayAudio().Send(Self(*this));
}

void PlayVideo::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::PlayVideo().Send(Self(*this));
}

void RequestConnection::Process(const std::shared_ptr<LinkPeer>& connection)
{
    Events::NetMessages::RequestConnection().Send(PeerOf(connection), clientId);
}

void SeekAudio::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::SeekAudio().Send(seek);
}

void SeekVideo::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::SeekVideo().Send(seek);
}

void ServerUrl::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::ServerUrl().Send(url.value_or(std::string()));
}

void StopAudio::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::StopAudio().Send();
}

void StopVideo::Process(const std::shared_ptr<LinkPeer>&)
{
    Events::NetMessages::StopVideo().Send();
}

// --- Sending and the envelope.

void NetMessage::Send(std::shared_ptr<INetMessage> message, std::shared_ptr<LinkPeer> connection)
{
    Events::NetMessages::Message().Send(message, connection);
}

void NetMessage::SendAll(std::shared_ptr<INetMessage> message)
{
    Events::NetMessages::MessageBroadcast().Send(message);
}

std::string NetMessageWrapper::Serialize(const INetMessage& message)
{
    constexpr auto replace = Json::error_handler_t::replace;
    Json envelope = Json::object();
    envelope["type"] = message.TypeName();
    envelope["message"] = message.ToJson().dump(-1, ' ', false, replace);
    return envelope.dump(-1, ' ', false, replace);
}

std::shared_ptr<INetMessage> NetMessageWrapper::GetMessage(const std::string& envelope)
{
    const Json parsed = ParseEnvelope(envelope);
    const auto type = TypeOf(parsed);
    auto message = type ? Create(*type) : nullptr;
    if (!message)
        throw NetMessageError("the envelope names no link message");
    const auto inner = parsed.find("message");
    if (inner == parsed.end() || !inner->is_string())
        throw NetMessageError("the envelope of " + *type + " carries no message text");
    const Json object = Json::parse(inner->get<std::string>(), nullptr, /*allow_exceptions=*/false);
    if (object.is_discarded() || !object.is_object())
        throw NetMessageError("the message text of " + *type + " is not a JSON object");
    message->ReadJson(object);
    return message;
}

std::optional<std::string> NetMessageWrapper::GetMessageType(const std::string& envelope)
{
    const auto type = TypeOf(ParseEnvelope(envelope));
    if (!type || !Factories().contains(*type))
        return std::nullopt;
    return type;
}

const std::vector<std::string>& NetMessageWrapper::MessageTypes()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& [name, factory] : Factories())
            list.push_back(name);
        return list;
    }();
    return names;
}

std::shared_ptr<INetMessage> NetMessageWrapper::Create(const std::string& typeName)
{
    const auto found = Factories().find(typeName);
    return found == Factories().end() ? nullptr : found->second();
}

} // namespace podium::NetMessageSystem
