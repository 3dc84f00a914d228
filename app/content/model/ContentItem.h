#pragma once

#include "content/model/ContentData.h"
#include "content/model/Entity.h"
#include "foundation/ContentEnums.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// One entry of the server's catalogue: an image, video, audio, app, quiz, 3D model or slideshow, with
// its typed data. Held by std::shared_ptr; the content store owns the catalogue's items. Declared
// keys in the order "id", "owner_id", "author", "name", "type" (by name), "dir", "tags", "data",
// "category", "web_visible", "timestamp", "childs"; null texts are left out. Main thread only.
class ContentItem : public Entity {
public:
    // The reader's constructor: no typed record; the JSON "data" supplies it.
    ContentItem() = default;
    // A new item of `type` with the typed record of that type at its constructor values, owned by the
    // signed-in user (if any) with their group's name as author.
    explicit ContentItem(ContentType type);

    ContentType type { ContentType::Image };
    std::optional<std::string> dir;
    std::vector<int32_t> tags;
    int32_t category { 1 };
    bool webVisible { false };
    std::optional<std::string> timestamp;
    std::vector<int32_t> childs;

    ContentData& data() { return _data; }
    const ContentData& data() const { return _data; }

    ContentDataImage* image() const { return _data.image.get(); }
    ContentDataVideo* video() const { return _data.video.get(); }
    ContentDataAudio* audio() const { return _data.audio.get(); }
    ContentDataApp* app() const { return _data.app.get(); }
    ContentDataQuiz* quiz() const { return _data.quiz.get(); }
    ContentDataModel* model() const { return _data.model.get(); }
    ContentDataSlideshow* slideshow() const { return _data.slideshow.get(); }

    // Files() of the typed record of the item's type; empty without one.
    std::vector<ContentFile> files() const;
    int64_t contentSize() const;
    int64_t contentSizeTotal() const;
    int64_t sizeToDownload() const;
    bool isDownloaded() const { return sizeToDownload() == 0; }
    // True when the catalogue holds no item with this id (an id of 0 counts as new).
    bool isNew() const;
    bool isVisual() const;
    std::optional<ContentFile> thumbnail() const;
    VisualMode visualMode() const;
    StereoMode stereoMode() const;
    ImageUsage imageUsage() const;
    // The description in the content language for images, videos and models; "" otherwise.
    std::string info() const;
    const LocalizedString* infoLocalizedString() const;

    // Compact JSON; an empty description leaves every "info" key out.
    std::string Serialize() const;
    // Only "id", "owner_id", "author", "dir", "tags", "category", "web_visible".
    std::string SerializeTags() const;
    Json ToJson(const IgnorePropertiesResolver* resolver = nullptr) const;
    // One item from JSON text; throws CatalogueError for text that is not one item.
    static std::shared_ptr<ContentItem> Deserialize(std::string_view json);

    std::string TextType() const;
    std::string TextVisualMode() const;
    std::string TextStereoMode() const;
    std::string TextImageUsage() const;

private:
    ContentData _data;
};

} // namespace podium
