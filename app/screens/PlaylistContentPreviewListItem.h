/*
 * Declares one row of the playlist preview: scene references to its picture, name and three
 * badges, filled through Init and remapped through RemapRefs.
 */
#pragma once

#include "content/model/ContentFile.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/ContentEnums.h"
#include "foundation/SmartBehaviour.h"
#include "screens/Fwd.h"

#include <optional>
#include <string>

namespace podium {

// One entry of the content preview: name, thumbnail and a kind badge. Main thread only.
class PlaylistContentPreviewListItem
    : public engine::Cloneable<PlaylistContentPreviewListItem, SmartBehaviour> {
public:
    engine::Ref<ContentImageUi> contentImage;
    engine::Ref<engine::Text> textName;
    engine::Ref<engine::SceneObject> goApp;
    engine::Ref<engine::SceneObject> goQuiz;
    engine::Ref<engine::SceneObject> goSlideshow;

    // Forwards to UpdateUi, so calling it again on a filled row replaces the name, picture and
    // badges.
    void Init(ContentType type, const std::string& name, const std::optional<ContentFile>& thumbnail)
    {
        UpdateUi(type, name, thumbnail);
    }
    void UpdateUi(ContentType type, const std::string& name, const std::optional<ContentFile>& thumbnail);

    // A scene reference added above needs its line in this override too, or remap will not see it.
    void RemapRefs(engine::RefRemap& remap) override;
};

} // namespace podium
