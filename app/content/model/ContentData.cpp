#include "content/model/ContentData.h"

#include "content/model/ModelJson.h"
namespace podium {

ContentDataBase* ContentData::GetData(ContentType type) const
{
    switch (type) {
    case ContentType::Image:
        return image.get();
    case ContentType::Video:
        return video.get();
    case ContentType::Audio:
        return audio.get();
    case ContentType::App:
        return app.get();
    case ContentType::Quiz:
        return quiz.get();
    case ContentType::Model:
        return model.get();
    case ContentType::Slideshow:
        return slideshow.get();
    case ContentType::NONE:
        break;
    }
    return nullptr;
}

void ContentData::Create(ContentType type)
{
    switch (type) {
    case ContentType::Image:
        image = std::make_unique<ContentDataImage>();
        break;
    case ContentType::Video:
        video = std::make_unique<ContentDataVideo>();
        break;
    case ContentType::Audio:
        audio = std::make_unique<ContentDataAudio>();
        break;
    case ContentType::App:
        app = std::make_unique<ContentDataApp>();
        break;
    case ContentType::Quiz:
        quiz = std::make_unique<ContentDataQuiz>();
        break;
    case ContentType::Model:
        model = std::make_unique<ContentDataModel>();
        break;
    case ContentType::Slideshow:
        slideshow = std::make_unique<ContentDataSlideshow>();
        break;
    case ContentType::NONE:
        break;
    }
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
