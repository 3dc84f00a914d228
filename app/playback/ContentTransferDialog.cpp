/*
 * Shows how far a transfer has come, as a bar, a percentage and the amounts done and in total.
 * Opening resets all three before the dialog becomes visible, so figures of an earlier transfer do
 * not appear. Progress reports then fill them in, and closing only hides the dialog. A scene
 * reference that is not set just leaves out its part.
 */
#include "playback/ContentTransferDialog.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/BytesFormatter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace podium {

void ContentTransferDialog::Open()
{
    if (engine::Image* bar = imageProgress.get())
        bar->setFillAmount(0.0f);
    if (engine::Text* text = textPercent.get())
        text->setText("");
    if (engine::Text* text = textProgress.get())
        text->setText("");
    if (engine::SceneObject* dialog = goDialog.get())
        dialog->setActive(true);
}

void ContentTransferDialog::Close()
{
    if (engine::SceneObject* dialog = goDialog.get())
        dialog->setActive(false);
}

void ContentTransferDialog::OnProgress(int64_t size, int64_t cur)
{
    // A total that is not known yet (0) reads as nothing done, never as a division by zero.
    const float ratio = size > 0 ? static_cast<float>(cur) / static_cast<float>(size) : 0.0f;
    if (engine::Image* bar = imageProgress.get())
        bar->setFillAmount(std::clamp(ratio, 0.0f, 1.0f));
    // The percentage is cut, not rounded: 999 of 1000 reads 99.
    if (engine::Text* text = textPercent.get())
        text->setText(std::to_string(static_cast<int64_t>(std::trunc(ratio * 100.0f))));
    if (engine::Text* text = textProgress.get())
        text->setText(BytesFormatter::SizeSuffix(cur, 1) + " / " + BytesFormatter::SizeSuffix(size, 1));
}

bool ContentTransferDialog::isOpened() const
{
    const engine::SceneObject* dialog = goDialog.get();
    // Also false while a parent object is inactive, even if Close was not called.
    return dialog && dialog->activeInHierarchy();
}

} // namespace podium
