#include "scene/SceneKit.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

#include <algorithm>

namespace podium::SceneKit {

using engine::Color;
using engine::Vec2;

engine::RectTransform& RectOf(engine::SceneObject& object)
{
    return static_cast<engine::RectTransform&>(object.transform());
}

void Fill(engine::SceneObject& object, float inset)
{
    Stretch(object, Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { inset, inset }, Vec2 { -inset, -inset });
}

void Stretch(engine::SceneObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax)
{
    engine::RectTransform& rect = RectOf(object);
    rect.setAnchors(anchorMin, anchorMax);
    rect.setPivot(Vec2 { 0.5f, 0.5f });
    rect.setAnchoredPosition(Vec2 { 0.0f, 0.0f });
    rect.setSizeDelta(Vec2 { 0.0f, 0.0f });
    rect.setOffsetMin(offsetMin);
    rect.setOffsetMax(offsetMax);
}

void Place(engine::SceneObject& object, Vec2 anchor, Vec2 offset, Vec2 size)
{
    engine::RectTransform& rect = RectOf(object);
    rect.setAnchors(anchor, anchor);
    rect.setPivot(Vec2 { 0.5f, 0.5f });
    rect.setAnchoredPosition(offset);
    rect.setSizeDelta(size);
}

engine::Text& Label(engine::Transform& parent, const std::string& name, const std::string& text, float size,
    engine::Alignment alignment, const Color& color)
{
    engine::Text& label = engine::Factory::CreateText(parent, name, text, size);
    Fill(label.sceneObject());
    label.setColor(color);
    label.setAlignment(alignment);
    label.setHitTestable(false);
    return label;
}

engine::Image& Block(engine::Transform& parent, const std::string& name, const Color& color)
{
    engine::Image& image = engine::Factory::CreateImage(parent, name);
    Fill(image.sceneObject());
    image.setColor(color);
    return image;
}

UiCanvas& Panel(engine::Transform& parent, const std::string& name, const Color& background)
{
    engine::SceneObject& panel = engine::CreateUiObject(name, &parent);
    Fill(panel);
    panel.AddComponent<engine::Canvas>();
    panel.AddComponent<engine::CanvasGroup>();
    panel.AddComponent<engine::Raycaster>();
    panel.AddComponent<engine::Image>().setColor(background);
    return panel.AddComponent<UiCanvas>();
}

void Tint(UiButton& button, engine::Graphic& graphic, const Color& color)
{
    const auto shade = [&color](float factor) {
        return Color { std::min(1.0f, color.r * factor), std::min(1.0f, color.g * factor),
            std::min(1.0f, color.b * factor), color.a };
    };
    UiButton::GraphicColors colors;
    colors.graphic = engine::Ref<engine::Graphic>(graphic);
    colors.normalColor = color;
    colors.hoverColor = shade(1.25f);
    colors.downColor = shade(0.7f);
    button.colors.push_back(colors);
}

UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& caption,
    const std::string& buttonId, const Color& color, float captionSize)
{
    engine::Image& image = engine::Factory::CreateImage(parent, name, Vec2 { 300.0f, 100.0f });
    image.setColor(color);
    image.sceneObject().AddComponent<engine::CanvasGroup>();
    auto& button = image.sceneObject().AddComponent<UiButton>();
    button.buttonId = buttonId;
    Tint(button, image, color);
    if (!caption.empty()) {
        engine::Text& label = Label(image.transform(), "Caption", caption, captionSize);
        Fill(label.sceneObject(), 8.0f);
    }
    return button;
}

} // namespace podium::SceneKit
