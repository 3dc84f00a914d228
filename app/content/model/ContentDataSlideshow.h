#pragma once

#include "content/model/ContentDataBase.h"
#include "content/model/ContentResolver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace podium {

// One slide: the item shown and the position of the background audio, in whole seconds, from which
// it is shown. Declared keys.
struct SlideshowItem {
    SlideshowItem() = default;
    SlideshowItem(int32_t itemId, int32_t showTimeSeconds)
        : id(itemId)
        , showTime(showTimeSeconds)
    {
    }

    int32_t id { 0 };
    int32_t showTime { 0 };

    // The item of `id` from the catalogue, remembered.
    std::shared_ptr<ContentItem> item() const { return ResolveContentItem(_item, id); }

    Json ToJson(const IgnorePropertiesResolver* resolver) const;

private:
    RememberedReference<ContentItem> _item;
};

// Slides over an optional background audio item. Declared keys.
class ContentDataSlideshow : public ContentDataBase {
public:
    int32_t audioId { 0 };
    std::vector<SlideshowItem> items;

    std::shared_ptr<ContentItem> audio() const { return ResolveContentItem(_audio, audioId); }
    // The thumbnail of the first slide's item; nullopt without slides or when that item is missing.
    std::optional<ContentFile> thumbnail() const;

    // The files of the audio item, then of each slide's item, as far as they are found.
    std::vector<ContentFile> Files() const override { return CollectNestedFiles(); }
    void AppendFiles(std::vector<ContentFile>& files, NestingGuard& guard) const override;
    Json ToJson(const IgnorePropertiesResolver* resolver) const override;

protected:
    bool HoldsItems() const override { return true; }

private:
    RememberedReference<ContentItem> _audio;
};

} // namespace podium
