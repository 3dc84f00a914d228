/*
 * Assembles ready-made widgets: each builder creates a UI object, adds its components and child
 * objects, then hands those children to the main component through its setters. Child() gives an
 * object a plain size, while StretchedChild() ties it to its parent's edges so that it follows
 * later resizing. The builders return the main component, and callers reach the rest through it.
 * CreatePointerRouter() differs in making a plain scene object with no rect.
 */
#include "engine/ui/Factory.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

namespace engine::Factory {

namespace {

RectTransform& RectOf(SceneObject& object)
{
    return static_cast<RectTransform&>(object.transform());
}

SceneObject& Child(Transform& parent, std::string name, Vec2 size)
{
    SceneObject& object = CreateUiObject(std::move(name), &parent);
    RectOf(object).setSizeDelta(size);
    return object;
}

// Fills the parent, inset by `inset` on every side.
SceneObject& StretchedChild(Transform& parent, std::string name, float inset = 0.0f)
{
    SceneObject& object = CreateUiObject(std::move(name), &parent);
    RectGeometry geometry;
    geometry.anchorMin = { 0.0f, 0.0f };
    geometry.anchorMax = { 1.0f, 1.0f };
    // With the anchors on the parent's corners, sizeDelta is added to the parent's size: an inset
    // of 10 in a 300 × 60 parent leaves 280 × 40.
    geometry.sizeDelta = { -2.0f * inset, -2.0f * inset };
    RectOf(object).setGeometry(geometry);
    return object;
}

} // namespace

Canvas& CreateCanvas(std::string name, int32_t drawOrder)
{
    SceneObject& object = CreateUiObject(std::move(name));
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.setDrawOrder(drawOrder);
    object.AddComponent<Raycaster>();
    // There is no CanvasScaling yet, so the rect is fitted at factor 1; one added later refits it
    // when it activates.
    canvas.ApplyScreenRect();
    return canvas;
}

PointerRouter& CreatePointerRouter(std::string name)
{
    SceneObject& object = Scene::Current().CreateObject(std::move(name));
    PointerRouter& router = object.AddComponent<PointerRouter>();
    object.AddComponent<InputModule>();
    return router;
}

Image& CreateImage(Transform& parent, std::string name, Vec2 size)
{
    return Child(parent, std::move(name), size).AddComponent<Image>();
}

Text& CreateText(Transform& parent, std::string name, std::string text, float fontSize)
{
    // The rect starts at 160 × 30 whatever the text or font size; nothing here fits it to the
    // contents.
    Text& label = Child(parent, std::move(name), { 160.0f, 30.0f }).AddComponent<Text>();
    label.setFontSize(fontSize);
    label.setText(std::move(text));
    return label;
}

InputField& CreateInputField(Transform& parent, std::string name, Vec2 size)
{
    SceneObject& object = Child(parent, std::move(name), size);
    Image& background = object.AddComponent<Image>();
    InputField& field = object.AddComponent<InputField>();
    field.setTargetGraphic(&background);
    // Placeholder and text share the same inset rect, so the hint appears where typed text will.
    // Neither is hit-testable, which leaves the background Image to receive the pointer.
    Text& placeholder = StretchedChild(object.transform(), "Placeholder", 10.0f).AddComponent<Text>();
    placeholder.setColor(Color(0.5f, 0.5f, 0.5f, 1.0f));
    placeholder.setHitTestable(false);
    placeholder.setWrap(false);
    Text& text = StretchedChild(object.transform(), "Text", 10.0f).AddComponent<Text>();
    text.setHitTestable(false);
    text.setWrap(false);
    field.setTextComponent(&text);
    field.setPlaceholder(&placeholder);
    return field;
}

ScrollRect& CreateScrollView(Transform& parent, std::string name, Vec2 size, bool withScrollbar)
{
    SceneObject& object = Child(parent, std::move(name), size);
    // Alpha 0 keeps the background invisible until a caller gives it a colour.
    object.AddComponent<Image>().setColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    ScrollRect& scroll = object.AddComponent<ScrollRect>();
    SceneObject& viewport = StretchedChild(object.transform(), "Viewport");
    viewport.AddComponent<Image>();
    viewport.AddComponent<Mask>().setDrawsGraphic(false);
    SceneObject& content = CreateUiObject("Content", &viewport.transform());
    RectGeometry geometry;
    geometry.anchorMin = { 0.0f, 1.0f };
    geometry.anchorMax = { 1.0f, 1.0f };
    geometry.pivot = { 0.5f, 1.0f };
    // The width follows the viewport, but both vertical anchors sit at the top, so the height is
    // exactly size.y. Content therefore starts as tall as the viewport, and the caller has to
    // enlarge it, or have a layout do so, before there is anything to scroll.
    geometry.sizeDelta = { 0.0f, size.y };
    RectOf(content).setGeometry(geometry);
    scroll.setViewport(&RectOf(viewport));
    scroll.setContent(&RectOf(content));
    // Content is as wide as the viewport, so there is nothing to reach sideways.
    scroll.setHorizontal(false);
    if (withScrollbar) {
        // The bar is a child of the scroll view, not of the viewport, which keeps it outside the
        // masked subtree. The size passed here is replaced by the geometry below.
        Scrollbar& bar = CreateScrollbar(
            object.transform(), "Scrollbar Vertical", ScrollbarDirection::BottomToTop, { 20.0f, 0.0f });
        RectGeometry barGeometry;
        barGeometry.anchorMin = { 1.0f, 0.0f };
        barGeometry.anchorMax = { 1.0f, 1.0f };
        // The pivot on the right edge keeps the 20-unit width inside the view, while the anchors
        // stretch the bar over its full height.
        barGeometry.pivot = { 1.0f, 1.0f };
        barGeometry.sizeDelta = { 20.0f, 0.0f };
        static_cast<RectTransform&>(bar.transform()).setGeometry(barGeometry);
        scroll.setVerticalScrollbar(&bar);
    }
    return scroll;
}

Scrollbar& CreateScrollbar(Transform& parent, std::string name, ScrollbarDirection direction, Vec2 size)
{
    SceneObject& object = Child(parent, std::move(name), size);
    object.AddComponent<Image>().setColor(Color(0.8f, 0.8f, 0.8f, 1.0f));
    Scrollbar& bar = object.AddComponent<Scrollbar>();
    // The handle starts out covering the whole track.
    SceneObject& handle = StretchedChild(object.transform(), "Handle");
    Image& handleImage = handle.AddComponent<Image>();
    handleImage.setColor(Color(0.4f, 0.4f, 0.4f, 1.0f));
    bar.setTargetGraphic(&handleImage);
    bar.setDirection(direction);
    bar.setHandleRect(&RectOf(handle));
    return bar;
}

Slider& CreateSlider(Transform& parent, std::string name, Vec2 size)
{
    SceneObject& object = Child(parent, std::move(name), size);
    object.AddComponent<Image>().setColor(Color(0.8f, 0.8f, 0.8f, 1.0f));
    Slider& slider = object.AddComponent<Slider>();
    SceneObject& fill = StretchedChild(object.transform(), "Fill");
    fill.AddComponent<Image>().setColor(Color(0.3f, 0.6f, 1.0f, 1.0f));
    SceneObject& handle = StretchedChild(object.transform(), "Handle");
    // sizeDelta.x is added to the span between the handle's anchors. Where they meet, a 300 × 40
    // slider gets a handle 40 wide, as wide as the bar is tall; the 0 lets its height follow the
    // bar.
    RectOf(handle).setSizeDelta({ size.y, 0.0f });
    Image& handleImage = handle.AddComponent<Image>();
    // The target graphic is the handle here, unlike the input field and dropdown, which use their
    // background.
    slider.setTargetGraphic(&handleImage);
    slider.setFillRect(&RectOf(fill));
    slider.setHandleRect(&RectOf(handle));
    return slider;
}

Dropdown& CreateDropdown(Transform& parent, std::string name, std::vector<std::string> options, Vec2 size)
{
    SceneObject& object = Child(parent, std::move(name), size);
    Image& background = object.AddComponent<Image>();
    Dropdown& dropdown = object.AddComponent<Dropdown>();
    dropdown.setTargetGraphic(&background);
    Text& caption = StretchedChild(object.transform(), "Label", 10.0f).AddComponent<Text>();
    caption.setHitTestable(false);
    // With the caption attached first, SetOptions() writes the first option into it straight away.
    dropdown.setCaptionText(&caption);
    dropdown.SetOptions(std::move(options));
    return dropdown;
}

} // namespace engine::Factory
