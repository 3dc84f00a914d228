#pragma once

#include "content/model/Fwd.h"
#include "engine/core/Ref.h"
#include "foundation/SmartBehaviour.h"
#include "screens/ContentImageUi.h"

#include <functional>
#include <memory>

namespace podium {

// A small content tile: an item's thumbnail with click and delete callbacks. Main thread only.
class PlaylistImage : public engine::Cloneable<PlaylistImage, SmartBehaviour> {
public:
    engine::Ref<ContentImageUi> image;
    std::shared_ptr<ContentItem> item;
    std::function<void()> onClick;
    std::function<void()> onClickDelete;

    void Init(const std::shared_ptr<ContentItem>& contentItem);
    void Release();
    void OnClick();
    void OnClickDelete();

    void RemapRefs(engine::RefRemap& remap) override { remap(image); }

protected:
    void OnCreate() override;
};

} // namespace podium
