/*
 * Fills one preview row from a type, a name and an optional thumbnail file, skipping the text or
 * the image when its scene reference is empty.
 */
#include "screens/PlaylistContentPreviewListItem.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "screens/ContentImageUi.h"
#include "screens/ScreenObjects.h"

namespace podium {

void PlaylistContentPreviewListItem::UpdateUi(
    ContentType type, const std::string& name, const std::optional<ContentFile>& thumbnail)
{
    if (engine::Text* text = textName.get())
        text->setText(name);
    if (ContentImageUi* image = contentImage.get())
        image->LoadFile(thumbnail);
    // The three badges are set from the type on each call, so at most one shows and a type without
    // a badge hides them all.
    SetActive(goSlideshow, type == ContentType::Slideshow);
    SetActive(goQuiz, type == ContentType::Quiz);
    SetActive(goApp, type == ContentType::App);
}

void PlaylistContentPreviewListItem::RemapRefs(engine::RefRemap& remap)
{
    remap(contentImage);
    remap(textName);
    remap(goApp);
    remap(goQuiz);
    remap(goSlideshow);
}

} // namespace podium
