/*
 * Handles taps on an answer row: flips the option in the shared quiz data, then announces it on
 * one channel that the rows listen to, so their counts move together.
 */
#include "screens/QuizOptionsListItem.h"

#include "content/model/QuizQuestion.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "screens/ScreenObjects.h"
#include "toolkit/UiButton.h"

namespace podium {

SmartEvent<QuizOptionsListItem::OptionPtr>& QuizOptionsListItem::onSelect()
{
    static auto* channel = new SmartEvent<OptionPtr>();
    return *channel;
}

void QuizOptionsListItem::OnCreate()
{
    SubscribeClick(button, *this, [this] { OnClick(); });
}

// The count starts at 0 and follows only changes heard from here on, so options must be unselected
// when rows are built; QuizDialog::Play clears them first.
void QuizOptionsListItem::Init(OptionPtr option)
{
    _option = std::move(option);
    onSelect().Listen(*this, [this](const OptionPtr& changed) {
        if (changed)
            _selectedCount += changed->selected ? 1 : -1;
    });
    UpdateUi();
}

void QuizOptionsListItem::OnClick()
{
    if (!_option)
        return;
    // With two selected, a tap on a third is ignored, while a tap on a selected one still passes
    // and brings the count down to 1.
    if (!_option->selected && _selectedCount >= MaxSelected)
        return;
    _option->selected = !_option->selected;
    if (goSelector)
        goSelector->setActive(_option->selected);
    // The local copy keeps the option alive should a listener destroy this row during the send.
    const OptionPtr option = _option;
    onSelect().Send(option);
}

void QuizOptionsListItem::UpdateUi()
{
    if (text)
        text->setText(_option ? _option->text.text() : std::string());
}

void QuizOptionsListItem::RemapRefs(engine::RefRemap& remap)
{
    remap(button);
    remap(text);
    remap(goSelector);
}

} // namespace podium
