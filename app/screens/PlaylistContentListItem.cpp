/*
 * Shows one playlist entry and keeps its price and selection marker current. Init stores the entry
 * and starts listening; from then on balance and billing events rerun UpdateCost, while announced,
 * played and stopped entries move the marker. UpdateCost also sets _canPlay, which OnClick relies
 * on to accept a tap.
 */
#include "screens/PlaylistContentListItem.h"

#include "content/accounts/Billing.h"
#include "content/model/ContentItem.h"
#include "content/model/PlaylistContentItem.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "screens/ContentImageUi.h"
#include "screens/ScreenObjects.h"
#include "toolkit/UiButton.h"

namespace podium {

SmartEvent<PlaylistContentItemPtr>& PlaylistContentListItem::onClick()
{
    // Created on first use and never deleted, so the channel outlives every row that listens to
    // it.
    static auto* channel = new SmartEvent<PlaylistContentItemPtr>();
    return *channel;
}

void PlaylistContentListItem::OnCreate()
{
    SubscribeClick(button, *this, [this] { OnClick(); });
}

void PlaylistContentListItem::Init(PlaylistContentItemPtr item)
{
    _item = std::move(item);
    onClick().Listen(*this, [this](const PlaylistContentItemPtr& announced) { ShowSelector(announced); });
    Events::Session::PlayContent().Listen(
        *this, [this](const PlaylistContentItemPtr& played) { ShowSelector(played); });
    Events::Session::StopContent().Listen(*this, [this] {
        if (goSelector)
            goSelector->setActive(false);
    });
    Billing::OnBalanceChanged().Listen(*this, [this] { UpdateCost(); });
    // A new billing record may change every price, not only the balance.
    Billing::OnLoaded().Listen(*this, [this] { UpdateCost(); });
    // UpdateUi loads a picture only when there is a visual item, so the old one is removed first.
    if (contentImage)
        contentImage->ClearUi();
    UpdateUi();
}

void PlaylistContentListItem::OnClick()
{
    // A row that is already selected ignores taps, so its entry is not announced twice in a row.
    if (!_item || !_canPlay || (goSelector && goSelector->activeSelf()))
        return;
    // The local copy keeps the announced entry alive even if _item is replaced while listeners
    // run.
    const PlaylistContentItemPtr item = _item;
    onClick().Send(item);
    if (goSelector)
        goSelector->setActive(true);
}

void PlaylistContentListItem::UpdateUi()
{
    const ContentItemPtr visual = _item ? _item->visual() : nullptr;
    if (textName)
        textName->setText(visual ? visual->name.text() : std::string());
    if (contentImage && visual)
        contentImage->LoadThumbnail(visual);
    // An entry without a visual item counts as NONE, which switches all three badges off.
    const ContentType type = visual ? visual->type : ContentType::NONE;
    if (goApp)
        goApp->setActive(type == ContentType::App);
    if (goQuiz)
        goQuiz->setActive(type == ContentType::Quiz);
    if (goSlideshow)
        goSlideshow->setActive(type == ContentType::Slideshow);
    UpdateCost();
}

void PlaylistContentListItem::UpdateCost()
{
    if (!_item)
        return;
    const Decimal cost = Billing::GetContentCost(*_item);
    _canPlay = Billing::CheckContentCost(*_item);
    if (textCost)
        textCost->setText(Billing::GetPriceStringUi(cost, true, CostColor(cost > Decimal(), _canPlay)));
}

std::string PlaylistContentListItem::CostColor(bool hasCost, bool canPlay)
{
    if (!hasCost)
        return "FFFFFF";
    return canPlay ? "00FF00" : "FF0000";
}

void PlaylistContentListItem::ShowSelector(const PlaylistContentItemPtr& announced)
{
    // Entries are compared by id, so another object for the same entry still matches; a null one
    // clears the marker.
    if (goSelector)
        goSelector->setActive(announced && _item && announced->id == _item->id);
}

void PlaylistContentListItem::RemapRefs(engine::RefRemap& remap)
{
    remap(button);
    remap(contentImage);
    remap(textName);
    remap(textCost);
    remap(goApp);
    remap(goQuiz);
    remap(goSlideshow);
    remap(goSelector);
}

} // namespace podium
