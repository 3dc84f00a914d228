#pragma once

#include "content/model/ContentDataApp.h"
#include "content/model/ContentDataAudio.h"
#include "content/model/ContentDataImage.h"
#include "content/model/ContentDataModel.h"
#include "content/model/ContentDataQuiz.h"
#include "content/model/ContentDataSlideshow.h"
#include "content/model/ContentDataVideo.h"
#include "foundation/ContentEnums.h"

#include <memory>

namespace podium {

// The holder of an item's typed data: one member per kind, of which only the item's own kind is
// normally set. Written as a record that leaves its null members out, in the order below.
struct ContentData {
    std::unique_ptr<ContentDataImage> image;
    std::unique_ptr<ContentDataVideo> video;
    std::unique_ptr<ContentDataAudio> audio;
    std::unique_ptr<ContentDataApp> app;
    std::unique_ptr<ContentDataQuiz> quiz;
    std::unique_ptr<ContentDataModel> model;
    std::unique_ptr<ContentDataSlideshow> slideshow;

    // The member of `type`; null for NONE, values outside the set, and a member that is not there.
    ContentDataBase* GetData(ContentType type) const;
    // Creates the member of `type` with its constructor values (nothing for NONE or unknown values).
    void Create(ContentType type);

    Json ToJson(const IgnorePropertiesResolver* resolver) const;
};

} // namespace podium
