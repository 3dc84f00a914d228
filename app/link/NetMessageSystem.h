#pragma once

#include "content/model/ContentFile.h"
#include "foundation/ContentEnums.h"
#include "foundation/Json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace podium {

class ContentItem;
class LinkPeer;

// The link messages between presenter and viewer. Each is a small record with declared JSON keys
// (written in the listed order, a null text, file or list left out) and one operation, Process, which
// turns an arrived message into a send on the Events::NetMessages channel of its name. Messages are
// held by std::shared_ptr; Process, Send and SendAll run on the main thread.
namespace NetMessageSystem {

// A decoding failure: not an envelope, an unknown class, or an inner text that does not read as it.
class NetMessageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class INetMessage : public std::enable_shared_from_this<INetMessage> {
public:
    virtual ~INetMessage() = default;
    // Sends the channel of this message; the connection is the one it arrived through.
    virtual void Process(const std::shared_ptr<LinkPeer>& connection) = 0;
    // The class's short name, as it travels in the envelope's "type".
    virtual const char* TypeName() const = 0;
    virtual Json ToJson() const = 0;
    // Fills the keys present in the object (null or missing keys keep their defaults); throws
    // NetMessageError for a value of the wrong kind.
    virtual void ReadJson(const Json& object) = 0;
};

using Files = std::optional<std::vector<ContentFile>>;

class AcceptConnection : public INetMessage {
public:
    AcceptConnection() = default;
    explicit AcceptConnection(std::optional<std::string> serverIp);
    std::optional<std::string> serverIp;
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "AcceptConnection"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class CacheSize : public INetMessage {
public:
    CacheSize() = default;
    explicit CacheSize(int64_t size);
    int64_t size { 0 };
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "CacheSize"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class ClearScreen : public INetMessage {
public:
    ClearScreen() = default;
    explicit ClearScreen(VisualMode visualMode);
    VisualMode visualMode { VisualMode::Flat };
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "ClearScreen"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class ConfirmConnection : public INetMessage {
public:
    ConfirmConnection() = default;
    explicit ConfirmConnection(int32_t clientId);
    int32_t clientId { 0 };
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "ConfirmConnection"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class ContentFilesCancelDownload : public INetMessage {
public:
    ContentFilesCancelDownload() = default;
    explicit ContentFilesCancelDownload(std::optional<std::string> requestId);
    std::optional<std::string> requestId;
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "ContentFilesCancelDownload"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class ContentFilesDownload : public INetMessage {
public:
    ContentFilesDownload() = default;
    ContentFilesDownload(std::optional<std::string> requestId, Files files);
    std::optional<std::string> requestId;
    Files files;
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "ContentFilesDownload"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class ContentFilesDownloadedInfo : public INetMessage {
public:
    ContentFilesDownloadedInfo() = default;
    ContentFilesDownloadedInfo(
        std::optional<std::string> requestId, int64_t sizeFiles, int64_t sizeDownloaded);
    std::optional<std::string> requestId;
    int64_t sizeFiles { 0 };
    int64_t sizeDownloaded { 0 };
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "ContentFilesDownloadedInfo"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class ContentFilesDownloadedInfoRequest : public INetMessage {
public:
    ContentFilesDownloadedInfoRequest() = default;
    ContentFilesDownloadedInfoRequest(std::optional<std::string> requestId, Files files);
    std::optional<std::string> requestId;
    Files files;
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "ContentFilesDownloadedInfoRequest"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class LoadImage : public INetMessage {
public:
    LoadImage() = default;
    LoadImage(std::optional<ContentFile> file, std::optional<std::string> meta, VisualMode visualMode,
        StereoMode stereoMode);
    // The item's image file and key text, and the item's modes.
    explicit LoadImage(const ContentItem& item);
    std::optional<ContentFile> file;
    std::optional<std::string> meta;
    VisualMode visualMode { VisualMode::Flat };
    StereoMode stereoMode { StereoMode::Mono };
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "LoadImage"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class LoadModel : public INetMessage {
public:
    LoadModel() = default;
    LoadModel(std::optional<ContentFile> file, std::optional<std::string> meta);
    explicit LoadModel(const ContentItem& item);
    std::optional<ContentFile> file;
    std::optional<std::string> meta;
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "LoadModel"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class ModelAnimation : public INetMessage {
public:
    ModelAnimation() = default;
    explicit ModelAnimation(int32_t index);
    int32_t index { 0 }; // -1 stops
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "ModelAnimation"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class ModelTransform : public INetMessage {
public:
    ModelTransform() = default;
    ModelTransform(float rotX, float rotY, float moveX, float moveY, float scale);
    float rotX { 0 };
    float rotY { 0 };
    float moveX { 0 };
    float moveY { 0 };
    float scale { 0 };
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "ModelTransform"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class PauseMedia : public INetMessage {
public:
    PauseMedia() = default;
    explicit PauseMedia(bool pause);
    bool pause { false };
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "PauseMedia"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class PlayAudio : public INetMessage {
public:
    PlayAudio() = default;
    PlayAudio(Files files, std::optional<ContentFile> playFile, std::optional<std::string> meta);
    // The item's audio files, its first file (an empty file when there is none) and its key text.
    explicit PlayAudio(const ContentItem& item);
    Files files;
    std::optional<ContentFile> playFile;
    std::optional<std::string> meta;
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "PlayAudio"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class PlayVideo : public INetMessage {
public:
    PlayVideo() = default;
    PlayVideo(Files files, std::optional<ContentFile> playFile, VisualMode visualMode, StereoMode stereoMode,
        std::optional<std::string> meta, bool autoPlay);
    // High takes the item's last stream, Low its first; any other quality leaves the files out.
    PlayVideo(const ContentItem& item, VideoQuality quality, bool autoPlay);
    Files files;
    std::optional<ContentFile> playFile;
    VisualMode visualMode { VisualMode::Flat };
    StereoMode stereoMode { StereoMode::Mono };
    std::optional<std::string> meta;
    bool autoPlay { false };
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "PlayVideo"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class RequestConnection : public INetMessage {
public:
    RequestConnection() = default;
    explicit RequestConnection(int32_t clientId);
    int32_t clientId { 0 };
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "RequestConnection"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class SeekAudio : public INetMessage {
public:
    SeekAudio() = default;
    explicit SeekAudio(float seek);
    float seek { 0 };
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "SeekAudio"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class SeekVideo : public INetMessage {
public:
    SeekVideo() = default;
    explicit SeekVideo(float seek);
    float seek { 0 };
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "SeekVideo"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

class ServerUrl : public INetMessage {
public:
    ServerUrl() = default;
    explicit ServerUrl(std::optional<std::string> url);
    std::optional<std::string> url;
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "ServerUrl"; }
    Json ToJson() const override;
    void ReadJson(const Json& object) override;
};

// The messages without fields travel as {}.
class EmptyMessage : public INetMessage {
public:
    Json ToJson() const override { return Json::object(); }
    void ReadJson(const Json&) override { }
};

class ClearCache : public EmptyMessage {
public:
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "ClearCache"; }
};

class CloseContent : public EmptyMessage {
public:
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "CloseContent"; }
};

class GetCacheSize : public EmptyMessage {
public:
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "GetCacheSize"; }
};

class ModelResetView : public EmptyMessage {
public:
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "ModelResetView"; }
};

class StopAudio : public EmptyMessage {
public:
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "StopAudio"; }
};

class StopVideo : public EmptyMessage {
public:
    void Process(const std::shared_ptr<LinkPeer>& connection) override;
    const char* TypeName() const override { return "StopVideo"; }
};

// The two ways playback, the screens and the controllers hand a message to the link (main thread).
class NetMessage {
public:
    // To the given connection, or with none to the accepted peer (Events::NetMessages::Message).
    static void Send(std::shared_ptr<INetMessage> message, std::shared_ptr<LinkPeer> connection = nullptr);
    // To every connected peer (Events::NetMessages::MessageBroadcast).
    static void SendAll(std::shared_ptr<INetMessage> message);
};

// The envelope {"type","message"}: the class's short name beside the message's own JSON text, carried
// as one JSON string. Any thread.
class NetMessageWrapper {
public:
    static std::string Serialize(const INetMessage& message);
    // Throws NetMessageError when the text is not an envelope, names none of the link messages, or
    // its inner text does not read as that message.
    static std::shared_ptr<INetMessage> GetMessage(const std::string& envelope);
    // The message class named by "type" when it is one of the link messages, none otherwise; throws
    // NetMessageError when the text is not an envelope. The inner text is not read.
    static std::optional<std::string> GetMessageType(const std::string& envelope);
    // Every link message class name, in table order.
    static const std::vector<std::string>& MessageTypes();
    // A new empty message of the named class; none for any other name.
    static std::shared_ptr<INetMessage> Create(const std::string& typeName);
};

} // namespace NetMessageSystem
} // namespace podium
