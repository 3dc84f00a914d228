/*
 * Fills one row from a tag and an entity type. Init stores both, hands the row to its toggle and
 * places it in the list before UpdateUi writes the texts; UpdateUi can be called again when the
 * tag's counts change.
 */
#include "screens/TagsListItem.h"

#include "content/model/Tag.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "toolkit/UiToggle.h"

#include <string>

namespace podium {

void TagsListItem::Init(EntityType entityType, const std::shared_ptr<Tag>& tag, int32_t index)
{
    _entityType = entityType;
    _tag = tag;
    if (UiToggle* target = toggle.get())
        target->setUserValue(engine::Ref<engine::Component>(static_cast<engine::Component&>(*this)));
    transform().SetSiblingIndex(index);
    UpdateUi();
}

void TagsListItem::UpdateUi()
{
    // Before Init, or with a null tag, the texts stay as they were.
    if (!_tag)
        return;
    if (engine::Text* name = textTag.get())
        name->setText(_tag->text());
    engine::Text* use = textUse.get();
    if (!use)
        return;
    // Any other entity type leaves the count text untouched.
    if (_entityType == EntityType::Playlist)
        use->setText(std::to_string(_tag->useCountPlaylists));
    else if (_entityType == EntityType::Content)
        use->setText(std::to_string(_tag->useCountContent));
}

void TagsListItem::RemapRefs(engine::RefRemap& remap)
{
    remap(textTag);
    remap(textUse);
    remap(toggle);
}

} // namespace podium
