/*
 * Ties each content type to its JSON key and its holder member in one table, which lookup,
 * creation and writing all walk. An entry added to the table is picked up by the three operations
 * together, while a member without an entry would be neither found, created nor written. Table
 * order is also the key order of the written record.
 */
#include "content/model/ContentData.h"

#include "content/model/ModelJson.h"

#include <tuple>
#include <type_traits>

namespace podium {

namespace {

// One kind of typed data: its type, the key it is written under and its member.
template <typename Data> struct Kind {
    using Record = Data;
    ContentType type;
    const char* key;
    std::unique_ptr<Data> ContentData::*member;
};

// Every kind, in the order a record writes them.
constexpr std::tuple Kinds {
    Kind<ContentDataImage> { ContentType::Image, "image", &ContentData::image },
    Kind<ContentDataVideo> { ContentType::Video, "video", &ContentData::video },
    Kind<ContentDataAudio> { ContentType::Audio, "audio", &ContentData::audio },
    Kind<ContentDataApp> { ContentType::App, "app", &ContentData::app },
    Kind<ContentDataQuiz> { ContentType::Quiz, "quiz", &ContentData::quiz },
    Kind<ContentDataModel> { ContentType::Model, "model", &ContentData::model },
    Kind<ContentDataSlideshow> { ContentType::Slideshow, "slideshow", &ContentData::slideshow },
};

template <typename Act> void ForEachKind(Act&& act)
{
    // The comma fold calls `act` once per entry, in table order. Each entry has its own Kind type,
    // so `act` must be a generic callable.
    std::apply([&](const auto&... kind) { (act(kind), ...); }, Kinds);
}

} // namespace

ContentDataBase* ContentData::GetData(ContentType type) const
{
    ContentDataBase* data = nullptr;
    ForEachKind([&](const auto& kind) {
        if (kind.type == type)
            data = (this->*kind.member).get();
    });
    return data;
}

void ContentData::Create(ContentType type)
{
    // A member that is already set is replaced and its old record destroyed, so pointers taken
    // earlier from GetData for this type dangle afterwards.
    ForEachKind([&](const auto& kind) {
        if (kind.type == type)
            this->*kind.member = std::make_unique<typename std::remove_cvref_t<decltype(kind)>::Record>();
    });
}

Json ContentData::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, std::tuple_size_v<decltype(Kinds)>);
    ForEachKind([&](const auto& kind) {
        const ContentDataBase* member = (this->*kind.member).get();
        // The null test comes first, and the nested record is built only once Wants accepts its
        // key.
        if (member && record.Wants(kind.key))
            AddMoved(record, kind.key, member->ToJson(resolver));
    });
    return record.Take();
}

} // namespace podium
