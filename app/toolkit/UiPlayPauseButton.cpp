/*
 * One icon object is activated while the other is deactivated, first from playingOnStart and later
 * by calls or clicks. No playing flag is kept: the icons' own active states are the state. Unset
 * icon references are skipped.
 */
#include "toolkit/UiPlayPauseButton.h"

#include "engine/core/SceneObject.h"
#include "toolkit/UiButton.h"

namespace podium {

namespace {

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active)
{
    if (auto* target = object.get())
        target->setActive(active);
}

void Flip(const engine::Ref<engine::SceneObject>& object)
{
    if (auto* target = object.get())
        target->setActive(!target->activeInHierarchy());
}

} // namespace

void UiPlayPauseButton::OnStart()
{
    if (!manualToggle) {
        if (auto* button = GetComponent<UiButton>())
            button->onClick.Subscribe(*this, [this] { Toggle(); });
    }
    if (playingOnStart)
        SetPlaying();
    else
        SetPaused();
}

void UiPlayPauseButton::SetPlaying()
{
    SetActive(goIconPlay, false);
    SetActive(goIconPause, true);
}

void UiPlayPauseButton::SetPaused()
{
    SetActive(goIconPlay, true);
    SetActive(goIconPause, false);
}

void UiPlayPauseButton::Toggle()
{
    // Each icon is flipped by itself, so this swaps them only when exactly one is active
    // beforehand, as OnStart arranges.
    Flip(goIconPlay);
    Flip(goIconPause);
}

} // namespace podium
