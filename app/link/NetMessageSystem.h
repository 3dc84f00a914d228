#pragma once

#include "content/model/ContentFile.h"
#include "content/model/Fwd.h"
#include "foundation/ContentEnums.h"
#include "foundation/Events.h"
#include "foundation/Json.h"
#include "link/Fwd.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace podium {

// The link messages between presenter and viewer. Each is a small record with declared JSON keys
// (written in the listed order, a null text, file or list left out) and one operation, Process, which
// turns an arrived message into a send on the Events::NetMessages channel of its name. Messages are
// held by std::shared_ptr; Process, Send and SendAll run on the main thread.
//
// A message is declared once: a fields struct whose Fields() table pairs each JSON key with its member,
// in wire order, and a class that names the message and its Process. Writing, reading, the constructor
// from the fields in order and decoding by name all come from that table.
namespace NetMessageSystem {

// A decoding failure (not an envelope, an unknown class, an inner text that does not read as it), or
// a message that cannot be written (a mode outside its enumeration).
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
    // Throws NetMessageError for a mode that is none of its enumeration's names.
    virtual Json ToJson() const = 0;
    // Fills the keys present in the object (null or missing keys keep their defaults); throws
    // NetMessageError for a value of the wrong kind or a mode name the enumeration does not have.
    virtual void ReadJson(const Json& object) = 0;
};

using Files = std::optional<std::vector<ContentFile>>;

// One row of a field table: the JSON key and the member it is read into and written from.
template <typename Owner, typename Member> struct Field {
    using Type = Member;
    const char* key;
    Member Owner::*member;
};
template <typename Owner, typename Member> Field(const char*, Member Owner::*) -> Field<Owner, Member>;

namespace detail {
// The JSON of one field, for every member type a message uses (texts, 32- and 64-bit integers, bools,
// floats, the two modes, a file and a file list).
template <typename T> void Put(Json& object, const char* key, const T& value);
template <typename T> void Get(const Json& object, const char* key, T& field);

// True when the values can be assigned, in order, to the first fields of the table.
template <typename Data, typename... Values, std::size_t... Index>
constexpr bool AssignableInOrder(std::index_sequence<Index...>)
{
    using Table = decltype(Data::Fields());
    if constexpr (sizeof...(Values) > std::tuple_size_v<Table>)
        return false;
    else
        return (std::is_assignable_v<typename std::tuple_element_t<Index, Table>::Type&, Values> && ...);
}
} // namespace detail

template <typename Data, typename... Values>
concept FieldValues = sizeof...(Values) > 0
    && detail::AssignableInOrder<Data, Values...>(std::index_sequence_for<Values...> {});

// What every message shares, generated from its field table.
template <typename Self, typename Data>
class Message
    : public INetMessage
    , public Data {
public:
    Message() = default;
    // The fields in their listed order; the ones left out keep their defaults.
    template <typename... Values>
    requires FieldValues<Data, Values...>
    explicit Message(Values&&... values)
    {
        Assign(std::index_sequence_for<Values...> {}, std::forward<Values>(values)...);
    }

    const char* TypeName() const override { return Self::Name; }

    Json ToJson() const override
    {
        Json object = Json::object();
        std::apply([&](const auto&... field) { (detail::Put(object, field.key, this->*field.member), ...); },
            Data::Fields());
        return object;
    }

    void ReadJson(const Json& object) override
    {
        std::apply([&](const auto&... field) { (detail::Get(object, field.key, this->*field.member), ...); },
            Data::Fields());
    }

protected:
    std::shared_ptr<Self> self() { return std::static_pointer_cast<Self>(shared_from_this()); }

private:
    template <std::size_t... Index, typename... Values>
    void Assign(std::index_sequence<Index...>, Values&&... values)
    {
        constexpr auto fields = Data::Fields();
        ((this->*std::get<Index>(fields).member = std::forward<Values>(values)), ...);
    }
};

// The fields of a message without any: it travels as {}.
struct NoFields {
    static constexpr auto Fields() { return std::tuple<> {}; }
};

// --- The fields of each message, in wire order. A key is its member's own name.
#define PODIUM_KEY(member)                                                                                   \
    Field                                                                                                    \
    {                                                                                                        \
#member, &Owner::member                                                                              \
    }
#define PODIUM_FIELD_TABLE(...)                                                                              \
    static constexpr auto Fields()                                                                           \
    {                                                                                                        \
        return std::tuple { __VA_ARGS__ };                                                                   \
    }
// clang-format off
struct AcceptConnectionFields {
    using Owner = AcceptConnectionFields;
    std::optional<std::string> serverIp;
    PODIUM_FIELD_TABLE(PODIUM_KEY(serverIp))
};
struct CacheSizeFields {
    using Owner = CacheSizeFields;
    int64_t size { 0 };
    PODIUM_FIELD_TABLE(PODIUM_KEY(size))
};
struct ClearScreenFields {
    using Owner = ClearScreenFields;
    VisualMode visualMode { VisualMode::Flat };
    PODIUM_FIELD_TABLE(PODIUM_KEY(visualMode))
};
struct ClientIdFields {
    using Owner = ClientIdFields;
    int32_t clientId { 0 };
    PODIUM_FIELD_TABLE(PODIUM_KEY(clientId))
};
struct RequestIdFields {
    using Owner = RequestIdFields;
    std::optional<std::string> requestId;
    PODIUM_FIELD_TABLE(PODIUM_KEY(requestId))
};
struct RequestFilesFields {
    using Owner = RequestFilesFields;
    std::optional<std::string> requestId;
    Files files;
    PODIUM_FIELD_TABLE(PODIUM_KEY(requestId), PODIUM_KEY(files))
};
struct ContentFilesDownloadedInfoFields {
    using Owner = ContentFilesDownloadedInfoFields;
    std::optional<std::string> requestId;
    int64_t sizeFiles { 0 };
    int64_t sizeDownloaded { 0 };
    PODIUM_FIELD_TABLE(PODIUM_KEY(requestId), PODIUM_KEY(sizeFiles), PODIUM_KEY(sizeDownloaded))
};
struct LoadImageFields {
    using Owner = LoadImageFields;
    std::optional<ContentFile> file;
    std::optional<std::string> meta;
    VisualMode visualMode { VisualMode::Flat };
    StereoMode stereoMode { StereoMode::Mono };
    PODIUM_FIELD_TABLE(PODIUM_KEY(file), PODIUM_KEY(meta), PODIUM_KEY(visualMode), PODIUM_KEY(stereoMode))
};
struct LoadModelFields {
    using Owner = LoadModelFields;
    std::optional<ContentFile> file;
    std::optional<std::string> meta;
    PODIUM_FIELD_TABLE(PODIUM_KEY(file), PODIUM_KEY(meta))
};
struct ModelAnimationFields {
    using Owner = ModelAnimationFields;
    int32_t index { 0 }; // -1 stops
    PODIUM_FIELD_TABLE(PODIUM_KEY(index))
};
struct ModelTransformFields {
    using Owner = ModelTransformFields;
    float rotX { 0 };
    float rotY { 0 };
    float moveX { 0 };
    float moveY { 0 };
    float scale { 0 };
    PODIUM_FIELD_TABLE(PODIUM_KEY(rotX), PODIUM_KEY(rotY), PODIUM_KEY(moveX), PODIUM_KEY(moveY), PODIUM_KEY(scale))
};
struct PauseMediaFields {
    using Owner = PauseMediaFields;
    bool pause { false }; // true pauses, false resumes
    PODIUM_FIELD_TABLE(PODIUM_KEY(pause))
};
struct PlayAudioFields {
    using Owner = PlayAudioFields;
    Files files;
    std::optional<ContentFile> playFile;
    std::optional<std::string> meta;
    PODIUM_FIELD_TABLE(PODIUM_KEY(files), PODIUM_KEY(playFile), PODIUM_KEY(meta))
};
struct PlayVideoFields {
    using Owner = PlayVideoFields;
    Files files;
    std::optional<ContentFile> playFile;
    VisualMode visualMode { VisualMode::Flat };
    StereoMode stereoMode { StereoMode::Mono };
    std::optional<std::string> meta;
    bool autoPlay { false };
    PODIUM_FIELD_TABLE(PODIUM_KEY(files), PODIUM_KEY(playFile), PODIUM_KEY(visualMode), PODIUM_KEY(stereoMode), PODIUM_KEY(meta), PODIUM_KEY(autoPlay))
};
struct SeekFields {
    using Owner = SeekFields;
    float seek { 0 }; // the play position in seconds
    PODIUM_FIELD_TABLE(PODIUM_KEY(seek))
};
struct ServerUrlFields {
    using Owner = ServerUrlFields;
    std::optional<std::string> url;
    PODIUM_FIELD_TABLE(PODIUM_KEY(url))
};
// clang-format on
#undef PODIUM_FIELD_TABLE
#undef PODIUM_KEY

// The peer a handshake message arrived through, when it is a presenter-side peer; none otherwise.
ClientHandlerPtr PeerOf(const std::shared_ptr<LinkPeer>& connection);

// clang-format off
// --- The messages. Each is named after its channel of Events::NetMessages and sends it, with the
// arguments that follow the fields type, when it arrives.
#define PODIUM_NET_MESSAGE_HEAD(Class, FieldsType)                                                          \
    class Class : public Message<Class, FieldsType> {                                                      \
    public:                                                                                                \
        static constexpr const char* Name = #Class;                                                       \
        using Message::Message;
#define PODIUM_NET_MESSAGE_PROCESS(Class, ...)                                                             \
    void Process([[maybe_unused]] const LinkPeerPtr& connection) override                                  \
    {                                                                                                      \
        Events::NetMessages::Class().Send(__VA_ARGS__);                                                    \
    }
#define PODIUM_NET_MESSAGE(Class, FieldsType, ...)                                                         \
    PODIUM_NET_MESSAGE_HEAD(Class, FieldsType)                                                             \
    PODIUM_NET_MESSAGE_PROCESS(Class __VA_OPT__(, ) __VA_ARGS__)                                           \
    }                                                                                                      \
    ;

PODIUM_NET_MESSAGE(AcceptConnection, AcceptConnectionFields, serverIp.value_or(std::string()))
PODIUM_NET_MESSAGE(CacheSize, CacheSizeFields, size)
PODIUM_NET_MESSAGE(ClearCache, NoFields)
PODIUM_NET_MESSAGE(ClearScreen, ClearScreenFields, self())
PODIUM_NET_MESSAGE(CloseContent, NoFields)
PODIUM_NET_MESSAGE(ConfirmConnection, ClientIdFields, PeerOf(connection), clientId)
PODIUM_NET_MESSAGE(ContentFilesCancelDownload, RequestIdFields, self())
PODIUM_NET_MESSAGE(ContentFilesDownload, RequestFilesFields, self())
PODIUM_NET_MESSAGE(ContentFilesDownloadedInfo, ContentFilesDownloadedInfoFields, self())
PODIUM_NET_MESSAGE(ContentFilesDownloadedInfoRequest, RequestFilesFields, self())
PODIUM_NET_MESSAGE(GetCacheSize, NoFields)
PODIUM_NET_MESSAGE(ModelAnimation, ModelAnimationFields, index)
PODIUM_NET_MESSAGE(ModelResetView, NoFields)
PODIUM_NET_MESSAGE(ModelTransform, ModelTransformFields, self())
PODIUM_NET_MESSAGE(PauseMedia, PauseMediaFields, pause)
PODIUM_NET_MESSAGE(RequestConnection, ClientIdFields, PeerOf(connection), clientId)
PODIUM_NET_MESSAGE(SeekAudio, SeekFields, seek)
PODIUM_NET_MESSAGE(SeekVideo, SeekFields, seek)
PODIUM_NET_MESSAGE(ServerUrl, ServerUrlFields, url.value_or(std::string()))
PODIUM_NET_MESSAGE(StopAudio, NoFields)
PODIUM_NET_MESSAGE(StopVideo, NoFields)

// The four that also build themselves from a content item.
PODIUM_NET_MESSAGE_HEAD(LoadImage, LoadImageFields)
// The item's image file and key text, and the item's modes.
explicit LoadImage(const ContentItem& item);
PODIUM_NET_MESSAGE_PROCESS(LoadImage, self())
};
PODIUM_NET_MESSAGE_HEAD(LoadModel, LoadModelFields)
explicit LoadModel(const ContentItem& item);
PODIUM_NET_MESSAGE_PROCESS(LoadModel, self())
};
PODIUM_NET_MESSAGE_HEAD(PlayAudio, PlayAudioFields)
// The item's audio files, its first file (an empty file when there is none) and its key text.
explicit PlayAudio(const ContentItem& item);
PODIUM_NET_MESSAGE_PROCESS(PlayAudio, self())
};
PODIUM_NET_MESSAGE_HEAD(PlayVideo, PlayVideoFields)
// High takes the item's last stream, Low its first; any other quality leaves the files out.
PlayVideo(const ContentItem& item, VideoQuality quality, bool autoPlay);
PODIUM_NET_MESSAGE_PROCESS(PlayVideo, self())
};

#undef PODIUM_NET_MESSAGE
#undef PODIUM_NET_MESSAGE_PROCESS
#undef PODIUM_NET_MESSAGE_HEAD
// clang-format on

// Every link message, in table order: decoding by name looks here and nowhere else.
using AllMessages = std::tuple<AcceptConnection, CacheSize, ClearCache, ClearScreen, CloseContent,
    ConfirmConnection, ContentFilesCancelDownload, ContentFilesDownload, ContentFilesDownloadedInfo,
    ContentFilesDownloadedInfoRequest, GetCacheSize, LoadImage, LoadModel, ModelAnimation, ModelResetView,
    ModelTransform, PauseMedia, PlayAudio, PlayVideo, RequestConnection, SeekAudio, SeekVideo, ServerUrl,
    StopAudio, StopVideo>;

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
    // Throws NetMessageError when the message cannot be written (a mode outside its enumeration).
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
