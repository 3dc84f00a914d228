/*
 * Keeps a chosen index into a list of strings and, while open, a temporary tree of UI objects to
 * pick from. Open() hangs a blocker from the root canvas, the list from the blocker and one row
 * per option from the list. A tap on the blocker calls Close(); a tap on a row closes the list and
 * then hands its index to setValue(), which updates the caption and emits `changed` if the value
 * moved. The blocker reference is what marks the list as open.
 */
#include "engine/ui/Dropdown.h"

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

#include <algorithm>

namespace engine {

namespace {

// The full-screen catcher behind an open list: a tap on it closes the list.
class DropdownBlocker
    : public Cloneable<DropdownBlocker>
    , public PointerClickHandler {
public:
    Ref<Dropdown> owner;
    void OnPointerClick(PointerData&) override
    {
        if (Dropdown* dropdown = owner.get())
            dropdown->Close();
    }
};

class DropdownOption
    : public Cloneable<DropdownOption>
    , public PointerClickHandler {
public:
    Ref<Dropdown> owner;
    int32_t index { 0 };
    void OnPointerClick(PointerData&) override
    {
        Dropdown* dropdown = owner.get();
        if (!dropdown)
            return;
        // Copied before Close(), which destroys the tree this option sits in, so no member is read
        // afterwards.
        int32_t chosen = index;
        dropdown->Close();
        dropdown->setValue(chosen);
    }
};

void Stretch(RectTransform& rect)
{
    RectGeometry geometry;
    geometry.anchorMin = { 0.0f, 0.0f };
    geometry.anchorMax = { 1.0f, 1.0f };
    geometry.sizeDelta = { 0.0f, 0.0f };
    rect.setGeometry(geometry);
}

} // namespace

void Dropdown::SetOptions(std::vector<std::string> options)
{
    _options = std::move(options);
    // Keeps the index valid without emitting `changed`: going from five options to three turns 4
    // into 2. The inner max keeps the upper bound at 0 for an empty list, where ShowCaption() then
    // shows an empty string.
    _value = std::clamp(_value, 0, std::max(0, static_cast<int32_t>(_options.size()) - 1));
    ShowCaption();
}

void Dropdown::setValue(int32_t value, Notify notify)
{
    value = std::clamp(value, 0, std::max(0, static_cast<int32_t>(_options.size()) - 1));
    bool moved = value != _value;
    _value = value;
    ShowCaption();
    // Picking the row that is already chosen closes the list but emits nothing.
    if (moved && notify == Notify::Yes)
        changed.Emit(_value);
}

void Dropdown::setCaptionText(Text* caption)
{
    _caption = Ref<Text>(caption);
    ShowCaption();
}

void Dropdown::ShowCaption()
{
    Text* caption = _caption.get();
    if (!caption)
        return;
    caption->setText(
        _value < static_cast<int32_t>(_options.size()) ? _options[static_cast<size_t>(_value)] : "");
}

void Dropdown::Open()
{
    if (isOpen() || !IsActiveAndEnabled())
        return;
    Canvas* canvas = sceneObject().FindInParents<Canvas>();
    if (!canvas)
        return;
    Canvas& root = canvas->rootCanvas();
    auto& own = static_cast<RectTransform&>(transform());

    SceneObject& blocker = CreateUiObject("Dropdown Blocker", &root.transform());
    Stretch(static_cast<RectTransform&>(blocker.transform()));
    // The clear colour hides the catcher, while the Graphic still gives the pointer something to
    // hit.
    Graphic& catcher = blocker.AddComponent<Graphic>();
    catcher.setColor(Color::Clear());
    blocker.AddComponent<DropdownBlocker>().owner = Ref<Dropdown>(*this);
    _blocker = Ref<SceneObject>(blocker);

    // Converts the dropdown's own units to the blocker's, since the two may be scaled differently:
    // at world scales 2 and 1, a 200-wide dropdown gets a 400-wide list. The lower bound avoids
    // dividing by zero.
    float ratio = own.worldScale().x / std::max(blocker.transform().worldScale().x, 1e-6f);
    Rect bounds = own.rect();
    float rowHeight = (_optionHeight > 0.0f ? _optionHeight : bounds.height) * ratio;
    SceneObject& list = CreateUiObject("Dropdown List", &blocker.transform());
    auto& listRect = static_cast<RectTransform&>(list.transform());
    // With the pivot at the upper left, the list extends right and down from the corner it is
    // placed on.
    listRect.setPivot({ 0.0f, 1.0f });
    listRect.setSizeDelta({ bounds.width * ratio, rowHeight * static_cast<float>(_options.size()) });
    Vec3 corner = own.WorldCorners()[0];
    listRect.setLocalPosition(blocker.transform().InverseTransformPoint(corner));
    list.AddComponent<Image>().setColor(_listColor);
    _list = Ref<SceneObject>(list);

    for (size_t index = 0; index < _options.size(); ++index) {
        SceneObject& item = CreateUiObject("Option " + std::to_string(index), &listRect);
        auto& itemRect = static_cast<RectTransform&>(item.transform());
        RectGeometry geometry;
        geometry.anchorMin = { 0.0f, 1.0f };
        geometry.anchorMax = { 1.0f, 1.0f };
        geometry.pivot = { 0.5f, 1.0f };
        // Rows hang from the list's top edge: at a row height of 60, row 2 starts 120 below it.
        geometry.anchoredPosition = { 0.0f, -rowHeight * static_cast<float>(index) };
        geometry.sizeDelta = { 0.0f, rowHeight };
        itemRect.setGeometry(geometry);
        item.AddComponent<Image>().setColor(
            static_cast<int32_t>(index) == _value ? _chosenColor : _listColor);
        auto& option = item.AddComponent<DropdownOption>();
        option.owner = Ref<Dropdown>(*this);
        option.index = static_cast<int32_t>(index);
        SceneObject& label = CreateUiObject("Label", &itemRect);
        Stretch(static_cast<RectTransform&>(label.transform()));
        Text& text = label.AddComponent<Text>();
        // Leaves the row's Image as the hit target, next to the DropdownOption that handles the
        // click.
        text.setHitTestable(false);
        text.setText(_options[index]);
        if (Text* caption = _caption.get()) {
            text.setFontSize(caption->fontSize());
            text.setColor(caption->color());
            text.setAlignment(caption->alignment());
        }
    }
}

void Dropdown::Close()
{
    SceneObject* blocker = _blocker.get();
    // Both references are cleared first, so isOpen() is false from here on and a second Close()
    // does nothing. The list needs no Destroy of its own, being a child of the blocker.
    _blocker = {};
    _list = {};
    if (blocker)
        Destroy(*blocker);
}

std::vector<SceneObject*> Dropdown::optionObjects() const
{
    std::vector<SceneObject*> objects;
    SceneObject* list = _list.get();
    if (!list)
        return objects;
    for (int32_t index = 0; index < list->childCount(); ++index)
        objects.push_back(&list->GetChild(index));
    return objects;
}

void Dropdown::OnPointerClick(PointerData&)
{
    // Only clicks are gated here; Open() itself does not test IsInteractable().
    if (IsInteractable())
        Open();
}

void Dropdown::RemapRefs(RefRemap& remap)
{
    Selectable::RemapRefs(remap);
    remap(_caption);
}

void Dropdown::OnDeactivate()
{
    Selectable::OnDeactivate();
    // The list lives under the root canvas, not under this object, so it would stay on screen if
    // not closed here.
    Close();
}

} // namespace engine
