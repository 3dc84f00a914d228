#include "content/model/CatalogueReader.h"

#include "content/model/ContentItem.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"
#include "engine/text/Ascii.h"
#include "foundation/ContentEnums.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <simdjson.h>
#include <string>
#include <type_traits>

namespace podium {

namespace {

using simdjson::ondemand::json_type;
using Value = simdjson::ondemand::value;
using Object = simdjson::ondemand::object;

// Catalogue lists (tags, files, streams, options) are short: one allocation up front instead of a
// growth step per element keeps a large catalogue's load and release cheap.
constexpr size_t SmallListCapacity = 4;

// The list with room for its next element; an empty JSON list allocates nothing.
template <typename List> List& Growing(List& list)
{
    if (list.capacity() == 0)
        list.reserve(SmallListCapacity);
    return list;
}

[[noreturn]] void Fail(std::string_view key, std::string_view expected)
{
    throw CatalogueError("\"" + std::string(key) + "\": expected " + std::string(expected));
}

bool IsNull(Value& value)
{
    return value.type() == json_type::null;
}

// The key of a field. Keys almost never hold escapes, so the raw text is used as it stands (the
// parser has checked that it ends with a quote); only a key with a backslash is unescaped.
std::string_view KeyOf(simdjson::ondemand::field& field)
{
    const char* start = field.key().raw();
    const char* end = start;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '"')
        return std::string_view(start, static_cast<size_t>(end - start));
    return field.unescaped_key();
}

// Calls `read(key, value)` for every member of an object; a null object reads as no members.
template <typename Read> void ForEachMember(Value& value, std::string_view key, Read&& read)
{
    const json_type type = value.type();
    if (type == json_type::null)
        return;
    if (type != json_type::object)
        Fail(key, "an object");
    Object object = value.get_object();
    for (auto result : object) {
        if (result.error())
            throw simdjson::simdjson_error(result.error());
        auto& field = result.value_unsafe();
        read(KeyOf(field), field.value());
    }
}

// Calls `read(element)` for every element of an array that is not null; a null array has none.
template <typename Read> void ForEachElement(Value& value, std::string_view key, Read&& read)
{
    const json_type type = value.type();
    if (type == json_type::null)
        return;
    if (type != json_type::array)
        Fail(key, "an array");
    for (auto element : value.get_array()) {
        Value item = element.value();
        if (!IsNull(item))
            read(item);
    }
}

int64_t ReadInteger(Value& value, std::string_view key)
{
    int64_t integer = 0;
    switch (value.type()) {
    case json_type::number: {
        if (!value.get_int64().get(integer))
            return integer;
        const double number = value.get_double();
        if (std::trunc(number) != number || std::fabs(number) > 9.2e18)
            Fail(key, "a whole number");
        return static_cast<int64_t>(number);
    }
    case json_type::string:
        if (!value.get_int64_in_string().get(integer))
            return integer;
        Fail(key, "a whole number");
    default:
        Fail(key, "a whole number");
    }
}

void ReadMember(Value& value, std::string_view key, int32_t& member)
{
    if (IsNull(value))
        return;
    const int64_t integer = ReadInteger(value, key);
    if (integer < std::numeric_limits<int32_t>::min() || integer > std::numeric_limits<int32_t>::max())
        Fail(key, "a 32-bit number");
    member = static_cast<int32_t>(integer);
}

void ReadMember(Value& value, std::string_view key, int64_t& member)
{
    if (!IsNull(value))
        member = ReadInteger(value, key);
}

void ReadMember(Value& value, std::string_view key, bool& member)
{
    switch (value.type()) {
    case json_type::null:
        return;
    case json_type::boolean:
        member = value.get_bool();
        return;
    case json_type::number:
        member = ReadInteger(value, key) != 0;
        return;
    default:
        Fail(key, "true or false");
    }
}

void ReadMember(Value& value, std::string_view key, float& member)
{
    switch (value.type()) {
    case json_type::null:
        return;
    case json_type::number:
        member = static_cast<float>(static_cast<double>(value.get_double()));
        return;
    default:
        Fail(key, "a number");
    }
}

// A text member; `nullReplaces` for plain records, where an explicit null is a value of its own.
void ReadText(Value& value, std::string_view key, std::optional<std::string>& member, bool nullReplaces)
{
    switch (value.type()) {
    case json_type::null:
        if (nullReplaces)
            member.reset();
        return;
    case json_type::string:
        member = std::string(std::string_view(value.get_string()));
        return;
    case json_type::number: {
        // A number where a text belongs keeps its JSON form, as the server wrote it.
        std::string_view token = value.raw_json_token();
        member = std::string(engine::TrimEnd(token));
        return;
    }
    default:
        Fail(key, "a text");
    }
}

void ReadMember(Value& value, std::string_view key, std::optional<std::string>& member)
{
    ReadText(value, key, member, false);
}

template <typename E>
requires std::is_enum_v<E>
void ReadMember(Value& value, std::string_view key, E& member)
{
    switch (value.type()) {
    case json_type::null:
        return;
    case json_type::number: {
        int32_t number = 0;
        ReadMember(value, key, number);
        member = static_cast<E>(number);
        return;
    }
    case json_type::string: {
        const std::string_view name = value.get_string();
        if (auto known = EnumFromName<E>(name)) {
            member = *known;
            return;
        }
        for (const auto& [candidate, candidateName] : EnumNames<E>::table) {
            if (engine::EqualsIgnoringAsciiCase(name, candidateName)) {
                member = candidate;
                return;
            }
        }
        int32_t number = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
        if (error == std::errc() && end == name.data() + name.size()) {
            member = static_cast<E>(number);
            return;
        }
        throw CatalogueError("\"" + std::string(key) + "\": unknown value \"" + std::string(name) + "\"");
    }
    default:
        Fail(key, "a name or a number");
    }
}

void ReadMember(Value& value, std::string_view key, engine::Vec3& member)
{
    member = engine::Vec3 {};
    if (value.type() != json_type::array)
        return; // Anything but an array of three numbers is the zero vector.
    float parts[3] {};
    size_t count = 0;
    for (auto element : value.get_array()) {
        Value item = element.value();
        if (item.type() != json_type::number)
            Fail(key, "an array of numbers");
        const float number = static_cast<float>(static_cast<double>(item.get_double()));
        if (count < 3)
            parts[count] = number;
        ++count;
    }
    if (count == 3)
        member = engine::Vec3(parts[0], parts[1], parts[2]);
}

void ReadMember(Value& value, std::string_view key, LocalizedString& text)
{
    ForEachMember(value, key, [&](std::string_view name, Value& member) {
        if (name != "dict")
            return;
        ForEachMember(member, name, [&](std::string_view language, Value& entry) {
            std::optional<std::string> stored;
            ReadText(entry, language, stored, true);
            text.Set(language, std::move(stored));
        });
    });
}

// The records read through a field table: each declares its fields (key and member) once in a
// FieldTable specialisation below, and one reader serves them all.
template <typename Record> struct FieldTable;

template <typename Record>
concept TableRecord = requires
{
    FieldTable<Record>::fields;
};

template <TableRecord Record> void ReadMember(Value& value, std::string_view key, Record& record);
template <TableRecord Record>
void ReadMember(Value& value, std::string_view key, std::optional<Record>& member);
template <TableRecord Record>
void ReadMember(Value& value, std::string_view key, std::unique_ptr<Record>& member);
template <typename Element> void ReadMember(Value& value, std::string_view key, std::vector<Element>& list);

template <typename T> constexpr bool IsShared = false;
template <typename T> constexpr bool IsShared<std::shared_ptr<T>> = true;

// A field of `Record`: its key and how its value is read into the record.
template <typename Record> struct Field {
    std::string_view key;
    void (*read)(Value& value, std::string_view key, Record& record);
};

template <typename Pointer> struct MemberPointer;
template <typename Class, typename Type> struct MemberPointer<Type Class::*> {
    using Record = Class;
};

// The field `key`, read into `Member` by the reader of the member's type.
template <auto Member, typename Record = typename MemberPointer<decltype(Member)>::Record>
constexpr Field<Record> Key(std::string_view key)
{
    return { key, [](Value& value, std::string_view name, Record& record) {
                ReadMember(value, name, record.*Member);
            } };
}

// A text field for which an explicit null is a value of its own, as in a plain record.
template <auto Member, typename Record = typename MemberPointer<decltype(Member)>::Record>
constexpr Field<Record> NullableTextKey(std::string_view key)
{
    return { key, [](Value& value, std::string_view name, Record& record) {
                ReadText(value, name, record.*Member, true);
            } };
}

template <> struct FieldTable<ContentFile> {
    static constexpr Field<ContentFile> fields[] {
        NullableTextKey<&ContentFile::uri>("uri"),
        Key<&ContentFile::size>("size"),
    };
};

template <> struct FieldTable<ContentDataImage> {
    static constexpr Field<ContentDataImage> fields[] {
        Key<&ContentDataImage::info>("info"),
        Key<&ContentDataImage::meta>("meta"),
        Key<&ContentDataImage::file>("file"),
        Key<&ContentDataImage::thumbnail>("thumbnail"),
        Key<&ContentDataImage::visualMode>("visual_mode"),
        Key<&ContentDataImage::stereoMode>("stereo_mode"),
        Key<&ContentDataImage::usage>("usage"),
    };
};

template <> struct FieldTable<VideoStream> {
    static constexpr Field<VideoStream> fields[] {
        Key<&VideoStream::quality>("quality"),
        Key<&VideoStream::files>("files"),
    };
};

template <> struct FieldTable<ContentDataVideo> {
    static constexpr Field<ContentDataVideo> fields[] {
        Key<&ContentDataVideo::info>("info"),
        Key<&ContentDataVideo::streams>("streams"),
        Key<&ContentDataVideo::isHls>("is_hls"),
        Key<&ContentDataVideo::thumbnail>("thumbnail"),
        Key<&ContentDataVideo::visualMode>("visual_mode"),
        Key<&ContentDataVideo::stereoMode>("stereo_mode"),
        Key<&ContentDataVideo::meta>("meta"),
    };
};

template <> struct FieldTable<ContentDataAudio> {
    static constexpr Field<ContentDataAudio> fields[] {
        Key<&ContentDataAudio::files>("files"),
        Key<&ContentDataAudio::meta>("meta"),
    };
};

template <> struct FieldTable<ContentDataApp> {
    static constexpr Field<ContentDataApp> fields[] {
        NullableTextKey<&ContentDataApp::bundleId>("bundle_id"),
    };
};

template <> struct FieldTable<QuizOption> {
    static constexpr Field<QuizOption> fields[] {
        Key<&QuizOption::text>("text"),
        Key<&QuizOption::correct>("correct"),
    };
};

template <> struct FieldTable<QuizQuestion> {
    static constexpr Field<QuizQuestion> fields[] {
        Key<&QuizQuestion::text>("text"),
        Key<&QuizQuestion::visualId>("visual_id"),
        Key<&QuizQuestion::audioId>("audio_id"),
        Key<&QuizQuestion::options>("options"),
    };
};

template <> struct FieldTable<ContentDataQuiz> {
    static constexpr Field<ContentDataQuiz> fields[] {
        Key<&ContentDataQuiz::timeLimit>("timeLimit"),
        Key<&ContentDataQuiz::questions>("questions"),
    };
};

template <> struct FieldTable<ModelPinData> {
    static constexpr Field<ModelPinData> fields[] {
        Key<&ModelPinData::position>("position"),
        Key<&ModelPinData::rotation>("rotation"),
        Key<&ModelPinData::name>("name"),
    };
};

template <> struct FieldTable<ContentDataModel> {
    static constexpr Field<ContentDataModel> fields[] {
        Key<&ContentDataModel::position>("position"),
        Key<&ContentDataModel::rotationX>("rotation_x"),
        Key<&ContentDataModel::rotationY>("rotation_y"),
        Key<&ContentDataModel::scale>("scale"),
        Key<&ContentDataModel::info>("info"),
        Key<&ContentDataModel::meta>("meta"),
        Key<&ContentDataModel::file>("file"),
        Key<&ContentDataModel::thumbnail>("thumbnail"),
        Key<&ContentDataModel::pins>("pins"),
    };
};

template <> struct FieldTable<SlideshowItem> {
    static constexpr Field<SlideshowItem> fields[] {
        Key<&SlideshowItem::id>("id"),
        Key<&SlideshowItem::showTime>("show_time"),
    };
};

template <> struct FieldTable<ContentDataSlideshow> {
    static constexpr Field<ContentDataSlideshow> fields[] {
        Key<&ContentDataSlideshow::audioId>("audio_id"),
        Key<&ContentDataSlideshow::items>("items"),
    };
};

template <> struct FieldTable<ContentData> {
    static constexpr Field<ContentData> fields[] {
        Key<&ContentData::image>("image"),
        Key<&ContentData::video>("video"),
        Key<&ContentData::audio>("audio"),
        Key<&ContentData::app>("app"),
        Key<&ContentData::quiz>("quiz"),
        Key<&ContentData::model>("model"),
        Key<&ContentData::slideshow>("slideshow"),
    };
};

// The members every entity shares; the records below that are entities read these first.
template <> struct FieldTable<Entity> {
    static constexpr Field<Entity> fields[] {
        Key<&Entity::id>("id"),
        Key<&Entity::ownerId>("owner_id"),
        Key<&Entity::author>("author"),
        Key<&Entity::name>("name"),
    };
};

template <> struct FieldTable<ContentItem> {
    static constexpr Field<ContentItem> fields[] {
        Key<&ContentItem::type>("type"),
        Key<&ContentItem::dir>("dir"),
        Key<&ContentItem::tags>("tags"),
        { "data",
            [](Value& value, std::string_view key, ContentItem& item) {
                ReadMember(value, key, item.data());
            } },
        Key<&ContentItem::category>("category"),
        Key<&ContentItem::webVisible>("web_visible"),
        Key<&ContentItem::timestamp>("timestamp"),
        Key<&ContentItem::childs>("childs"),
    };
};

template <> struct FieldTable<PlaylistContentItem> {
    static constexpr Field<PlaylistContentItem> fields[] {
        Key<&PlaylistContentItem::id>("id"),
        Key<&PlaylistContentItem::playlistId>("playlist_id"),
        Key<&PlaylistContentItem::visualId>("visual_id"),
        Key<&PlaylistContentItem::audioId>("audio_id"),
        Key<&PlaylistContentItem::sortOrder>("sort_order"),
    };
};

template <> struct FieldTable<Playlist> {
    static constexpr Field<Playlist> fields[] {
        Key<&Playlist::type>("type"),
        Key<&Playlist::coverThumbnail>("thumbnail"),
        Key<&Playlist::coverId>("cover_id"),
        Key<&Playlist::pauseId>("pause_id"),
        Key<&Playlist::environmentId>("environment_id"),
        Key<&Playlist::info>("info"),
        Key<&Playlist::tags>("tags"),
        Key<&Playlist::status>("status"),
        Key<&Playlist::previewable>("previewable"),
        Key<&Playlist::useEnvironmentForContent>("use_environment_for_content"),
        Key<&Playlist::timestamp>("timestamp"),
        Key<&Playlist::content>("content"),
    };
};

// Reads the field `name` when `Record` (or the entity it is) declares it; false for a key it does not.
template <typename Record> bool ReadField(std::string_view name, Value& member, Record& record)
{
    if constexpr (std::is_base_of_v<Entity, Record> && !std::is_same_v<Entity, Record>) {
        if (ReadField<Entity>(name, member, record))
            return true;
    }
    for (const Field<Record>& field : FieldTable<Record>::fields) {
        if (field.key == name) {
            field.read(member, name, record);
            return true;
        }
    }
    return false;
}

template <TableRecord Record> void ReadMember(Value& value, std::string_view key, Record& record)
{
    ForEachMember(value, key, [&](std::string_view name, Value& member) { ReadField(name, member, record); });
}

// An optional record: a null leaves it as it is; otherwise it is created if missing and filled.
template <TableRecord Record>
void ReadMember(Value& value, std::string_view key, std::optional<Record>& member)
{
    if (IsNull(value))
        return;
    if (!member)
        member.emplace();
    ReadMember(value, key, *member);
}

// A typed record of the holder: created at its constructor values and filled; an explicit null
// removes it, as in any plain record.
template <TableRecord Record>
void ReadMember(Value& value, std::string_view key, std::unique_ptr<Record>& member)
{
    if (IsNull(value)) {
        member.reset();
        return;
    }
    member = std::make_unique<Record>();
    ReadMember(value, key, *member);
}

// A record of its own, read from an object (a null object reads as no members).
template <TableRecord Record> std::shared_ptr<Record> ReadShared(Value& value, std::string_view key)
{
    auto record = std::make_shared<Record>();
    ReadMember(value, key, *record);
    return record;
}

// A list replaces the member's elements unless it is null; its elements are read under the list's key.
template <typename Element> void ReadMember(Value& value, std::string_view key, std::vector<Element>& list)
{
    if (IsNull(value))
        return;
    list.clear();
    ForEachElement(value, key, [&](Value& element) {
        if constexpr (IsShared<Element>)
            list.push_back(ReadShared<typename Element::element_type>(element, key));
        else
            ReadMember(element, key, Growing(list).emplace_back());
    });
}

// Runs `read` over the parsed document and turns every parser failure into a CatalogueError.
template <typename Read> auto ReadDocument(std::string_view json, Read&& read)
{
    try {
        simdjson::ondemand::parser parser;
        const simdjson::padded_string padded(json);
        simdjson::ondemand::document document = parser.iterate(padded);
        auto result = read(document);
        // Past the end of the value there must be nothing: a location there means more text.
        if (document.current_location().error() == simdjson::SUCCESS)
            throw CatalogueError("unexpected text after the end of the JSON value");
        return result;
    } catch (const simdjson::simdjson_error& error) {
        throw CatalogueError(std::string("malformed JSON: ") + error.what());
    }
}

template <typename T> std::vector<std::shared_ptr<T>> ReadList(std::string_view json, std::string_view key)
{
    return ReadDocument(json, [&](simdjson::ondemand::document& document) {
        std::vector<std::shared_ptr<T>> list;
        const json_type type = document.type();
        if (type == json_type::null) {
            if (!document.is_null())
                throw CatalogueError("expected a JSON array");
            return list;
        }
        if (type != json_type::array)
            throw CatalogueError("expected a JSON array");
        for (auto element : document.get_array()) {
            Value value = element.value();
            if (IsNull(value))
                continue;
            list.push_back(ReadShared<T>(value, key));
        }
        return list;
    });
}

template <typename T> std::shared_ptr<T> ReadSingle(std::string_view json, std::string_view key)
{
    return ReadDocument(json, [&](simdjson::ondemand::document& document) {
        if (document.type() != json_type::object)
            throw CatalogueError("expected a JSON object");
        Value value = document.get_value();
        return ReadShared<T>(value, key);
    });
}

} // namespace

std::vector<std::shared_ptr<ContentItem>> CatalogueReader::ReadContentItems(std::string_view json)
{
    return ReadList<ContentItem>(json, "item");
}

std::shared_ptr<ContentItem> CatalogueReader::ReadContentItem(std::string_view json)
{
    return ReadSingle<ContentItem>(json, "item");
}

std::vector<std::shared_ptr<Playlist>> CatalogueReader::ReadPlaylists(std::string_view json)
{
    return ReadList<Playlist>(json, "playlist");
}

std::shared_ptr<Playlist> CatalogueReader::ReadPlaylist(std::string_view json)
{
    return ReadSingle<Playlist>(json, "playlist");
}

std::shared_ptr<PlaylistContentItem> CatalogueReader::ReadPlaylistContentItem(std::string_view json)
{
    return ReadSingle<PlaylistContentItem>(json, "content");
}

} // namespace podium
