#pragma once

#include "content/model/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/ContentEnums.h"
#include "foundation/SmartBehaviour.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <memory>

namespace podium {

// One toggle row of a tag selector: the tag's name and how often it is used. Its toggle ("TAG")
// carries the row itself as user value, so listeners learn which tag changed. Main thread only.
class TagsListItem : public engine::Cloneable<TagsListItem, SmartBehaviour> {
public:
    engine::Ref<engine::Text> textTag;
    engine::Ref<engine::Text> textUse;
    engine::Ref<UiToggle> toggle;

    void Init(EntityType entityType, const std::shared_ptr<Tag>& tag, int32_t index);
    void UpdateUi();

    EntityType entityType() const { return _entityType; }
    const std::shared_ptr<Tag>& tag() const { return _tag; }

    void RemapRefs(engine::RefRemap& remap) override;

private:
    EntityType _entityType { EntityType::NONE };
    std::shared_ptr<Tag> _tag;
};

} // namespace podium
