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

template <typename E> void ReadEnum(Value& value, std::string_view key, E& member)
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

void ReadIntList(Value& value, std::string_view key, std::vector<int32_t>& list)
{
    if (IsNull(value))
        return;
    list.clear();
    ForEachElement(value, key, [&](Value& element) {
        int32_t number = 0;
        ReadMember(element, key, number);
        Growing(list).push_back(number);
    });
}

void ReadVector(Value& value, std::string_view key, engine::Vec3& member)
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

void ReadLocalized(Value& value, std::string_view key, LocalizedString& text)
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

void ReadFile(Value& value, std::string_view key, ContentFile& file)
{
    ForEachMember(value, key, [&](std::string_view name, Value& member) {
        if (name == "uri")
            ReadText(member, name, file.uri, true);
        else if (name == "size")
            ReadMember(member, name, file.size);
    });
}

void ReadFiles(Value& value, std::string_view key, std::vector<ContentFile>& files)
{
    if (IsNull(value))
        return;
    files.clear();
    ForEachElement(
        value, key, [&](Value& element) { ReadFile(element, key, Growing(files).emplace_back()); });
}

void ReadImage(Value& value, std::string_view key, ContentDataImage& image)
{
    ForEachMember(value, key, [&](std::string_view name, Value& member) {
        if (name == "info")
            ReadLocalized(member, name, image.info);
        else if (name == "meta")
            ReadMember(member, name, image.meta);
        else if (name == "file")
            ReadFile(member, name, image.file);
        else if (name == "thumbnail")
            ReadFile(member, name, image.thumbnail);
        else if (name == "visual_mode")
            ReadEnum(member, name, image.visualMode);
        else if (name == "stereo_mode")
            ReadEnum(member, name, image.stereoMode);
        else if (name == "usage")
            ReadEnum(member, name, image.usage);
    });
}

void ReadVideo(Value& value, std::string_view key, ContentDataVideo& video)
{
    ForEachMember(value, key, [&](std::string_view name, Value& member) {
        if (name == "info") {
            ReadLocalized(member, name, video.info);
        } else if (name == "streams") {
            if (IsNull(member))
                return;
            video.streams.clear();
            ForEachElement(member, name, [&](Value& element) {
                VideoStream& stream = Growing(video.streams).emplace_back();
                ForEachMember(element, name, [&](std::string_view streamKey, Value& streamMember) {
                    if (streamKey == "quality")
                        ReadEnum(streamMember, streamKey, stream.quality);
                    else if (streamKey == "files")
                        ReadFiles(streamMember, streamKey, stream.files);
                });
            });
        } else if (name == "is_hls") {
            ReadMember(member, name, video.isHls);
        } else if (name == "thumbnail") {
            ReadFile(member, name, video.thumbnail);
        } else if (name == "visual_mode") {
            ReadEnum(member, name, video.visualMode);
        } else if (name == "stereo_mode") {
            ReadEnum(member, name, video.stereoMode);
        } else if (name == "meta") {
            ReadMember(member, name, video.meta);
        }
    });
}

void ReadAudio(Value& value, std::string_view key, ContentDataAudio& audio)
{
    ForEachMember(value, key, [&](std::string_view name, Value& member) {
        if (name == "files")
            ReadFiles(member, name, audio.files);
        else if (name == "meta")
            ReadMember(member, name, audio.meta);
    });
}

void ReadApp(Value& value, std::string_view key, ContentDataApp& app)
{
    ForEachMember(value, key, [&](std::string_view name, Value& member) {
        if (name == "bundle_id")
            ReadText(member, name, app.bundleId, true);
    });
}

void ReadQuiz(Value& value, std::string_view key, ContentDataQuiz& quiz)
{
    ForEachMember(value, key, [&](std::string_view name, Value& member) {
        if (name == "timeLimit") {
            ReadMember(member, name, quiz.timeLimit);
            return;
        }
        if (name != "questions" || IsNull(member))
            return;
        quiz.questions.clear();
        ForEachElement(member, name, [&](Value& element) {
            QuizQuestion& question = Growing(quiz.questions).emplace_back();
            ForEachMember(element, name, [&](std::string_view questionKey, Value& questionMember) {
                if (questionKey == "text") {
                    ReadLocalized(questionMember, questionKey, question.text);
                } else if (questionKey == "visual_id") {
                    ReadMember(questionMember, questionKey, question.visualId);
                } else if (questionKey == "audio_id") {
                    ReadMember(questionMember, questionKey, question.audioId);
                } else if (questionKey == "options" && !IsNull(questionMember)) {
                    question.options.clear();
                    ForEachElement(questionMember, questionKey, [&](Value& optionValue) {
                        QuizOption& option = Growing(question.options).emplace_back();
                        ForEachMember(
                            optionValue, questionKey, [&](std::string_view optionKey, Value& optionMember) {
                                if (optionKey == "text")
                                    ReadLocalized(optionMember, optionKey, option.text);
                                else if (optionKey == "correct")
                                    ReadMember(optionMember, optionKey, option.correct);
                            });
                    });
                }
            });
        });
    });
}

void ReadModel(Value& value, std::string_view key, ContentDataModel& model)
{
    ForEachMember(value, key, [&](std::string_view name, Value& member) {
        if (name == "position") {
            ReadVector(member, name, model.position);
        } else if (name == "rotation_x") {
            ReadMember(member, name, model.rotationX);
        } else if (name == "rotation_y") {
            ReadMember(member, name, model.rotationY);
        } else if (name == "scale") {
            ReadMember(member, name, model.scale);
        } else if (name == "info") {
            ReadLocalized(member, name, model.info);
        } else if (name == "meta") {
            ReadMember(member, name, model.meta);
        } else if (name == "file") {
            ReadFile(member, name, model.file);
        } else if (name == "thumbnail") {
            ReadFile(member, name, model.thumbnail);
        } else if (name == "pins" && !IsNull(member)) {
            model.pins.clear();
            ForEachElement(member, name, [&](Value& element) {
                ModelPinData& pin = Growing(model.pins).emplace_back();
                ForEachMember(element, name, [&](std::string_view pinKey, Value& pinMember) {
                    if (pinKey == "position")
                        ReadVector(pinMember, pinKey, pin.position);
                    else if (pinKey == "rotation")
                        ReadVector(pinMember, pinKey, pin.rotation);
                    else if (pinKey == "name")
                        ReadLocalized(pinMember, pinKey, pin.name);
                });
            });
        }
    });
}

void ReadSlideshow(Value& value, std::string_view key, ContentDataSlideshow& slideshow)
{
    ForEachMember(value, key, [&](std::string_view name, Value& member) {
        if (name == "audio_id") {
            ReadMember(member, name, slideshow.audioId);
        } else if (name == "items" && !IsNull(member)) {
            slideshow.items.clear();
            ForEachElement(member, name, [&](Value& element) {
                SlideshowItem& slide = Growing(slideshow.items).emplace_back();
                ForEachMember(element, name, [&](std::string_view slideKey, Value& slideMember) {
                    if (slideKey == "id")
                        ReadMember(slideMember, slideKey, slide.id);
                    else if (slideKey == "show_time")
                        ReadMember(slideMember, slideKey, slide.showTime);
                });
            });
        }
    });
}

// A typed record of the holder: created at its constructor values and filled; an explicit null
// removes it, as in any plain record.
template <typename Record, typename Read>
void ReadTyped(Value& value, std::string_view key, std::unique_ptr<Record>& member, Read&& read)
{
    if (IsNull(value)) {
        member.reset();
        return;
    }
    member = std::make_unique<Record>();
    read(value, key, *member);
}

void ReadData(Value& value, std::string_view key, ContentData& data)
{
    ForEachMember(value, key, [&](std::string_view name, Value& member) {
        if (name == "image")
            ReadTyped(member, name, data.image, ReadImage);
        else if (name == "video")
            ReadTyped(member, name, data.video, ReadVideo);
        else if (name == "audio")
            ReadTyped(member, name, data.audio, ReadAudio);
        else if (name == "app")
            ReadTyped(member, name, data.app, ReadApp);
        else if (name == "quiz")
            ReadTyped(member, name, data.quiz, ReadQuiz);
        else if (name == "model")
            ReadTyped(member, name, data.model, ReadModel);
        else if (name == "slideshow")
            ReadTyped(member, name, data.slideshow, ReadSlideshow);
    });
}

bool ReadEntityMember(std::string_view name, Value& member, Entity& entity)
{
    if (name == "id")
        ReadMember(member, name, entity.id);
    else if (name == "owner_id")
        ReadMember(member, name, entity.ownerId);
    else if (name == "author")
        ReadMember(member, name, entity.author);
    else if (name == "name")
        ReadLocalized(member, name, entity.name);
    else
        return false;
    return true;
}

std::shared_ptr<ContentItem> ReadItem(Value& value)
{
    auto item = std::make_shared<ContentItem>();
    ForEachMember(value, "item", [&](std::string_view name, Value& member) {
        if (ReadEntityMember(name, member, *item))
            return;
        if (name == "type")
            ReadEnum(member, name, item->type);
        else if (name == "dir")
            ReadMember(member, name, item->dir);
        else if (name == "tags")
            ReadIntList(member, name, item->tags);
        else if (name == "data")
            ReadData(member, name, item->data());
        else if (name == "category")
            ReadMember(member, name, item->category);
        else if (name == "web_visible")
            ReadMember(member, name, item->webVisible);
        else if (name == "timestamp")
            ReadMember(member, name, item->timestamp);
        else if (name == "childs")
            ReadIntList(member, name, item->childs);
    });
    return item;
}

std::shared_ptr<PlaylistContentItem> ReadEntry(Value& value)
{
    auto entry = std::make_shared<PlaylistContentItem>();
    ForEachMember(value, "content", [&](std::string_view name, Value& member) {
        if (name == "id")
            ReadMember(member, name, entry->id);
        else if (name == "playlist_id")
            ReadMember(member, name, entry->playlistId);
        else if (name == "visual_id")
            ReadMember(member, name, entry->visualId);
        else if (name == "audio_id")
            ReadMember(member, name, entry->audioId);
        else if (name == "sort_order")
            ReadMember(member, name, entry->sortOrder);
    });
    return entry;
}

std::shared_ptr<Playlist> ReadPlaylistValue(Value& value)
{
    auto playlist = std::make_shared<Playlist>();
    ForEachMember(value, "playlist", [&](std::string_view name, Value& member) {
        if (ReadEntityMember(name, member, *playlist))
            return;
        if (name == "type") {
            ReadEnum(member, name, playlist->type);
        } else if (name == "thumbnail") {
            if (IsNull(member))
                return;
            if (!playlist->coverThumbnail)
                playlist->coverThumbnail.emplace();
            ReadFile(member, name, *playlist->coverThumbnail);
        } else if (name == "cover_id") {
            ReadMember(member, name, playlist->coverId);
        } else if (name == "pause_id") {
            ReadMember(member, name, playlist->pauseId);
        } else if (name == "environment_id") {
            ReadMember(member, name, playlist->environmentId);
        } else if (name == "info") {
            ReadLocalized(member, name, playlist->info);
        } else if (name == "tags") {
            ReadIntList(member, name, playlist->tags);
        } else if (name == "status") {
            ReadEnum(member, name, playlist->status);
        } else if (name == "previewable") {
            ReadMember(member, name, playlist->previewable);
        } else if (name == "use_environment_for_content") {
            ReadMember(member, name, playlist->useEnvironmentForContent);
        } else if (name == "timestamp") {
            ReadMember(member, name, playlist->timestamp);
        } else if (name == "content" && !IsNull(member)) {
            playlist->content.clear();
            ForEachElement(
                member, name, [&](Value& element) { playlist->content.push_back(ReadEntry(element)); });
        }
    });
    return playlist;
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

template <typename T, typename ReadOne>
std::vector<std::shared_ptr<T>> ReadList(std::string_view json, ReadOne&& readOne)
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
            list.push_back(readOne(value));
        }
        return list;
    });
}

template <typename ReadOne> auto ReadSingle(std::string_view json, ReadOne&& readOne)
{
    return ReadDocument(json, [&](simdjson::ondemand::document& document) {
        if (document.type() != json_type::object)
            throw CatalogueError("expected a JSON object");
        Value value = document.get_value();
        return readOne(value);
    });
}

} // namespace

std::vector<std::shared_ptr<ContentItem>> CatalogueReader::ReadContentItems(std::string_view json)
{
    return ReadList<ContentItem>(json, ReadItem);
}

std::shared_ptr<ContentItem> CatalogueReader::ReadContentItem(std::string_view json)
{
    return ReadSingle(json, ReadItem);
}

std::vector<std::shared_ptr<Playlist>> CatalogueReader::ReadPlaylists(std::string_view json)
{
    return ReadList<Playlist>(json, ReadPlaylistValue);
}

std::shared_ptr<Playlist> CatalogueReader::ReadPlaylist(std::string_view json)
{
    return ReadSingle(json, ReadPlaylistValue);
}

std::shared_ptr<PlaylistContentItem> CatalogueReader::ReadPlaylistContentItem(std::string_view json)
{
    return ReadSingle(json, ReadEntry);
}

} // namespace podium
