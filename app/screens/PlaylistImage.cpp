/*
 * Hands a content item's thumbnail to the tile's ContentImageUi, lets go of both in Release, and
 * passes clicks on to optional callbacks.
 */
#include "screens/PlaylistImage.h"

#include "screens/ContentImageUi.h"

namespace podium {

void PlaylistImage::OnCreate()
{
    if (ContentImageUi* picture = image.get())
        picture->ClearUi();
}

void PlaylistImage::Init(const std::shared_ptr<ContentItem>& contentItem)
{
    item = contentItem;
    if (ContentImageUi* picture = image.get())
        picture->LoadThumbnail(item);
}

void PlaylistImage::Release()
{
    if (ContentImageUi* picture = image.get()) {
        picture->Dispose();
        picture->ClearUi();
    }
    item.reset();
}

void PlaylistImage::OnClick()
{
    // Calling an empty std::function throws std::bad_function_call, so the check turns a click
    // without a callback into a no-op.
    if (onClick)
        onClick();
}

void PlaylistImage::OnClickDelete()
{
    if (onClickDelete)
        onClickDelete();
}

} // namespace podium
