/*
 * Answers questions about a catalogue item by looking at its `type` first and then at the typed
 * record that belongs to that type. The record may be missing, for example in an item made by the
 * default constructor, so the accessors fall back to an empty list, 0, NONE or null. The display
 * texts are built on those accessors and turn NONE into "-". Both serializers go through ToJson
 * and differ only in the property names they tell it to ignore.
 */
#include "content/model/ContentItem.h"

#include "content/model/CatalogueReader.h"
#include "content/model/ContentResolver.h"
#include "content/model/ModelJson.h"
#include "content/model/User.h"
#include "foundation/Globals.h"

#include <initializer_list>
#include <utility>

namespace podium {

namespace {

// The replace handler writes a substitute character for invalid UTF-8, where the default handler
// would throw, so one damaged text cannot stop an item from being serialized.
std::string Dump(const Json& json)
{
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool IsVisualType(ContentType type)
{
    return type == ContentType::Image || type == ContentType::Video || type == ContentType::Model
        || type == ContentType::Slideshow;
}

// The text shown for `value`; "-" for a value without one.
template <typename E> std::string DisplayText(E value, std::initializer_list<std::pair<E, const char*>> texts)
{
    // The tables leave NONE out on purpose of the fallback: a missing record gives NONE, matches
    // no pair and shows as "-".
    for (const auto& [member, text] : texts) {
        if (member == value)
            return text;
    }
    return "-";
}

} // namespace

ContentItem::ContentItem(ContentType type)
    : type(type)
{
    // A new item belongs to whoever is signed in, under the name of their group.
    if (Globals::user) {
        author = Globals::user->groupName;
        ownerId = Globals::user->id;
    }
    // The accessors look the record up by `type`, so the two must agree. Assigning `type` later
    // does not create a record for the new type.
    _data.Create(type);
}

std::vector<ContentFile> ContentItem::files() const
{
    const ContentDataBase* record = _data.GetData(type);
    return record ? record->Files() : std::vector<ContentFile> {};
}

int64_t ContentItem::contentSize() const
{
    const ContentDataBase* record = _data.GetData(type);
    return record ? record->ContentSize(false) : 0;
}

int64_t ContentItem::contentSizeTotal() const
{
    const ContentDataBase* record = _data.GetData(type);
    return record ? record->ContentSize(true) : 0;
}

// Without a typed record the answer is 0, which makes isDownloaded() true for such an item.
int64_t ContentItem::sizeToDownload() const
{
    const ContentDataBase* record = _data.GetData(type);
    return record ? record->ContentSizeToDownload() : 0;
}

// Without a resolver an item counts as new whatever its id. HasItem is used rather than FindItem
// because a miss is an ordinary answer here and should not be logged.
bool ContentItem::isNew() const
{
    if (id == 0)
        return true;
    ContentResolver* resolver = ContentResolver::current();
    return !resolver || !resolver->HasItem(id);
}

bool ContentItem::isVisual() const
{
    return IsVisualType(type);
}

// Returns a copy of the file reference. An empty optional means that the type has no thumbnail or
// its record is missing; an image, video or model with a record gives a value even when the
// thumbnail's uri is null.
std::optional<ContentFile> ContentItem::thumbnail() const
{
    switch (type) {
    case ContentType::Image:
        return image() ? std::optional(image()->thumbnail) : std::nullopt;
    case ContentType::Video:
        return video() ? std::optional(video()->thumbnail) : std::nullopt;
    case ContentType::Model:
        return model() ? std::optional(model()->thumbnail) : std::nullopt;
    case ContentType::Slideshow:
        return slideshow() ? slideshow()->thumbnail() : std::nullopt;
    default:
        return std::nullopt;
    }
}

// Only images and videos store a mode. The other types listed have a fixed one, which is returned
// even when their record is missing.
VisualMode ContentItem::visualMode() const
{
    switch (type) {
    case ContentType::Image:
        return image() ? image()->visualMode : VisualMode::NONE;
    case ContentType::Video:
        return video() ? video()->visualMode : VisualMode::NONE;
    case ContentType::Quiz:
        return VisualMode::Flat;
    case ContentType::Model:
    case ContentType::Slideshow:
        return VisualMode::Sphere;
    default:
        return VisualMode::NONE;
    }
}

StereoMode ContentItem::stereoMode() const
{
    if (type == ContentType::Image && image())
        return image()->stereoMode;
    if (type == ContentType::Video && video())
        return video()->stereoMode;
    return StereoMode::NONE;
}

ImageUsage ContentItem::imageUsage() const
{
    if (type == ContentType::Image && image())
        return image()->usage;
    return ImageUsage::NONE;
}

// The pointer leads into the typed record and is valid only as long as that record is. Null means
// there is no description field at all, which differs from a description that is present but
// empty.
const LocalizedString* ContentItem::infoLocalizedString() const
{
    switch (type) {
    case ContentType::Image:
        return image() ? &image()->info : nullptr;
    case ContentType::Video:
        return video() ? &video()->info : nullptr;
    case ContentType::Model:
        return model() ? &model()->info : nullptr;
    default:
        return nullptr;
    }
}

std::string ContentItem::info() const
{
    const LocalizedString* text = infoLocalizedString();
    return text ? text->text() : "";
}

// The order of the Add calls is the declared key order. The resolver is handed on to the data as
// well, so an ignored name also applies inside "data".
Json ContentItem::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 12);
    WriteEntity(record);
    record.Add("type", EnumToJson(type));
    if (dir)
        record.Add("dir", *dir);
    record.Add("tags", tags);
    AddMoved(record, "data", _data.ToJson(resolver));
    record.Add("category", category).Add("web_visible", webVisible);
    if (timestamp)
        record.Add("timestamp", *timestamp);
    record.Add("childs", childs);
    return record.Take();
}

// An item of a type without a description takes the last line, since null is not treated as an
// empty description.
std::string ContentItem::Serialize() const
{
    const LocalizedString* text = infoLocalizedString();
    if (text && text->IsEmpty()) {
        const IgnorePropertiesResolver withoutInfo { "info" };
        return Dump(ToJson(&withoutInfo));
    }
    return Dump(ToJson());
}

std::string ContentItem::SerializeTags() const
{
    // These are the names left out, not the ones kept: a key newly added to ToJson would appear in
    // this output unless it is listed here too.
    const IgnorePropertiesResolver tagsOnly { "name", "type", "timestamp", "childs", "data" };
    return Dump(ToJson(&tagsOnly));
}

std::shared_ptr<ContentItem> ContentItem::Deserialize(std::string_view json)
{
    return CatalogueReader::ReadContentItem(json);
}

// HLS is tested before the table because the table holds one text per type and would give the
// plain video text.
std::string ContentItem::TextType() const
{
    if (type == ContentType::Video && video() && video()->isHls)
        return "Видео (HLS)";
    return DisplayText(type,
        { { ContentType::Image, "Изображение" }, { ContentType::Video, "Видео" },
            { ContentType::Audio, "Аудио" }, { ContentType::App, "Приложение" },
            { ContentType::Quiz, "Квиз" }, { ContentType::Model, "Модель" },
            { ContentType::Slideshow, "Слайдшоу" } });
}

// The type is checked first because visualMode() also answers for types that are not visual: a
// quiz reports Flat, yet its text is "-".
std::string ContentItem::TextVisualMode() const
{
    if (!IsVisualType(type))
        return "-";
    return DisplayText(visualMode(), { { VisualMode::Flat, "2D" }, { VisualMode::Sphere, "360" } });
}

std::string ContentItem::TextStereoMode() const
{
    if (!IsVisualType(type))
        return "-";
    return DisplayText(stereoMode(),
        { { StereoMode::Mono, "Моно" }, { StereoMode::TB, "Стерео TB" }, { StereoMode::LR, "Стерео LR" } });
}

// Anything but an image is labelled as content. An image whose record is missing has usage NONE
// and gets "-" instead.
std::string ContentItem::TextImageUsage() const
{
    if (type != ContentType::Image)
        return "Контент";
    return DisplayText(imageUsage(),
        { { ImageUsage::Content, "Контент" }, { ImageUsage::Cover, "Обложка" },
            { ImageUsage::Pause, "Пауза" }, { ImageUsage::Environment, "Окружение" } });
}

} // namespace podium
