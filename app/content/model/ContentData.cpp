#include "content/model/ContentData.h"

#include "content/model/ModelJson.h"

#include <type_traits>

namespace podium {

namespace {

// Calls `act` with the member of `type`; for NONE and values outside the set, the result's empty value.
template <typename Holder, typename Act>
auto WithMember(Holder& data, ContentType type, Act&& act) -> decltype(act(data.image))
{
    switch (type) {
    case ContentType::Image:
        return act(data.image);
    case ContentType::Video:
        return act(data.video);
    case ContentType::Audio:
        return act(data.audio);
    case ContentType::App:
        return act(data.app);
    case ContentType::Quiz:
        return act(data.quiz);
    case ContentType::Model:
        return act(data.model);
    case ContentType::Slideshow:
        return act(data.slideshow);
    case ContentType::NONE:
        break;
    }
    return decltype(act(data.image))();
}

} // namespace

ContentDataBase* ContentData::GetData(ContentType type) const
{
    return WithMember(*this, type, [](const auto& member) -> ContentDataBase* { return member.get(); });
}

void ContentData::Create(ContentType type)
{
    WithMember(*this, type, [](auto& member) {
        member = std::make_unique<typename std::remove_reference_t<decltype(member)>::element_type>();
    });
}

Json ContentData::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 7);
    const auto add = [&](const char* key, const ContentDataBase* member) {
        if (member && record.Wants(key))
            AddMoved(record, key, member->ToJson(resolver));
    };
    add("image", image.get());
    add("video", video.get());
    add("audio", audio.get());
    add("app", app.get());
    add("quiz", quiz.get());
    add("model", model.get());
    add("slideshow", slideshow.get());
    return record.Take();
}

} // namespace podium
