/*
 * Places rects and builds plain captions and buttons from explicit colours, with no palette or
 * sprites. Button draws on the rest: Place sets its rect and Caption adds its label, which in turn
 * uses Fill.
 */
#include "scene/SceneParts.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "toolkit/UiButton.h"

namespace podium::SceneParts {

using engine::Vec2;

engine::RectTransform& RectOf(engine::SceneObject& object)
{
    return static_cast<engine::RectTransform&>(object.transform());
}

void Fill(engine::SceneObject& object, float inset)
{
    engine::RectTransform& rect = RectOf(object);
    rect.setAnchors(Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f });
    rect.setPivot(Vec2 { 0.5f, 0.5f });
    rect.setAnchoredPosition(Vec2 { 0.0f, 0.0f });
    // With the anchors on the parent's corners the delta is added to the parent's size, and the
    // centred pivot splits it evenly. An inset of 16 in a 300 by 100 parent gives -32, so 268 by
    // 68.
    rect.setSizeDelta(Vec2 { -2.0f * inset, -2.0f * inset });
}

void Place(engine::SceneObject& object, Vec2 anchor, Vec2 offset, Vec2 size)
{
    engine::RectTransform& rect = RectOf(object);
    rect.setAnchors(anchor, anchor);
    rect.setPivot(Vec2 { 0.5f, 0.5f });
    rect.setAnchoredPosition(offset);
    rect.setSizeDelta(size);
}

engine::Text& Caption(engine::Transform& parent, const std::string& name, const std::string& text, float size)
{
    engine::Text& caption = engine::Factory::CreateText(parent, name, text, size);
    Fill(caption.sceneObject(), 16.0f);
    caption.setColor(engine::Color::White());
    caption.setAlignment(engine::Alignment::MiddleCenter);
    // Presses must reach the button's image behind the label.
    caption.setHitTestable(false);
    return caption;
}

UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& caption, Vec2 anchor,
    Vec2 offset, Vec2 size, const engine::Color& color, const std::string& buttonId)
{
    engine::Image& image = engine::Factory::CreateImage(parent, name, size);
    Place(image.sceneObject(), anchor, offset, size);
    image.setColor(color);
    image.sceneObject().AddComponent<engine::CanvasGroup>();
    auto& button = image.sceneObject().AddComponent<UiButton>();
    button.buttonId = buttonId;
    // The text size follows the button's height: 100 high gives 36.
    Caption(image.transform(), "Caption", caption, size.y * 0.36f);
    return button;
}

} // namespace podium::SceneParts
