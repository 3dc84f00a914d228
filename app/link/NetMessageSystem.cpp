/*
 * Turns link messages into JSON envelopes and back, and fills four of them from a content item.
 * Serialize writes a message field by field through Put and stores the resulting text as a string
 * in the envelope. GetMessage goes the other way: it parses the envelope, creates the class named
 * by its type, parses the inner text and fills the fields through Get. Input that does not fit is
 * reported as NetMessageError. Send and SendAll only pass the message object to an event channel.
 */
#include "link/NetMessageSystem.h"

#include "content/model/ContentItem.h"
#include "link/ClientHandler.h"
#include "link/LinkPeer.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace podium::NetMessageSystem {

namespace {

// Builds texts such as "size" is not an integer. It never returns, so callers may use the value
// right after their check.
[[noreturn]] void Fail(const char* key, const char* expected)
{
    throw NetMessageError(std::string("\"") + key + "\" is not " + expected);
}

// The value of a key; none for a missing key or a null, which keep the field's default.
const Json* Find(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// The JSON library keeps a parsed non-negative number as unsigned and a negative one as signed, so
// each is compared in its own type. For an int32_t field, 3000000000 is above 2147483647 and fails
// the range check; 1.0 fails earlier, as it is not stored as an integer.
template <typename Integer> void GetInteger(const Json& value, const char* key, Integer& field)
{
    if (!value.is_number_integer())
        Fail(key, "an integer");
    constexpr auto lowest = std::numeric_limits<Integer>::min();
    constexpr auto highest = std::numeric_limits<Integer>::max();
    if (value.is_number_unsigned() ? value.get<uint64_t>() > static_cast<uint64_t>(highest)
                                   : value.get<int64_t>() < lowest || value.get<int64_t>() > highest)
        Fail(key, "in range");
    field = value.get<Integer>();
}

// A missing uri or size keeps its default, so {} gives a default ContentFile; a null entry in a
// file list is no object and fails.
ContentFile ReadFile(const Json& value, const char* key)
{
    if (!value.is_object())
        Fail(key, "a file object");
    ContentFile file;
    detail::Get(value, "uri", file.uri);
    detail::Get(value, "size", file.size);
    return file;
}

using Factory = std::function<std::shared_ptr<INetMessage>()>;

const std::map<std::string, Factory>& Factories()
{
    // The null tuple pointer only lets the compiler deduce the message types and is never
    // dereferenced. The map is built once, on first use, and C++ makes that initialization
    // thread-safe.
    static const auto factories = []<typename... Messages>(std::tuple<Messages...>*) {
        return std::map<std::string, Factory> { { Messages::Name,
            [] { return std::static_pointer_cast<INetMessage>(std::make_shared<Messages>()); } }... };
    }(static_cast<AllMessages*>(nullptr));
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

// Writing: declared keys only; null texts, files and lists left out.
template <typename T> void detail::Put(Json& object, const char* key, const T& value)
{
    if constexpr (std::is_same_v<T, float>) {
        object[key] = JsonFloat(value);
    } else if constexpr (std::is_enum_v<T>) {
        // A mode travels as its name only: a value outside the enumeration is never written as a number.
        const auto name = EnumName(value);
        if (!name)
            Fail(key, "one of its names");
        object[key] = std::string(*name);
    } else if constexpr (std::is_same_v<T, Files>) {
        // A null list leaves the key out, while an empty one is written as [].
        if (!value)
            return;
        Json list = Json::array();
        for (const auto& file : *value)
            list.push_back(file.ToJson());
        object[key] = std::move(list);
    } else if constexpr (std::is_same_v<T, std::optional<ContentFile>>) {
        if (value)
            object[key] = value->ToJson();
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (value)
            object[key] = *value;
    } else {
        object[key] = value;
    }
}

// Reading: a missing key or a null keeps the default; a value of the wrong kind fails.
template <typename T> void detail::Get(const Json& object, const char* key, T& field)
{
    const auto* value = Find(object, key);
    if (!value)
        return;
    // bool has to be tested before the integral branch: it is an integral type too and would
    // otherwise be read as a number.
    if constexpr (std::is_same_v<T, bool>) {
        if (!value->is_boolean())
            Fail(key, "a bool");
        field = value->get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        GetInteger(*value, key, field);
    } else if constexpr (std::is_same_v<T, float>) {
        if (!value->is_number())
            Fail(key, "a number");
        // A number beyond a float's range would become an infinity, which no message can carry.
        const double number = value->get<double>();
        // Written as a negation so that a NaN, which compares false, fails as well. 1e39 fails
        // because a float ends near 3.4e38.
        if (!(std::fabs(number) <= std::numeric_limits<float>::max()))
            Fail(key, "in range");
        field = static_cast<float>(number);
    } else if constexpr (std::is_enum_v<T>) {
        // A name of the enumeration and nothing else: a number or an unknown name fails.
        const auto member = value->is_string() ? EnumFromName<T>(value->get<std::string>()) : std::nullopt;
        if (!member)
            Fail(key, "one of its names");
        field = *member;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (!value->is_string())
            Fail(key, "a string");
        field = value->get<std::string>();
    } else if constexpr (std::is_same_v<T, std::optional<ContentFile>>) {
        field = ReadFile(*value, key);
    } else {
        static_assert(std::is_same_v<T, Files>);
        if (!value->is_array())
            Fail(key, "a file list");
        // Filled aside and moved in at the end, so a bad entry leaves the field as it was.
        std::vector<ContentFile> files;
        files.reserve(value->size());
        for (const auto& entry : *value)
            files.push_back(ReadFile(entry, key));
        field = std::move(files);
    }
}

// The header only declares Put and Get, so each member type that a message uses has to be
// instantiated here; a field type without a row fails at link time.
#define PODIUM_FIELD_TYPE(...)                                                                               \
    template void detail::Put<__VA_ARGS__>(Json&, const char*, const __VA_ARGS__&);                          \
    template void detail::Get<__VA_ARGS__>(const Json&, const char*, __VA_ARGS__&);
PODIUM_FIELD_TYPE(std::optional<std::string>)
PODIUM_FIELD_TYPE(int32_t)
PODIUM_FIELD_TYPE(int64_t)
PODIUM_FIELD_TYPE(bool)
PODIUM_FIELD_TYPE(float)
PODIUM_FIELD_TYPE(VisualMode)
PODIUM_FIELD_TYPE(StereoMode)
PODIUM_FIELD_TYPE(std::optional<ContentFile>)
PODIUM_FIELD_TYPE(Files)
#undef PODIUM_FIELD_TYPE

ClientHandlerPtr PeerOf(const std::shared_ptr<LinkPeer>& connection)
{
    return std::dynamic_pointer_cast<ClientHandler>(connection);
}

// --- The messages built from a content item.

LoadImage::LoadImage(const ContentItem& item)
{
    // The modes are set even without an image; file and meta then stay null and are left out of
    // the JSON.
    visualMode = item.visualMode();
    stereoMode = item.stereoMode();
    if (const auto* image = item.image()) {
        file = image->file;
        meta = image->meta;
    }
}

LoadModel::LoadModel(const ContentItem& item)
{
    if (const auto* model = item.model()) {
        file = model->file;
        meta = model->meta;
    }
}

PlayAudio::PlayAudio(const ContentItem& item)
{
    if (const auto* audio = item.audio()) {
        files = audio->files;
        playFile = audio->playFile();
        meta = audio->meta;
    }
}

// Fills in what the item has and stops at the first gap: without a video only the modes and
// autoPlay are set; without a usable stream meta is added, but no files.
PlayVideo::PlayVideo(const ContentItem& item, VideoQuality quality, bool autoPlayValue)
{
    visualMode = item.visualMode();
    stereoMode = item.stereoMode();
    autoPlay = autoPlayValue;
    const auto* video = item.video();
    if (!video)
        return;
    meta = video->meta;
    if (video->streams.empty() || (quality != VideoQuality::High && quality != VideoQuality::Low))
        return;
    const auto& stream = quality == VideoQuality::High ? video->streams.back() : video->streams.front();
    files = stream.files;
    // front() needs a non-empty list. For a stream without files, files is written as [] and
    // playFile is left out.
    if (!stream.files.empty())
        playFile = stream.files.front();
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

// The inner object is dumped first and escaped again as a string: ModelAnimation with index 2
// becomes {"type":"ModelAnimation","message":"{\"index\":2}"}. With replace, invalid UTF-8 turns
// into U+FFFD instead of making dump throw.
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
    // Covers both a missing type and an unknown one. Past this check type holds a value, so the
    // later uses of *type are valid.
    if (!message)
        throw NetMessageError("the envelope names no link message");
    const auto inner = parsed.find("message");
    if (inner == parsed.end() || !inner->is_string())
        throw NetMessageError("the envelope of " + *type + " carries no message text");
    const Json object = Json::parse(inner->get<std::string>(), nullptr, /*allow_exceptions=*/false);
    if (object.is_discarded() || !object.is_object())
        throw NetMessageError("the message text of " + *type + " is not a JSON object");
    // Keys that the message does not declare are ignored. If a field fails, the exception discards
    // the partly filled message.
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
    // Expands to the Name of each class in AllMessages, so a message added to that tuple appears
    // here and in Factories together.
    static const std::vector<std::string> names = []<typename... Messages>(std::tuple<Messages...>*) {
        return std::vector<std::string> { Messages::Name... };
    }(static_cast<AllMessages*>(nullptr));
    return names;
}

// The name has to match exactly, including case. Each call makes a new object, so decoded messages
// do not share fields.
std::shared_ptr<INetMessage> NetMessageWrapper::Create(const std::string& typeName)
{
    const auto found = Factories().find(typeName);
    return found == Factories().end() ? nullptr : found->second();
}

} // namespace podium::NetMessageSystem
